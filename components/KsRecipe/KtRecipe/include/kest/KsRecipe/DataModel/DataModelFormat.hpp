// The XML recipe format over the documents of "kest.Com.XML": one node "Element"
// (Name, Type) per parameter below the root, holding "Group" nodes (ID) for structures
// and arrays and "Property" nodes (ID, DataType, typed Value) for elementary values.
// The writer builds that tree through the document's writing cursor; the reader walks
// a parameter's Element depth first and hands every Property to the visitor under its
// complete name (the Groups' IDs joined as a CSV path is); malformed nodes are reported
// to the visitor and passed over. A conversion failure of a typed read reaches the
// load's listener through the validator (0x809008AA with the value's name).
#pragma once
#include <cstdint>
#include "kest/KsRecipe/Csv/CsvWriter.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "zr/xml.h"

namespace kest {
namespace KsRecipe {

class DataModelParameterWriter : public IParameterWriter {
 public:
  explicit DataModelParameterWriter(IDataNodeWriter& cursor) : cursor_(cursor) {}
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
  bool beginProperty_(const char* name, const char* typeName);
  bool endProperty_(bool ok);

  IDataNodeWriter& cursor_;
};

class DataModelValue : public IParameterValue {
 public:
  explicit DataModelValue(IDataNodeReader& cursor) : cursor_(cursor) {}
  Status valueAsInt32(long* value) override;
  Status valueAsUInt32(unsigned long* value) override;
  Status valueAsBoolean(bool* value) override;
  Status valueAsFloat(double* value) override;
  Status valueAsString(const char** value) override;

 private:
  IDataNodeReader& cursor_;
};

class DataModelParameterReader : public IParameterReader {
 public:
  // The cursor stands on the parameter's Element.
  explicit DataModelParameterReader(IDataNodeReader& cursor) : cursor_(cursor) {}
  void traverse(const char* typeName, IRecipeVisitor& visitor) override;

 private:
  void parserError_(IRecipeVisitor& visitor, const char* text, int32_t status);
  void readProperty_(IRecipeVisitor& visitor);

  IDataNodeReader& cursor_;
  NameBuilder path_;
};

class WriterQuery : public IParameterQuery {
 public:
  WriterQuery(StorageContext& context, StatusListener& listener, IDataNodeWriter& cursor)
      : context_(context), listener_(listener), cursor_(cursor) {}
  void nextParameter(IParameter* parameter) override;
  uint32_t offered = 0, written = 0;

 private:
  StorageContext& context_;
  StatusListener& listener_;
  IDataNodeWriter& cursor_;
};

class ReaderQuery : public IParameterQuery {
 public:
  ReaderQuery(StorageContext& context, StatusListener& listener, IDataNodeReader& cursor)
      : context_(context), listener_(listener), cursor_(cursor) {}
  void nextParameter(IParameter* parameter) override;
  bool noElements = false;
  uint32_t offered = 0, found = 0;

 private:
  bool locateSection_(llvm::StringRef name);

  StorageContext& context_;
  StatusListener& listener_;
  IDataNodeReader& cursor_;
};

class RecipeValidator : public IDataValidator {
 public:
  explicit RecipeValidator(StatusListener& listener) : listener_(listener) {}
  // A conversion failure (action 7) is logged with the value's name; other actions are
  // ignored.
  void error(uint32_t action, int32_t status, const char* text) override;

 private:
  StatusListener& listener_;
};

}  // namespace KsRecipe
}  // namespace kest
