// The output side of a configured query. QueryVisitor writes the rows of one run into
// the application's arrays (row k into element k of every result column's array),
// converting each value into its target's IEC type, and clears the elements that the
// run did not fill. QueryNotification counts the changes of the query's rows into a
// UDINT variable of the application.
//
// A run's driver that knows it writes through a QueryVisitor hands it each accepted row
// whole (writeRow): the same steps as onRowStart, a getValue by name and onValue per
// result column, and onRowEnd, in one direct call instead of one virtual call each.
#pragma once
#include <cstdint>
#include "kest/platform/Pointer.hpp"
#include "kest/query/QueryFilter.hpp"
#include "kest/query/QueryPvReference.hpp"
#include "kest/query/QueryVariant.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

class IQueryVisitor {
 public:
  virtual ~IQueryVisitor() {}
  virtual void onStart() = 0;
  virtual bool onRowStart(unsigned long rowId) = 0;
  virtual bool onValue(llvm::StringRef column, const QueryVariant& value) = 0;
  virtual bool onRowEnd() = 0;
  virtual void onEnd() = 0;
};

class QueryVisitor final : public IQueryVisitor {
 public:
  // One result column's array: the reference of the top-level variable that holds it,
  // the distance between two rows and the number of rows.
  struct PvParameter {
    Tavik::Pointer<QueryPvReference> reference;
    unsigned long elementSize = 0;
    unsigned long elementCount = 0;
  };
  struct BasePvInfo {
    unsigned long offset = 0;  // from the base variable to the target in element 0
    IEC_TYPE type = ZR_IEC_INVALID;
    unsigned long size = 0;
  };
  struct TimeStructInfo {  // "epoch", "msOffset", "utcOffset", in this order
    unsigned long offset[3] = {0, 0, 0};
    IEC_TYPE type[3] = {ZR_IEC_INVALID, ZR_IEC_INVALID, ZR_IEC_INVALID};
  };
  enum ColumnKind : uint32_t { NOT_WRITABLE = 0, ELEMENTARY = 1, TIME_STRUCT = 2 };
  struct ColumnInfo {
    llvm::SmallString<40> name;
    Tavik::Pointer<QueryPvReference> reference;
    unsigned long elementSize = 0;
    ColumnKind kind = NOT_WRITABLE;
    BasePvInfo base;
    TimeStructInfo time;
    // The value kind that goes into the target without a conversion (a text into a
    // STRING, an unsigned value into a UDINT, ..., a time stamp without zone into a time
    // structure), KIND_EMPTY when there is none.
    QueryVariant::Kind direct = QueryVariant::KIND_EMPTY;
    // A time structure's member widths in bytes (2 or 4), resolved from their types.
    uint8_t timeWidth[3] = {0, 0, 0};
  };

  // Adds a result column: the source column's name, the array's parameter and the
  // name of the target in element 0. False (nothing added) when the target is not
  // writable: unknown, a structure that is no time structure, or not inside the
  // base variable for every row.
  bool addColumn(llvm::StringRef column, const PvParameter& parameter, const char* target);

  void onStart() override;
  bool onRowStart(unsigned long rowId) override { return rowStart_(rowId); }
  bool onValue(llvm::StringRef column, const QueryVariant& value) override;
  bool onRowEnd() override { return rowEnd_(); }
  void onEnd() override;

  // One accepted row: what onRowStart, then for every result column in column order
  // row.getValue(name) and onValue, then onRowEnd do and answer. ROW_NO_ROOM (the row is
  // not asked for any value) when onRowStart would refuse it, ROW_FULL when the arrays
  // are full with it (onRowEnd's false), ROW_WRITTEN otherwise.
  enum RowResult : uint32_t { ROW_NO_ROOM = 0, ROW_WRITTEN = 1, ROW_FULL = 2 };
  RowResult writeRow(IQueryFilter::IGetValue& row, unsigned long rowId);

  unsigned long rowCapacity() const { return capacity_; }
  unsigned long rowsWritten() const { return written_; }
  unsigned long firstRowId() const { return firstRowId_; }
  unsigned long lastRowId() const { return lastRowId_; }
  // The source columns to ask each row for, in column order.
  const llvm::SmallVectorImpl<llvm::StringRef>& columnNames() const { return names_; }
  const llvm::SmallVectorImpl<ColumnInfo>& columns() const { return columns_; }

  // Writing one value into an elementary target / a time structure (at the row's
  // element start).
  static void writeVariantToBasePv_(char* element, const BasePvInfo& info, const QueryVariant& value);
  static void writeVariantToTimeStruct_(char* element, const TimeStructInfo& info, const QueryVariant& value);
  static void clearTimeStruct(char* element, const TimeStructInfo& info);

 private:
  bool rowStart_(unsigned long rowId) {
    if (written_ == 0) firstRowId_ = rowId;
    lastRowId_ = rowId;
    valueIndex_ = 0;
    return capacity_ != 0;
  }
  bool rowEnd_() {
    ++written_;
    return written_ < capacity_;
  }
  // onValue's write of `value` into column c of row `row` (written_ < capacity_).
  void write_(const ColumnInfo& c, unsigned long row, const QueryVariant& value);

  unsigned long capacity_ = 0;
  unsigned long written_ = 0;
  unsigned long valueIndex_ = 0;
  unsigned long firstRowId_ = 0;
  unsigned long lastRowId_ = 0;
  llvm::SmallVector<llvm::StringRef, 10> names_;
  llvm::SmallVector<ColumnInfo, 10> columns_;
};

class IQueryNotification {
 public:
  enum ChangeType : uint32_t { CHANGE_ADDED = 0, CHANGE_OTHER = 1, CHANGE_UPDATED = 2 };
  virtual ~IQueryNotification() {}
  virtual void onChange(unsigned long rowId, ChangeType type) = 0;
};

class QueryNotification : public IQueryNotification {
 public:
  // Raises the counter (a valid UDINT reference) by one, wrapping; changes of type 2
  // only when count all is set.
  void onChange(unsigned long rowId, ChangeType type) override;

  void setCountAll(bool countAll) { countAll_ = countAll; }
  bool countAll() const { return countAll_; }
  void setCounter(const Tavik::Pointer<QueryPvReference>& counter) { counter_ = counter; }
  const Tavik::Pointer<QueryPvReference>& counter() const { return counter_; }

 private:
  bool countAll_ = true;
  Tavik::Pointer<QueryPvReference> counter_;
};

}  // namespace kest
