// Loading a CSV recipe file: the whole file is parsed once into a table of rows, whose
// rows are found by their Parameter field through an index, and every offered
// parameter reads its rows from there.
//
// What a parameter sees is what a scan of the file from its beginning would give it:
// the column row is skipped; the parameter's rows start after the first row whose
// Parameter field is the parameter's (trimmed) name; a row without exactly four
// fields is reported to the parameter's visitor ("Line: n", 0x8090089A) and passed
// over; the first four-field row of another parameter ends them. Values are read from
// the Value field when the parameter asks, so field failures are logged in the order
// in which the parameters take their values.
#pragma once
#include <cstdint>
#include <vector>
#include "kest/KsRecipe/Csv/CsvReader.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringMap.h"

namespace kest {
namespace KsRecipe {

class CsvTable {
 public:
  // Reads every row of the reader (the reader's options stay those of the typed reads);
  // `expectedBytes` (the file's size) sizes the text block once.
  void load(CsvReader& reader, size_t expectedBytes = 0);
  size_t rowCount() const { return rows_.size(); }
  size_t fieldCount(size_t row) const { return rows_[row].count; }
  CsvField field(size_t row, size_t i) const {
    CsvField f;
    const Row& r = rows_[row];
    f.column = static_cast<unsigned long>(i);
    if (i >= r.count) {
      f.text = llvm::StringRef("", 0);
      f.line = r.line;
      return f;
    }
    const Field& x = fields_[r.first + i];
    f.text = llvm::StringRef(text_.data() + x.start, x.length);
    f.line = x.line;
    return f;
  }
  llvm::StringRef fieldText(size_t row, size_t i) const {
    const Field& f = fields_[rows_[row].first + i];
    return llvm::StringRef(text_.data() + f.start, f.length);
  }
  unsigned long rowLine(size_t row) const { return rows_[row].line; }
  // The first row after the column row whose Parameter field is `name`; -1 when none.
  long firstRowOf(llvm::StringRef name) const;
  const CsvReaderOptions& options() const { return options_; }

 private:
  using Field = CsvReader::Column;
  struct Row {
    uint32_t first, count;
    unsigned long line;
  };
  CsvText text_;
  llvm::SmallVector<Field, 10> fields_;
  std::vector<Row> rows_;
  llvm::StringMap<uint32_t> index_;
  CsvReaderOptions options_;
};

// Logs the field failures of a load through its status listener, with the field text,
// the line, the field index and the file name; a skipped overlong row as 0x8090089A
// with "Line: n" and the file name.
class ValidationLogger : public ICsvValidationListener {
 public:
  ValidationLogger(StatusListener& listener, const char* fileName) : listener_(listener), fileName_(fileName) {}
  void onError(unsigned long line, unsigned long column, CsvValidationEvent::Enum kind, const char* text) override;

 private:
  StatusListener& listener_;
  const char* fileName_;
};

class CsvValue : public IParameterValue {
 public:
  CsvValue(const CsvField& field, const CsvReaderOptions& options) : field_(field), options_(options) {}
  Status valueAsInt32(long* value) override { return csvReadInt32(field_, options_, value); }
  Status valueAsUInt32(unsigned long* value) override { return csvReadUInt32(field_, options_, value); }
  Status valueAsBoolean(bool* value) override { return csvReadBoolean(field_, options_, value); }
  Status valueAsFloat(double* value) override { return csvReadFloat64(field_, options_, value); }
  Status valueAsString(const char** value) override;

 private:
  CsvField field_;
  const CsvReaderOptions& options_;
};

class CsvParameterReader : public IParameterReader {
 public:
  // The parameter's rows follow `typeRow` (its first row) in the table.
  CsvParameterReader(const CsvTable& table, size_t typeRow, llvm::StringRef name)
      : table_(table), typeRow_(typeRow), name_(name) {}
  void traverse(const char* typeName, IRecipeVisitor& visitor) override;

 private:
  const CsvTable& table_;
  size_t typeRow_;
  llvm::StringRef name_;
};

class CsvReadQuery : public IParameterQuery {
 public:
  // `fileStatus`: the status of reading the file into `table` (negative: unreadable).
  CsvReadQuery(StorageContext& context, StatusListener& listener, const CsvTable& table, Status fileStatus)
      : status(fileStatus), context_(context), listener_(listener), table_(table) {}
  void nextParameter(IParameter* parameter) override;

  Status status;       // negative: nothing is read, only the first parameter counts as offered
  uint32_t offered = 0;
  uint32_t found = 0;  // registered variables with rows (the header not counted)

 private:
  StorageContext& context_;
  StatusListener& listener_;
  const CsvTable& table_;
};

// The parameter name as a load compares it: whitespace trimmed at both ends.
llvm::StringRef trimmedParameterName(const char* name);

}  // namespace KsRecipe
}  // namespace kest
