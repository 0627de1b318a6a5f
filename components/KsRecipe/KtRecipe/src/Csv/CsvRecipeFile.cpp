// The row table of a CSV recipe file, its parameter reader and the load query.
#include "kest/KsRecipe/Csv/CsvRecipeFile.hpp"
#include <cstdio>
#include "kest/KsRecipe/HeaderParameter.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"

namespace kest {
namespace KsRecipe {

void CsvTable::load(CsvReader& reader, size_t expectedBytes) {
  options_ = reader.options();
  reader.keepRows(expectedBytes);
  rows_.reserve(expectedBytes / 24);  // a typical row is some 30 bytes long
  // Rows of one parameter follow each other: only a change of the Parameter field
  // needs the index.
  uint32_t previousOffset = 0, previousLength = 0;
  size_t fields = 0;  // the reader keeps the rows' field records, taken at the end
  while (reader.nextRow()) {
    Row row{static_cast<uint32_t>(fields), static_cast<uint32_t>(reader.fieldCount()), reader.rowLine()};
    fields += reader.fieldCount();
    const llvm::StringRef name(reader.keptText() + reader.fieldOffset(0), reader.fieldLength(0));
    if (!rows_.empty() &&
        (rows_.size() == 1 || name != llvm::StringRef(reader.keptText() + previousOffset, previousLength)))
      index_.try_emplace(name, static_cast<uint32_t>(rows_.size()));
    previousOffset = reader.fieldOffset(0);
    previousLength = static_cast<uint32_t>(name.size());
    rows_.push_back(row);
  }
  text_ = reader.takeText();
  fields_ = reader.takeColumns();
}

long CsvTable::firstRowOf(llvm::StringRef name) const {
  auto it = index_.find(name);
  return it == index_.end() ? -1 : static_cast<long>(it->second);
}

void ValidationLogger::onError(unsigned long line, unsigned long column, CsvValidationEvent::Enum kind, const char* text) {
  int32_t status = 0;
  switch (kind) {
    case CsvValidationEvent::InvalidSignedInteger: status = RecipeCode::WRN_CSV_INT32; break;
    case CsvValidationEvent::InvalidUnsignedInteger: status = RecipeCode::WRN_CSV_UINT32; break;
    case CsvValidationEvent::InvalidBoolean: status = RecipeCode::WRN_CSV_BOOL; break;
    case CsvValidationEvent::InvalidFloat:
    case CsvValidationEvent::FloatTooLong: status = RecipeCode::WRN_CSV_FLOAT; break;
    case CsvValidationEvent::RowTooLong: {
      Log::EventRef e = listener_.event(RecipeCode::WRN_CSV_ROW);
      if (e) {
        char b[40];
        std::snprintf(b, sizeof b, "Line: %lu", line);
        e->attach(b);
        e->attach(fileName_ ? fileName_ : "");
        e.send();
      }
      return;
    }
    default: return;
  }
  Log::EventRef e = listener_.event(status);
  if (e) {
    e->attach(text ? text : "");
    e->attach(line);
    e->attach(column);
    e->attach(fileName_ ? fileName_ : "");
    e.send();
  }
}

Status CsvValue::valueAsString(const char** value) {
  if (value) *value = field_.text.data() ? field_.text.data() : "";
  return 0;
}

void CsvParameterReader::traverse(const char*, IRecipeVisitor& visitor) {
  for (size_t r = typeRow_ + 1; r < table_.rowCount(); ++r) {
    if (table_.fieldCount(r) != 4) {
      char b[40];
      std::snprintf(b, sizeof b, "Line: %lu", table_.rowLine(r));
      visitor.visitFailed(b, RecipeCode::WRN_CSV_ROW);
      continue;
    }
    if (table_.fieldText(r, 0) != name_) return;
    CsvValue value(table_.field(r, 3), table_.options());
    visitor.visitValue(table_.fieldText(r, 1).data(), table_.fieldText(r, 2).data(), value);
  }
}

llvm::StringRef trimmedParameterName(const char* name) {
  return llvm::StringRef(name ? name : "").trim(" \t\n\v\f\r");
}

void CsvReadQuery::nextParameter(IParameter* parameter) {
  if (status.failed() || parameter == nullptr) return;
  ++offered;
  const llvm::StringRef name = trimmedParameterName(parameter->name());
  const long row = table_.firstRowOf(name);
  if (row < 0) return;
  if (name != kHeaderParameterName) ++found;
  CsvParameterReader reader(table_, static_cast<size_t>(row), name);
  parameter->read(context_, listener_, &reader);
}

}  // namespace KsRecipe
}  // namespace kest
