// The WHERE part of a configured query: conditions that compare one column of a row
// with a constant or with a process variable's current value, combined by a logic
// text ("#1 AND (#2 OR NOT #3)") compiled into a byte program. The program runs
// strictly left to right without precedence and never evaluates (never reads the
// column of) an element that cannot change the result.
//
// A source whose rows can address their columns by position offers that through the
// slots after getValue; a run resolves the names it needs once, at its first row
// (QueryColumnPositions), and then fetches by position. Sources that offer no
// positions are asked by name as before.
#pragma once
#include <cstdint>
#include <string>
#include "kest/query/QueryPvReference.hpp"
#include "kest/query/QueryVariant.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

class IQueryFilter {
 public:
  // One row of a source: the value of a named column (empty when unknown).
  class IGetValue {
   public:
    virtual ~IGetValue() {}
    virtual QueryVariant getValue(llvm::StringRef column) = 0;
    // The position of a column name in this source's rows, or -1 when the source offers
    // no positions for it. Every row of one source answers alike.
    virtual int32_t columnPosition(llvm::StringRef column) {
      (void)column;
      return -1;
    }
    // The value of the column at a position that columnPosition gave.
    virtual QueryVariant getValueAt(int32_t position) {
      (void)position;
      return QueryVariant();
    }
  };
  virtual ~IQueryFilter() {}
  virtual bool check(IGetValue& row) = 0;  // true: the row passes
};

class QueryFilter;

// The positions of a run's column names (the filter's condition columns, then the
// result columns) in the rows of its source, resolved at the first row the run sees.
// One per run: it is filled while the run goes and read by that run only.
class QueryColumnPositions {
 public:
  QueryColumnPositions(const QueryFilter* filter, const llvm::SmallVectorImpl<llvm::StringRef>& columns);
  // Resolves the names at the first row; a no-op afterwards.
  void bind(IQueryFilter::IGetValue& row) {
    if (!bound_) resolve_(row);
  }
  QueryVariant condition(IQueryFilter::IGetValue& row, size_t index) const { return get_(row, index); }
  QueryVariant column(IQueryFilter::IGetValue& row, size_t index) const {
    return get_(row, conditions_ + index);
  }

 private:
  QueryVariant get_(IQueryFilter::IGetValue& row, size_t i) const {
    return positions_[i] >= 0 ? row.getValueAt(positions_[i]) : row.getValue(names_[i]);
  }
  void resolve_(IQueryFilter::IGetValue& row);

  bool bound_ = false;
  size_t conditions_ = 0;
  llvm::SmallVector<llvm::StringRef, 16> names_;
  llvm::SmallVector<int32_t, 16> positions_;
};

class QueryFilter : public IQueryFilter {
 public:
  enum Comparator : uint32_t { NONE = 0, EQ = 1, GT = 2, GE = 3, LT = 4, LE = 5, NE = 6, LIKE = 7 };
  static constexpr size_t kMaxConditions = 128;  // what the program can name

  struct QueryFilterCondition {
    llvm::SmallString<20> column;
    Comparator comparator = NONE;
    QueryVariant value;  // a text constant points into `text`
    std::string text;
    QueryPvReference* pv = nullptr;  // not owned
    // LIKE against a text constant made of plain characters followed by '*' only: the
    // number of plain characters, matched as a prefix; -1 for every other condition.
    int32_t likePrefix = -1;
    // That prefix with its letters A-Z folded to a-z, as the match folds them.
    std::string likeFolded;
    // Per prefix character: 0x20 where it is a letter a-z (a row character c matches it
    // when c | 0x20 equals it), 0 elsewhere (c must equal it).
    std::string likeLetters;

    QueryFilterCondition() = default;
    QueryFilterCondition(const QueryFilterCondition& o) { *this = o; }
    QueryFilterCondition& operator=(const QueryFilterCondition& o);
  };

  // The comparator of a configuration word ("eq", "gt", "ge", "lt", "le", "ne", "LIKE").
  static Comparator comparatorFromWord(llvm::StringRef word);
  // The row value r against the reference value c.
  static bool compare(Comparator comparator, const QueryVariant& r, const QueryVariant& c);

  void addCondition(llvm::StringRef column, QueryVariant value, Comparator comparator);
  void addPvCondition(llvm::StringRef column, QueryPvReference& pv, Comparator comparator);
  // Compiles the logic text for the conditions added so far; false when it is not
  // valid (or more than 128 conditions were added). Empty or "AND": all joined by AND,
  // "OR": all joined by OR.
  bool setLogic(llvm::StringRef logic);
  // Final: a caller that holds the filter by this class calls it directly.
  bool check(IGetValue& row) final;
  // The same answer, fetching the row's values at the positions bound to the row's
  // source (bind is called here).
  bool check(IGetValue& row, QueryColumnPositions& positions);

  const llvm::SmallVectorImpl<uint8_t>& program() const { return program_; }
  size_t conditionCount() const { return conditions_.size(); }
  const QueryFilterCondition& condition(size_t index) const { return conditions_[index]; }

 private:
  bool parseLogic_(llvm::StringRef text);
  // One element of the program as compile_ reads it: a condition, or a bracket group's
  // opening (next: the element after its closing) or closing, with the operator and NOT
  // that apply to it in its frame.
  struct Step {
    enum Kind : uint8_t { CONDITION, OPEN, CLOSE };
    Kind kind;
    char op;  // ' ', '&' or '|'
    bool negate;
    uint8_t condition;
    uint32_t next;
  };
  // One condition the evaluation may reach, the test it makes on the row's value, and
  // where its value leads: the next node to evaluate, or kPass / kFail, the program's
  // result.
  struct Node {
    uint8_t condition;
    bool negate;
    uint8_t test;  // testOf_: the comparison resolved for the condition's constant
    uint32_t onTrue, onFalse;
  };
  static constexpr uint32_t kPass = 0xFFFFFFFFu;
  static constexpr uint32_t kFail = 0xFFFFFFFEu;
  void compile_();
  // The test of a condition: a process variable's, a LIKE prefix, one numeric kind's
  // comparator (the constant's kind, compared directly when the row's value has it), or
  // the general comparison.
  static uint8_t testOf_(const QueryFilterCondition& condition);
  template <class Fetch>
  bool evaluate_(Fetch&& fetch) const;
  bool checkCondition_(const QueryFilterCondition& condition, const QueryVariant& r) const;

  llvm::SmallVector<QueryFilterCondition, 4> conditions_;
  llvm::SmallVector<uint8_t, 20> program_;
  llvm::SmallVector<Node, 8> nodes_;
  uint32_t start_ = kPass;  // the first node an evaluation reaches
};

}  // namespace kest
