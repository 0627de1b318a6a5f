// The CSV writer, the path builder, the parameter writer and the save query.
#include "kest/KsRecipe/Csv/CsvWriter.hpp"
#include <cstdio>
#include <cstring>

namespace kest {
namespace KsRecipe {

void CsvWriter::put_(const char* data, size_t length) {
  while (length) {
    if (fill_ == sizeof buffer_) drain_();
    const size_t take = length < sizeof buffer_ - fill_ ? length : sizeof buffer_ - fill_;
    std::memcpy(buffer_ + fill_, data, take);
    fill_ += take;
    data += take;
    length -= take;
  }
}

void CsvWriter::drain_() {
  if (fill_) stream_.write(buffer_, static_cast<unsigned long>(fill_));
  fill_ = 0;
}

void CsvWriter::flush() {
  drain_();
  stream_.flush();
}

void CsvWriter::newRow() {
  if (!started_) {
    started_ = true;
    column_ = -1;
    return;
  }
  if (rowWidth_ < 0) {
    rowWidth_ = column_ + 1;
  } else {
    while (column_ >= 0 && column_ + 1 < rowWidth_) {
      put_(options_.columnSeparator);
      ++column_;
    }
  }
  if (column_ >= 0) put_("\r\n", 2);
  column_ = -1;
}

bool CsvWriter::beginField_() {
  if (rowWidth_ >= 0 && column_ + 1 >= rowWidth_) return false;
  ++column_;
  if (column_ > 0) put_(options_.columnSeparator);
  return true;
}

bool CsvWriter::addEmpty() {
  beginField_();
  return true;
}

bool CsvWriter::addUtf8(llvm::StringRef text) {
  if (!beginField_()) return true;
  if (text.find('"') != llvm::StringRef::npos) {
    put_('"');
    size_t from = 0;
    for (size_t q = text.find('"'); q != llvm::StringRef::npos; q = text.find('"', q + 1)) {
      put_(text.data() + from, q + 1 - from);
      put_('"');
      from = q + 1;
    }
    put_(text.data() + from, text.size() - from);
    put_('"');
    return true;
  }
  const char special[] = {options_.columnSeparator, '\r', '\n'};
  if (text.find_first_of(llvm::StringRef(special, 3)) != llvm::StringRef::npos) {
    put_('"');
    put_(text.data(), text.size());
    put_('"');
    return true;
  }
  put_(text.data(), text.size());
  return true;
}

bool CsvWriter::addInt32(long value) {
  if (!beginField_()) return true;
  char b[24];
  put_(b, static_cast<size_t>(std::snprintf(b, sizeof b, "%ld", value)));
  return true;
}

bool CsvWriter::addUInt32(unsigned long value) {
  if (!beginField_()) return true;
  char b[24];
  put_(b, static_cast<size_t>(std::snprintf(b, sizeof b, "%lu", value)));
  return true;
}

bool CsvWriter::addBoolean(bool value) {
  if (!beginField_()) return true;
  if (value) put_("true", 4);
  else put_("false", 5);
  return true;
}

bool CsvWriter::addFloat64(double value) {
  if (!beginField_()) return true;
  char b[40];
  const int n = std::snprintf(b, sizeof b, "%.17g", value);
  if (char* dot = static_cast<char*>(std::memchr(b, '.', static_cast<size_t>(n)))) *dot = options_.decimalMark;
  put_(b, static_cast<size_t>(n));
  return true;
}

bool NameBuilder::isIndex(llvm::StringRef e) {
  if (e.startswith("[") && e.contains(']')) return true;
  const size_t open = e.find('[');
  return open != llvm::StringRef::npos && open > 0 && e.find(']') == e.size() - 1;
}

void NameBuilder::push(llvm::StringRef element) {
  const size_t before = text_.size();
  if (!lengths_.empty() && !isIndex(element)) text_.push_back('.');
  text_.append(element);
  lengths_.push_back(static_cast<uint32_t>(text_.size() - before));
}

void NameBuilder::pop() {
  if (lengths_.empty()) return;
  text_.resize(text_.size() - lengths_.back());
  lengths_.pop_back();
}

bool CsvParameterWriter::beginParameter(const char* name, const char* typeName) {
  name_ = name ? name : "";
  path_.clear();
  writer_.newRow();
  writer_.addUtf8(name_);
  writer_.addUtf8("$Type");
  writer_.addUtf8("STRING");
  writer_.addUtf8(typeName ? typeName : "");
  return true;
}

bool CsvParameterWriter::endParameter() {
  name_.clear();
  return true;
}

bool CsvParameterWriter::beginStructure(const char* name) {
  path_.push(name ? name : "");
  return true;
}

bool CsvParameterWriter::endStructure() {
  path_.pop();
  return true;
}

void CsvParameterWriter::beginValue_(const char* name, const char* typeName) {
  path_.push(name ? name : "");
  writer_.newRow();
  writer_.addUtf8(name_);
  writer_.addUtf8(path_.path());
  writer_.addUtf8(typeName ? typeName : "");
}

bool CsvParameterWriter::addNamedInt32(const char* name, const char* typeName, long value) {
  beginValue_(name, typeName);
  writer_.addInt32(value);
  path_.pop();
  return true;
}

bool CsvParameterWriter::addNamedUInt32(const char* name, const char* typeName, unsigned long value) {
  beginValue_(name, typeName);
  writer_.addUInt32(value);
  path_.pop();
  return true;
}

bool CsvParameterWriter::addNamedBoolean(const char* name, const char* typeName, bool value) {
  beginValue_(name, typeName);
  writer_.addBoolean(value);
  path_.pop();
  return true;
}

bool CsvParameterWriter::addNamedFloat(const char* name, const char* typeName, double value) {
  beginValue_(name, typeName);
  writer_.addFloat64(value);
  path_.pop();
  return true;
}

bool CsvParameterWriter::addNamedString(const char* name, const char* typeName, const char* value) {
  beginValue_(name, typeName);
  writer_.addUtf8(value ? value : "");
  path_.pop();
  return true;
}

CsvWriteQuery::CsvWriteQuery(StorageContext& context, StatusListener& listener, CsvWriter& writer)
    : context_(context), listener_(listener), writer_(writer) {
  writer_.newRow();
  writer_.addUtf8("Parameter");
  writer_.addUtf8("Field");
  writer_.addUtf8("DataType");
  writer_.addUtf8("Value");
}

void CsvWriteQuery::nextParameter(IParameter* parameter) {
  if (parameter == nullptr) return;
  ++offered;
  CsvParameterWriter w(writer_);
  if (parameter->write(context_, listener_, &w)) ++written;
}

}  // namespace KsRecipe
}  // namespace kest
