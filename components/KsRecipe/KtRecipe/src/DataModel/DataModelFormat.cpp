// The XML recipe format's writer, reader, queries and validator.
#include "kest/KsRecipe/DataModel/DataModelFormat.hpp"
#include <cstring>
#include "kest/KsRecipe/Csv/CsvRecipeFile.hpp"
#include "kest/KsRecipe/HeaderParameter.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"

namespace kest {
namespace KsRecipe {

namespace {
constexpr int32_t WRN_XML_ATTRIBUTE = statusWord(0x809008ACu);  // a node lacks an attribute
constexpr int32_t WRN_XML_NODE = statusWord(0x809008AFu);       // a node of another name
constexpr int32_t WRN_XML_TYPE = statusWord(0x809008B0u);       // the Element is of another type
constexpr int32_t WRN_XML_CONVERSION = statusWord(0x809008AAu);
constexpr int32_t ERR_XML_NO_NAME = statusWord(0xC09008ABu);
constexpr int32_t ERR_XML_NULL_NAME = statusWord(0xC09008B4u);
constexpr int32_t ERR_XML_NO_ELEMENT = statusWord(0xC09008ADu);
}  // namespace

// ---- writer ----

bool DataModelParameterWriter::beginParameter(const char* name, const char* typeName) {
  cursor_.beginElement("Element");
  return cursor_.addAttribute("Name", name ? name : "") >= 0 && cursor_.addAttribute("Type", typeName ? typeName : "") >= 0;
}

bool DataModelParameterWriter::endParameter() {
  cursor_.endElement();
  return true;
}

bool DataModelParameterWriter::beginStructure(const char* name) {
  cursor_.beginElement("Group");
  return cursor_.addAttribute("ID", name ? name : "") >= 0;
}

bool DataModelParameterWriter::endStructure() {
  cursor_.endElement();
  return true;
}

bool DataModelParameterWriter::beginProperty_(const char* name, const char* typeName) {
  cursor_.beginElement("Property");
  return cursor_.addAttribute("ID", name ? name : "") >= 0 && cursor_.addAttribute("DataType", typeName ? typeName : "") >= 0;
}

bool DataModelParameterWriter::endProperty_(bool ok) {
  cursor_.endElement();
  return ok;
}

bool DataModelParameterWriter::addNamedInt32(const char* name, const char* typeName, long value) {
  const bool ok = beginProperty_(name, typeName);
  return endProperty_(ok && cursor_.addAttributeInt("Value", static_cast<int32_t>(value)) >= 0);
}

bool DataModelParameterWriter::addNamedUInt32(const char* name, const char* typeName, unsigned long value) {
  const bool ok = beginProperty_(name, typeName);
  return endProperty_(ok && cursor_.addAttributeUint("Value", static_cast<uint32_t>(value)) >= 0);
}

bool DataModelParameterWriter::addNamedBoolean(const char* name, const char* typeName, bool value) {
  const bool ok = beginProperty_(name, typeName);
  return endProperty_(ok && cursor_.addAttributeBool("Value", value) >= 0);
}

bool DataModelParameterWriter::addNamedFloat(const char* name, const char* typeName, double value) {
  const bool ok = beginProperty_(name, typeName);
  return endProperty_(ok && cursor_.addAttributeDouble("Value", value) >= 0);
}

bool DataModelParameterWriter::addNamedString(const char* name, const char* typeName, const char* value) {
  const bool ok = beginProperty_(name, typeName);
  return endProperty_(ok && cursor_.addAttribute("Value", value ? value : "") >= 0);
}

void WriterQuery::nextParameter(IParameter* parameter) {
  if (parameter == nullptr) return;
  ++offered;
  DataModelParameterWriter writer(cursor_);
  if (parameter->write(context_, listener_, &writer)) ++written;
}

// ---- reader ----

Status DataModelValue::valueAsInt32(long* value) {
  if (value) *value = cursor_.attributeInt32("Value", 0);
  return 0;
}

Status DataModelValue::valueAsUInt32(unsigned long* value) {
  if (value) *value = cursor_.attributeUint32("Value", 0);
  return 0;
}

Status DataModelValue::valueAsBoolean(bool* value) {
  if (value) *value = cursor_.attributeBool("Value", false);
  return 0;
}

Status DataModelValue::valueAsFloat(double* value) {
  if (value) *value = cursor_.attributeDouble("Value", 0.0);
  return 0;
}

Status DataModelValue::valueAsString(const char** value) {
  if (value) *value = cursor_.attribute("Value", "");
  return 0;
}

void DataModelParameterReader::parserError_(IRecipeVisitor& visitor, const char* text, int32_t status) {
  std::string shown = path_.path().str() + "<" + (text ? text : "") + ">";
  visitor.visitFailed(shown.c_str(), status);
}

void DataModelParameterReader::readProperty_(IRecipeVisitor& visitor) {
  if (!cursor_.hasAttribute("ID")) return parserError_(visitor, "ID", WRN_XML_ATTRIBUTE);
  const char* type = cursor_.hasAttribute("DataType") ? cursor_.attribute("DataType", "")
                     : cursor_.hasAttribute("Type")   ? cursor_.attribute("Type", "")
                                                      : nullptr;
  if (type == nullptr) return parserError_(visitor, "DataType", WRN_XML_ATTRIBUTE);
  if (!cursor_.hasAttribute("Value")) return parserError_(visitor, "Value", WRN_XML_ATTRIBUTE);
  const std::string typeName = type;  // the cursor's texts live only until its next call
  path_.push(cursor_.attribute("ID", ""));
  const std::string name = path_.path().str();
  DataModelValue value(cursor_);
  visitor.visitValue(name.c_str(), typeName.c_str(), value);
  path_.pop();
}

void DataModelParameterReader::traverse(const char* typeName, IRecipeVisitor& visitor) {
  path_.clear();
  if (std::strcmp(cursor_.nodeName(), "Element") != 0) return parserError_(visitor, cursor_.nodeName(), WRN_XML_NODE);
  if (!cursor_.hasAttribute("Name")) return parserError_(visitor, "Name", WRN_XML_ATTRIBUTE);
  if (!cursor_.hasAttribute("Type")) return parserError_(visitor, "Type", WRN_XML_ATTRIBUTE);
  const std::string type = cursor_.attribute("Type", "");
  if (type != (typeName ? typeName : "")) return parserError_(visitor, type.c_str(), WRN_XML_TYPE);
  if (!cursor_.toFirstChild()) return;
  unsigned depth = 0;
  for (;;) {
    const std::string node = cursor_.nodeName();
    if (node == "Group") {
      if (cursor_.hasAttribute("ID")) {
        path_.push(cursor_.attribute("ID", ""));
        if (cursor_.toFirstChild()) {
          ++depth;
          continue;
        }
        path_.pop();  // a Group without children closes at once
      } else {
        parserError_(visitor, "ID", WRN_XML_ATTRIBUTE);
      }
    } else if (node == "Property") {
      readProperty_(visitor);
    } else {
      parserError_(visitor, node.c_str(), WRN_XML_NODE);
    }
    while (!cursor_.toNextSibling()) {
      cursor_.toParent();
      if (depth == 0) return;  // back on the Element
      path_.pop();
      --depth;
    }
  }
}

bool ReaderQuery::locateSection_(llvm::StringRef name) {
  cursor_.toRoot();
  if (!cursor_.toChild("Element")) {
    Log::EventRef e = listener_.event(ERR_XML_NO_ELEMENT);
    if (e) {
      e->attach("Element");
      e.send();
    }
    noElements = true;
    return false;
  }
  do {
    if (std::strcmp(cursor_.nodeName(), "Element") != 0) continue;
    if (!cursor_.hasAttribute("Name")) {
      Log::EventRef e = listener_.event(ERR_XML_NO_NAME);
      if (e) {
        e->attach("Name");
        e->attach("Element");
        e.send();
      }
      continue;
    }
    if (name == cursor_.attribute("Name", "")) return true;
  } while (cursor_.toNextSibling());
  return false;
}

void ReaderQuery::nextParameter(IParameter* parameter) {
  if (parameter == nullptr) return;
  ++offered;
  if (noElements) return;
  if (parameter->name() == nullptr) {
    listener_.event(ERR_XML_NULL_NAME).send();
    return;
  }
  const std::string name = trimmedParameterName(parameter->name()).str();
  if (!locateSection_(name)) return;
  if (name != kHeaderParameterName) ++found;
  DataModelParameterReader reader(cursor_);
  parameter->read(context_, listener_, &reader);
}

void RecipeValidator::error(uint32_t action, int32_t, const char*) {
  if (action != IDataValidator::kConversion) return;
  Log::EventRef e = listener_.event(WRN_XML_CONVERSION);
  if (e) {
    e->attach(listener_.itemName.c_str());
    e.send();
  }
}

}  // namespace KsRecipe
}  // namespace kest
