// Writing CSV recipe files: the row and field writer, the parameter writer that turns
// a registered parameter into rows (Parameter; Field; DataType; Value) and the save
// query that starts the file with its column row and offers every parameter.
//
// Fields: a text holding a double quote is quoted with its quotes doubled, one holding
// the separator, CR or LF is quoted as it is, any other is written as it is; numbers
// are decimal, floating point "%.17g" with the first '.' as the decimal mark, Booleans
// "true"/"false". Rows end with CR LF except the last; every row is padded to the
// width of the first. The writer collects its text and passes it on in pieces of up to
// 1 KiB; `flush` writes what is left and flushes the stream.
#pragma once
#include <cstdint>
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "kest/storage/Stream.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsRecipe {

struct CsvWriterOptions {
  char columnSeparator = ',';
  char decimalMark = '.';
};

class CsvWriter {
 public:
  CsvWriter(Storage::IOutStream& stream, CsvWriterOptions options) : stream_(stream), options_(options) {}
  ~CsvWriter() { drain_(); }
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  void newRow();
  bool addEmpty();
  bool addUtf8(llvm::StringRef text);
  bool addInt32(long value);
  bool addUInt32(unsigned long value);
  bool addBoolean(bool value);
  bool addFloat64(double value);
  // Passes the collected text on and flushes the stream.
  void flush();

 private:
  bool beginField_();  // FALSE: the row is already as wide as the first
  void put_(const char* data, size_t length);
  void put_(char c) { put_(&c, 1); }
  void drain_();

  Storage::IOutStream& stream_;
  CsvWriterOptions options_;
  int32_t rowWidth_ = -1;
  int32_t column_ = -1;
  bool started_ = false;
  char buffer_[1024];
  size_t fill_ = 0;
};

// The path of a value inside its parameter: the top element as it is, a member after
// a '.', an index element ("[3]", "a[3]") without one.
class NameBuilder {
 public:
  void push(llvm::StringRef element);
  void pop();
  llvm::StringRef path() const { return text_.str(); }
  const char* c_str() { return text_.c_str(); }
  void clear() { text_.clear(), lengths_.clear(); }
  static bool isIndex(llvm::StringRef element);

 private:
  llvm::SmallString<256> text_;
  llvm::SmallVector<uint32_t, 10> lengths_;
};

class CsvParameterWriter : public IParameterWriter {
 public:
  explicit CsvParameterWriter(CsvWriter& writer) : writer_(writer) {}
  bool addNamedInt32(const char* name, const char* typeName, long value) override;
  bool addNamedUInt32(const char* name, const char* typeName, unsigned long value) override;
  bool addNamedBoolean(const char* name, const char* typeName, bool value) override;
  bool addNamedFloat(const char* name, const char* typeName, double value) override;
  bool addNamedString(const char* name, const char* typeName, const char* value) override;
  bool beginStructure(const char* name) override;
  bool endStructure() override;
  bool beginParameter(const char* name, const char* typeName) override;
  bool endParameter() override;

 private:
  void beginValue_(const char* name, const char* typeName);

  CsvWriter& writer_;
  llvm::SmallString<32> name_;
  NameBuilder path_;
};

class CsvWriteQuery : public IParameterQuery {
 public:
  // Writes the column row.
  CsvWriteQuery(StorageContext& context, StatusListener& listener, CsvWriter& writer);
  void nextParameter(IParameter* parameter) override;

  uint32_t offered = 0;
  uint32_t written = 0;

 private:
  StorageContext& context_;
  StatusListener& listener_;
  CsvWriter& writer_;
};

}  // namespace KsRecipe
}  // namespace kest
