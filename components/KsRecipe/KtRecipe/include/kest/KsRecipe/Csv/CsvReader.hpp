// Reading CSV recipe files: the row reader over an input stream and the typed reads of
// a field.
//
// Rows end only at CR LF outside double quotes; a lone CR or LF outside quotes is
// dropped; quoted sections may hold the separator, CR and LF, a doubled quote right
// after a quoted section is one quote, and the text before, between and after quoted
// sections of a field is joined. Every byte else (NUL included) is data; the numeric
// reads end a field's text at its first NUL. A last row needs no line end; a last row
// of one empty field is no row.
//
// A row longer than kMaxRowBytes (its fields' text) is skipped: the reader tells the
// validation listener (kind RowTooLong, the row's first line) and goes on with the
// next row, so no field is ever longer than that.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include "kest/Status.hpp"
#include "kest/storage/Stream.hpp"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsRecipe {

namespace CsvValidationEvent {
enum Enum : int32_t {
  InvalidSignedInteger = 0,
  InvalidUnsignedInteger = 1,
  InvalidBoolean = 2,
  InvalidFloat = 3,
  FloatTooLong = 4,   // 127 characters or more
  RowTooLong = 5,     // a row over kMaxRowBytes, skipped
};
}

class ICsvValidationListener {
 public:
  virtual ~ICsvValidationListener() {}
  virtual void onError(unsigned long line, unsigned long column, CsvValidationEvent::Enum kind, const char* text) = 0;
};

struct CsvReaderOptions {
  char columnSeparator = ',';
  char decimalMark = '.';
  ICsvValidationListener* listener = nullptr;
};

// A field as the typed reads see it: its text (followed by a NUL in memory), the line
// on which it started and its index in the row.
struct CsvField {
  llvm::StringRef text;
  unsigned long line = 0;
  unsigned long column = 0;
};

// Typed reads of one field; on failure the options' listener (when set) is told and
// the answer is 0x8090089B (signed), 0x8090089C (unsigned), 0x8090089D (Boolean) or
// 0x8090089E (floating point); the output is set only on success.
Status csvReadInt32(const CsvField& field, const CsvReaderOptions& options, long* value);
Status csvReadUInt32(const CsvField& field, const CsvReaderOptions& options, unsigned long* value);
Status csvReadBoolean(const CsvField& field, const CsvReaderOptions& options, bool* value);
Status csvReadFloat64(const CsvField& field, const CsvReaderOptions& options, double* value);

