// The result writer of a query run and the change counter.
#include "kest/query/QueryVisitor.hpp"
#include <cstring>
#include <string>
#include "kest/String.hpp"
#include "kest/pv/PvAccess.hpp"

namespace kest {
namespace {

// Member offsets come from the variable's layout and need not suit T, so the bytes are copied.
template <class T>
void store(char* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

bool isOneOf(IEC_TYPE t, std::initializer_list<IEC_TYPE> types) {
  for (IEC_TYPE x : types)
    if (t == x) return true;
  return false;
}

// Next code point of UTF-8 text (U+FFFD for a bad sequence); advances i.
uint32_t nextCodePoint(const unsigned char* s, size_t n, size_t& i) {
  // Needs i < n. At least this one byte is consumed whatever follows, so the loop in writeWide
  // always ends.
  unsigned char c = s[i++];
  if (c < 0x80) return c;
  // Number of continuation bytes by lead byte. 0x80 to 0xC1 cannot start a valid sequence and give
  // -1; 0xF5 and above come out as 2 here, which is why the next line tests them again.
  int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (extra < 0 || c >= 0xF5) return 0xFFFD;
  // Keeps the payload bits of the lead byte: five, four or three of them for one, two or three
  // continuation bytes. For E2 82 AC this starts with 0x2, then gives 0x82 and finally 0x20AC.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so it starts the next character: C3 41 gives U+FFFD and
    // then "A".
    if (i >= n || (s[i] & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (s[i++] & 0x3F);
  }
  // Refuses forms longer than needed, surrogate values and code points above U+10FFFF.
  if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0xFFFD;
  return cp;
}

void writeWide(char* at, unsigned long size, llvm::StringRef text) {
  if (size < 2) return;
  // Size is in bytes, and one 16-bit unit is kept for the terminator: 10 bytes leave room for 4
  // units. The test above keeps this from wrapping below zero.
  const size_t room = size / 2 - 1;
  size_t units = 0, i = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  while (i < text.size()) {
    uint32_t cp = nextCodePoint(s, text.size(), i);
    if (cp >= 0x10000) {
      if (units + 2 > room) break;  // never split a surrogate pair
      // U+1F600 less 0x10000 is 0xF600; its upper bits give 0xD83D and its lower ten bits 0xDE00.
      store<uint16_t>(at + 2 * units++, static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      store<uint16_t>(at + 2 * units++, static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      if (units + 1 > room) break;
      store<uint16_t>(at + 2 * units++, static_cast<uint16_t>(cp));
    }
  }
  store<uint16_t>(at + 2 * units, 0);
}

// INT/UINT as 16 bits; DINT/UDINT/DATE_AND_TIME as 32 bits; others not written.
inline void writeMember(char* at, IEC_TYPE type, uint32_t value) {
  // Negative values arrive as their 32-bit pattern, and cutting that to 16 bits keeps them: -60 is
  // 0xFFFFFFC4, then 0xFFC4, which reads as -60 in an INT.
  if (type == ZR_IEC_INT || type == ZR_IEC_UINT) store<uint16_t>(at, static_cast<uint16_t>(value));
  else if (type == ZR_IEC_DINT || type == ZR_IEC_UDINT || type == ZR_IEC_DATE_AND_TIME) store<uint32_t>(at, value);
}

// A member of `width` bytes (2 or 4, as writeMember chose them by its type).
inline void storeMember(char* at, uint8_t width, uint32_t value) {
  if (width == 4) store<uint32_t>(at, value);
  else store<uint16_t>(at, static_cast<uint16_t>(value));
}

// A time structure's members from a value (writeVariantToTimeStruct_; a row's write
// takes the common time stamp without it).
inline void writeTime(char* element, const QueryVisitor::TimeStructInfo& info, const QueryVariant& v) {
  unsigned long epoch = 0;
  // A number or a text is taken as whole seconds with zero milliseconds and offset. One that does
  // not convert writes epoch 0, so the structure never keeps a stale time.
  if (v.isTimeStamp()) epoch = v.seconds();
  else if (!v.tryGetAsUint32(epoch)) epoch = 0;
  const int32_t ms = v.isTimeStamp() ? v.milliseconds() : 0;
  const int32_t offset = v.kind() == QueryVariant::KIND_TIMESTAMP_ZONE ? v.utcOffset() : 0;
  writeMember(element + info.offset[0], info.type[0], static_cast<uint32_t>(epoch));
  writeMember(element + info.offset[1], info.type[1], static_cast<uint32_t>(ms));
  writeMember(element + info.offset[2], info.type[2], static_cast<uint32_t>(offset));
}

}  // namespace

// Resolves the target by name once and keeps only its offset from the base variable, so a row's
// write is pure address arithmetic: base, plus row times element size, plus offset. The reference
// must be valid at this point, because the offsets are taken from its current address. Every
// refusal returns before the column lists or the capacity change.
bool QueryVisitor::addColumn(llvm::StringRef column, const PvParameter& parameter, const char* target) {
  const QueryPvReference* base = parameter.reference.get();
  if (!base || !base->valid() || !base->address() || !target) return false;
  const uintptr_t baseAddress = reinterpret_cast<uintptr_t>(base->address());
  unsigned long address = 0, length = 0, count = 0;
  IEC_TYPE type = ZR_IEC_INVALID;
  if (PvAccess::getPvInfo(target, &address, &type, &length, &count) != 0) return false;
  if (address < baseAddress) return false;

  ColumnInfo info;
  info.name = column;
  info.reference = parameter.reference;
  info.elementSize = parameter.elementSize;
  unsigned long extent = 0;  // bytes from element start that a row's write touches
  // A target without an elementary type is accepted only as a time structure: all three members
  // must exist with one of the types allowed for them.
  if (type == ZR_IEC_INVALID) {
    static const char* const kMembers[3] = {"epoch", "msOffset", "utcOffset"};
    const std::initializer_list<IEC_TYPE> kAllowed[3] = {
        {ZR_IEC_UDINT, ZR_IEC_DATE_AND_TIME},
        {ZR_IEC_UINT, ZR_IEC_UDINT, ZR_IEC_INT, ZR_IEC_DINT},
        {ZR_IEC_INT, ZR_IEC_DINT}};
    for (int m = 0; m < 3; ++m) {
      std::string name = std::string(target) + "." + kMembers[m];
      unsigned long a = 0, l = 0, d = 0;
      IEC_TYPE t = ZR_IEC_INVALID;
      if (PvAccess::getPvInfo(name.c_str(), &a, &t, &l, &d) != 0 || !isOneOf(t, kAllowed[m]) || a < baseAddress)
        return false;
      info.time.offset[m] = a - baseAddress;
      info.time.type[m] = t;
      const unsigned long size = (t == ZR_IEC_INT || t == ZR_IEC_UINT) ? 2 : 4;
      info.timeWidth[m] = static_cast<uint8_t>(size);
      // Ends as the furthest byte written: members of 4, 2 and 2 bytes at offsets 0, 4 and 6 give
      // 8. With ten elements of 16 bytes the bounds test below then needs 9 * 16 + 8 = 152 bytes.
      // It calculates in 64 bits so that a large count cannot wrap past it.
      if (info.time.offset[m] + size > extent) extent = info.time.offset[m] + size;
    }
    info.kind = TIME_STRUCT;
    info.direct = QueryVariant::KIND_TIMESTAMP;
  } else {
    info.kind = ELEMENTARY;
    info.base.offset = address - baseAddress;
    info.base.type = type;
    // For an array the length covers all its elements, so 40 bytes with a count of 10 make 4 per
    // element.
    info.base.size = count >= 2 ? length / count : length;
    extent = info.base.offset + info.base.size;
    // direct names the value kind that write_ can store without a conversion. Text needs at least
    // one byte for its terminator, which write_ relies on when it subtracts one from the size.
    if (type == ZR_IEC_STRING && info.base.size >= 1) info.direct = QueryVariant::KIND_TEXT;
    else if (type == ZR_IEC_UDINT || type == ZR_IEC_DATE_AND_TIME || type == ZR_IEC_TIME ||
             type == ZR_IEC_DATE || type == ZR_IEC_TIME_OF_DAY || type == ZR_IEC_DWORD)
      info.direct = QueryVariant::KIND_UNSIGNED;
    else if (type == ZR_IEC_DINT) info.direct = QueryVariant::KIND_SIGNED;
    else if (type == ZR_IEC_REAL) info.direct = QueryVariant::KIND_REAL;
  }
  // Every row's write must stay inside the base variable.
  if (parameter.elementCount > 0 &&
      static_cast<uint64_t>(parameter.elementCount - 1) * parameter.elementSize + extent > base->size())
    return false;

  // names_ refers to the name text held by the columns. A full vector reallocates on push_back and
  // can move that text, so all names are then taken afresh; otherwise adding the new one is
  // enough.
  const bool moved = columns_.size() == columns_.capacity();
  columns_.push_back(info);
  // The shortest target array limits the rows: columns with 100 and 50 elements give 50. Zero
  // stands for not yet set.
  if (capacity_ == 0 || capacity_ > parameter.elementCount) capacity_ = parameter.elementCount;
  if (moved) {
    names_.clear();
    for (const ColumnInfo& c : columns_) names_.push_back(c.name.str());
  } else {
    names_.push_back(columns_.back().name.str());
  }
  return true;
}

// Starts again at the first row, so a new run overwrites the previous result; onEnd clears what it
// does not reach.
void QueryVisitor::onStart() { written_ = 0; }

// Values are matched to columns by their order of arrival, not by the name passed in. A value
// beyond the last column or beyond the last row is refused.
bool QueryVisitor::onValue(llvm::StringRef, const QueryVariant& value) {
  if (valueIndex_ >= columns_.size() || written_ >= capacity_) return false;
  write_(columns_[valueIndex_++], written_, value);
  return true;
}

// Inlined into both callers: its common cases are a few stores, its others a call.
__attribute__((always_inline)) inline void QueryVisitor::write_(const ColumnInfo& c, unsigned long row,
                                                                const QueryVariant& value) {
  // Read anew for each value, since suspend or setInvalid may clear it during a run. The value is
  // then dropped without an error.
  char* base = static_cast<char*>(c.reference->validAddress());
  if (!base) return;
  char* element = base + row * c.elementSize;
  if (value.kind() == c.direct) {  // what writeVariantToBasePv_ writes for it, without its dispatch
    // Only the elementary cases use this; addColumn does not fill base for a time structure, whose
    // case works from element.
    char* at = element + c.base.offset;
    switch (c.direct) {
      case QueryVariant::KIND_TEXT: {
        // Up to size - 1 characters and the NUL, as strnlen and memcpy would (short
        // texts: a loop beats the two library calls), eight characters a step while
        // eight fit: one room check for each eight.
        const char* text = value.getStringPtr();
        const size_t room = c.base.size - 1;
        size_t n = 0;
        // With a size of 20 room is 19: two steps of eight, then at most three single characters,
        // and the terminator at index 19 at the latest. Each store comes before its test, so the
        // NUL is already written when the loop returns, and nothing behind it is read.
        for (; n + 8 <= room; n += 8) {
          if ((at[n] = text[n]) == '\0') return;
          if ((at[n + 1] = text[n + 1]) == '\0') return;
          if ((at[n + 2] = text[n + 2]) == '\0') return;
          if ((at[n + 3] = text[n + 3]) == '\0') return;
          if ((at[n + 4] = text[n + 4]) == '\0') return;
          if ((at[n + 5] = text[n + 5]) == '\0') return;
          if ((at[n + 6] = text[n + 6]) == '\0') return;
          if ((at[n + 7] = text[n + 7]) == '\0') return;
        }
        for (; n < room && text[n] != '\0'; ++n) at[n] = text[n];
        at[n] = '\0';
        return;
      }
      case QueryVariant::KIND_UNSIGNED: store<uint32_t>(at, value.asUnsigned()); return;
      case QueryVariant::KIND_SIGNED: store<int32_t>(at, value.asSigned()); return;
      case QueryVariant::KIND_REAL: store<float>(at, static_cast<float>(value.asReal())); return;
      case QueryVariant::KIND_TIMESTAMP:  // writeTime's members for it: seconds, milliseconds, 0
        // Uses the widths that addColumn worked out from the member types, which saves looking at
        // the types for each row.
        storeMember(element + c.time.offset[0], c.timeWidth[0], value.seconds());
        storeMember(element + c.time.offset[1], c.timeWidth[1],
                    static_cast<uint32_t>(static_cast<int32_t>(value.milliseconds())));
        storeMember(element + c.time.offset[2], c.timeWidth[2], 0);
        return;
      default: break;
    }
  }
  if (c.kind == ELEMENTARY) writeVariantToBasePv_(element, c.base, value);
  else if (c.kind == TIME_STRUCT) writeVariantToTimeStruct_(element, c.time, value);
}

// Fetches the values of a row by column name, where onValue has them handed in one by one; both
// end in write_ and fill the same row.
QueryVisitor::RowResult QueryVisitor::writeRow(IQueryFilter::IGetValue& row, unsigned long rowId) {
  if (!rowStart_(rowId)) return ROW_NO_ROOM;
  const size_t count = columns_.size();
  if (written_ >= capacity_) {
    // Full already: as onValue, the first value is asked for and refused.
    if (count != 0) row.getValue(names_[0]);
  } else {
    // onValue refuses none of these: every column has its name, and the row is not
    // counted until its end.
    const unsigned long k = written_;
    const ColumnInfo* c = columns_.data();  // a row never changes the writer's columns
    const ColumnInfo* const end = c + count;
    // names_ and columns_ run in parallel, so both pointers advance together.
    for (const llvm::StringRef* name = names_.data(); c != end; ++c, ++name) write_(*c, k, row.getValue(*name));
    // Leaves the index where one onValue call per column would have left it, before rowEnd_ closes
    // the row.
    valueIndex_ = count;
  }
  return rowEnd_() ? ROW_WRITTEN : ROW_FULL;
}

// Column by column: every write is zeros, so the order does not change the result.
void QueryVisitor::onEnd() {
  // Clears the rows from written_ up to the capacity, so that no row of a longer earlier result
  // remains: with 30 of 100 rows written, 70 are cleared. A full target has nothing left to clear.
  if (written_ >= capacity_) return;
  for (const ColumnInfo& c : columns_) {
    if (!c.reference->valid()) continue;
    char* base = static_cast<char*>(c.reference->address());
    if (!base) continue;
    const unsigned long rows = capacity_ - written_;
    char* element = base + written_ * c.elementSize;
    if (c.kind == ELEMENTARY) {
      const unsigned long size = c.base.size;
      element += c.base.offset;
      if (size == c.elementSize) {  // the targets lie end to end: one clear for all
        std::memset(element, 0, rows * size);
      } else if (size == 4) {
        for (unsigned long k = 0; k < rows; ++k, element += c.elementSize) store<uint32_t>(element, 0);
      } else {
        // With a stride larger than the target only the target's own bytes are cleared; other
        // members of the element keep their values.
        for (unsigned long k = 0; k < rows; ++k, element += c.elementSize) std::memset(element, 0, size);
      }
    } else if (c.kind == TIME_STRUCT) {
      for (int m = 0; m < 3; ++m) {  // member by member: clearTimeStruct's writes
        char* at = element + c.time.offset[m];
        for (unsigned long k = 0; k < rows; ++k, at += c.elementSize) writeMember(at, c.time.type[m], 0);
      }
    }
  }
}

// Converts by the type of the target. In most cases a failed conversion leaves the target as it
// was. The narrow integer types keep just the low bits of a value that is too large: 300 written
// to a USINT becomes 44.
void QueryVisitor::writeVariantToBasePv_(char* element, const BasePvInfo& info, const QueryVariant& v) {
  char* at = element + info.offset;
  long s = 0;
  unsigned long u = 0;
  double d = 0;
  switch (info.type) {
    case ZR_IEC_BOOL:
      // Tested against zero rather than cut to a byte, so 256 gives 1 and not 0.
      if (v.tryGetAsUint32(u)) store<uint8_t>(at, u != 0 ? 1 : 0);
      return;
    case ZR_IEC_SINT:
      if (v.tryGetAsInt32(s)) store<int8_t>(at, static_cast<int8_t>(s));
      return;
    case ZR_IEC_INT:
      if (v.tryGetAsInt32(s)) store<int16_t>(at, static_cast<int16_t>(s));
      return;
    case ZR_IEC_DINT:
      if (v.kind() == QueryVariant::KIND_SIGNED) store<int32_t>(at, v.asSigned());
      else if (v.tryGetAsInt32(s)) store<int32_t>(at, static_cast<int32_t>(s));
      return;
    case ZR_IEC_USINT: case ZR_IEC_BYTE:
      if (v.tryGetAsUint32(u)) store<uint8_t>(at, static_cast<uint8_t>(u));
      return;
    case ZR_IEC_UINT: case ZR_IEC_WORD:
      if (v.tryGetAsUint32(u)) store<uint16_t>(at, static_cast<uint16_t>(u));
      return;
    case ZR_IEC_UDINT: case ZR_IEC_DATE_AND_TIME: case ZR_IEC_TIME: case ZR_IEC_DATE:
    case ZR_IEC_TIME_OF_DAY: case ZR_IEC_DWORD: {
      // Straight into the target: a failed conversion leaves it, except a text that
      // no conversion accepts, which writes 0.
      if (v.kind() == QueryVariant::KIND_UNSIGNED) {
        store<uint32_t>(at, v.asUnsigned());
        return;
      }
      // u starts with the current content, so the store is harmless when the conversion leaves u
      // alone: a signed -5 writes the old value back, while a text that is no number has set u to
      // 0.
      uint32_t current;
      std::memcpy(&current, at, sizeof current);
      u = current;
      v.tryGetAsUint32(u);
      store<uint32_t>(at, static_cast<uint32_t>(u));
      return;
    }
    case ZR_IEC_REAL:
      if (v.kind() == QueryVariant::KIND_REAL) store<float>(at, static_cast<float>(v.asReal()));
      else if (v.tryGetAsDouble(d)) store<float>(at, static_cast<float>(d));
      return;
    case ZR_IEC_LREAL:
      if (v.tryGetAsDouble(d)) store<double>(at, d);
      return;
    case ZR_IEC_STRING: {
      if (info.size < 1) return;
      if (const char* text = v.getStringPtr()) {
        copyCString(at, text, static_cast<unsigned int>(info.size));
      } else {
        // Only text can be copied from where it lies; other kinds get their text form first, so a
        // signed 42 is written as "42".
        llvm::SmallString<100> form;
        v.getAsString(form);
        copyCString(at, form.c_str(), static_cast<unsigned int>(info.size));
      }
      return;
    }
    case ZR_IEC_WSTRING: {
      if (const char* text = v.getStringPtr()) {
        writeWide(at, info.size, text);
      } else {
        llvm::SmallString<100> form;
        v.getAsString(form);
        writeWide(at, info.size, form.str());
      }
      return;
    }
    default:
      return;
  }
}

__attribute__((noinline)) void QueryVisitor::writeVariantToTimeStruct_(char* element, const TimeStructInfo& info, const QueryVariant& v) {
  writeTime(element, info, v);
}

void QueryVisitor::clearTimeStruct(char* element, const TimeStructInfo& info) {
  for (int m = 0; m < 3; ++m) writeMember(element + info.offset[m], info.type[m], 0);
}

void QueryNotification::onChange(unsigned long, ChangeType type) {
  // Unless all changes are to be counted, updates are skipped and every other change type counts.
  if (!countAll_ && type == CHANGE_UPDATED) return;
  QueryPvReference* c = counter_.get();
  // Checked at each change, because the reference can be updated to another type or address in
  // between, and the counter is accessed as exactly four bytes.
  if (!c || !c->valid() || c->type() != ZR_IEC_UDINT) return;
  void* at = c->address();
  if (!at) return;
  uint32_t n;
  std::memcpy(&n, at, sizeof n);
  ++n;  // wraps at 4294967295 to 0
  std::memcpy(at, &n, sizeof n);
}

}  // namespace kest
