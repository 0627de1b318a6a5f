// The WHERE part of a configured query: conditions that compare one column of a row
// with a constant or with a process variable's current value, combined by a logic
// text ("#1 AND (#2 OR NOT #3)") compiled into a byte program. The program runs
// strictly left to right without precedence and never evaluates (never reads the
// column of) an element that cannot change the result.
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
  };
  virtual ~IQueryFilter() {}
  virtual bool check(IGetValue& row) = 0;  // true: the row passes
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
  bool check(IGetValue& row) override;

  const llvm::SmallVectorImpl<uint8_t>& program() const { return program_; }
  size_t conditionCount() const { return conditions_.size(); }
  const QueryFilterCondition& condition(size_t index) const { return conditions_[index]; }

 private:
  bool parseLogic_(llvm::StringRef text);
  bool checkCondition_(const QueryFilterCondition& condition, IGetValue& row) const;

  llvm::SmallVector<QueryFilterCondition, 4> conditions_;
  llvm::SmallVector<uint8_t, 20> program_;
};

}  // namespace kest