// The text of kept rows: a byte buffer that grows by doubling. Its spare room may be
// written beyond size() and then taken in with grow().
class CsvText {
 public:
  CsvText() = default;
  CsvText(CsvText&& other) noexcept { *this = std::move(other); }
  CsvText& operator=(CsvText&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = other.capacity_ = 0;
    return *this;
  }
  const char* data() const { return data_.get(); }
  char* end() { return data_.get() + size_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  void reserve(size_t n) {
    if (n <= capacity_) return;
    std::unique_ptr<char[]> more(new char[n]);
    if (size_ != 0) std::memcpy(more.get(), data_.get(), size_);
    data_ = std::move(more);
    capacity_ = n;
  }
  void clear() { size_ = 0; }
  void shrink(size_t n) { size_ = n < size_ ? n : size_; }
  void grow(size_t n) { size_ += n; }  // n within the spare room
  void append(const char* data, size_t n) {
    if (capacity_ - size_ < n) reserve(std::max(size_ + n, 2 * capacity_ + 256));
    std::memcpy(end(), data, n);
    size_ += n;
  }
  void push_back(char c) {
    if (capacity_ == size_) reserve(2 * capacity_ + 256);
    data_[size_++] = c;
  }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

class CsvReader {
 public:
  static constexpr size_t kMaxRowBytes = 64u * 1024u;

  CsvReader(Storage::IInStream& stream, CsvReaderOptions options);

  // TRUE: a row is available (its fields stay valid until the next call).
  bool nextRow();
  size_t fieldCount() const { return columns_.size() - columnBase_; }
  CsvField field(size_t i) const;
  llvm::StringRef readUtf8(size_t i) const { return field(i).text; }
  // The line on which the row's first field started.
  unsigned long rowLine() const { return fieldCount() == 0 ? line_ : columns_[columnBase_].line; }
  Status readInt32(size_t i, long* v) const { return csvReadInt32(field(i), options_, v); }
  Status readUInt32(size_t i, unsigned long* v) const { return csvReadUInt32(field(i), options_, v); }
  Status readBoolean(size_t i, bool* v) const { return csvReadBoolean(field(i), options_, v); }
  Status readFloat64(size_t i, double* v) const { return csvReadFloat64(field(i), options_, v); }
  const CsvReaderOptions& options() const { return options_; }
  // From now on the text of every row stays in the reader's buffer, after the rows
  // before it (each field followed by a NUL; field i of the current row at
  // fieldOffset(i)), until takeText() hands the buffer over. `expectedBytes` sizes it.
  void keepRows(size_t expectedBytes);
  // Where a field of the current row lies in the kept text, and its first line.
  struct Column {
    uint32_t start, length;
    unsigned long line;
  };
  uint32_t fieldOffset(size_t i) const { return columns_[columnBase_ + i].start; }
  uint32_t fieldLength(size_t i) const { return columns_[columnBase_ + i].length; }
  unsigned long fieldLine(size_t i) const { return columns_[columnBase_ + i].line; }
  CsvText takeText() { return std::move(row_); }
  // The field records of every kept row, in order (a row's first at the count of the
  // fields before it).
  llvm::SmallVector<Column, 10> takeColumns() { return std::move(columns_); }
  const char* keptText() const { return row_.data(); }

 private:
  enum State { Initial, Field, Quoted, RowComplete, End };
  void startRow_();
  void endField_() {
    if (!overflow_) {
      columns_.push_back(Column{fieldStart_, static_cast<uint32_t>(row_.size() - fieldStart_), fieldLine_});
      row_.push_back('\0');
      fieldStart_ = static_cast<uint32_t>(row_.size());
    }
    fieldLine_ = line_;
    hasPrevious_ = false;
    previousClosedQuote_ = false;
  }
  // `readable`: how far the source may be read (the chunk's end). A short run copies a
  // fixed 16 bytes into the buffer's spare room, inline, and counts only its own.
  void append_(const char* data, size_t length, const char* readable = nullptr) {
    if (overflow_ || length == 0) return;
    if (row_.size() - rowBase_ + length > kMaxRowBytes) {
      overflow_ = true;
      return;
    }
    if (length <= 16 && readable != nullptr && readable - data >= 16 && row_.capacity() - row_.size() >= 16) {
      std::memcpy(row_.end(), data, 16);
      row_.grow(length);
      return;
    }
    row_.append(data, length);
  }
  bool finishRow_();  // FALSE: the row was too long and is dropped

  Storage::IInStream& stream_;
  CsvReaderOptions options_;
  const char* chunk_ = nullptr;
  size_t remaining_ = 0;
  State state_ = Initial;
  char previous_ = 0;
  bool hasPrevious_ = false;
  bool previousClosedQuote_ = false;
  uint32_t fieldStart_ = 0;
  CsvText row_;
  llvm::SmallVector<Column, 10> columns_;  // kept rows: every row's, the current one last
  size_t columnBase_ = 0;                  // the current row's first field in columns_
  unsigned long fieldLine_ = 1;
  unsigned long line_ = 1;
  unsigned long rowStartLine_ = 1;
  bool overflow_ = false;
  bool keep_ = false;
  size_t rowBase_ = 0;  // where the current row's text begins in row_
  bool special_[256] = {};  // the separator, '"', CR and LF
};

}  // namespace KsRecipe
}  // namespace kest
