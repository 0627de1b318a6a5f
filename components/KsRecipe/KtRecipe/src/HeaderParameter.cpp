// The header pseudo-parameter and the visitor that fills the header on a load.
#include "kest/KsRecipe/HeaderParameter.hpp"
#include <cstring>
#include "kest/KsRecipe/RecipeStatus.hpp"

namespace kest {
namespace KsRecipe {

// Returns false on each path, even after the header was written, whereas PvNamedParameter::write
// returns true once it has walked its variable. "Created" goes out as a number, the other three as
// strings.
bool HeaderParameter::write(StorageContext& context, StatusListener&, IParameterWriter* writer) {
  if (!context.writeHeader || writer == nullptr) return false;
  writer->beginParameter(kHeaderParameterName, kHeaderTypeName);
  writer->addNamedString("Name", "STRING", header_.name.c_str());
  writer->addNamedString("Description", "STRING", header_.description.c_str());
  writer->addNamedString("Version", "STRING", header_.version.c_str());
  writer->addNamedUInt32("Created", "UDINT", header_.created);
  writer->endParameter();
  return false;
}

// Counts up previewCount on each call, also without a reader or when the file holds no header, so
// the count shows that a read took place and not that it found something.
bool HeaderParameter::read(StorageContext& context, StatusListener& listener, IParameterReader* reader) {
  if (reader != nullptr) {
    HeaderParameterVisitor visitor(context, listener, header_);
    reader->traverse(kHeaderTypeName, visitor);
  }
  header_.previewCount++;
  return false;
}

void HeaderParameterVisitor::visitValue(const char* path, const char* typeName, IParameterValue& value) {
  struct Property { const char* name; const char* type; };
  // The index into this table selects the setter below: 0 to 2 are the strings, 3 is the number.
  // Reordering the rows or adding one means changing the loop bound and those tests too.
  static const Property kProperties[] = {
      {"Name", "STRING"}, {"Description", "STRING"}, {"Version", "STRING"}, {"Created", "UDINT"}};
  const llvm::StringRef p(path ? path : "");
  for (unsigned i = 0; i < 4; ++i) {
    if (p != kProperties[i].name) continue;
    const char* found = typeName ? typeName : "";
    // A wrong type leaves the header property as it was. For example, "Created" stored as STRING
    // logs Created, UDINT, STRING and returns before the value is read.
    if (std::strcmp(found, kProperties[i].type) != 0) {
      Log::EventRef e = listener_.event(RecipeCode::WRN_HEADER_TYPE);
      if (e) {
        e->attach(kProperties[i].name);
        e->attach(kProperties[i].type);
        e->attach(found);
        e.send();
      }
      return;
    }
    if (i == 3) {
      unsigned long created = 0;
      if (!value.valueAsUInt32(&created).failed()) header_.created = static_cast<UDINT>(created);
      return;
    }
    const char* text = nullptr;
    if (value.valueAsString(&text).failed()) return;
    if (i == 0) header_.setRecipeName(text);
    else if (i == 1) header_.setDescription(text);
    else header_.setVersion(text);
    return;
  }
}

// Only logs the row that could not be read. Null text is attached as an empty string, and the
// header keeps the values it has.
void HeaderParameterVisitor::visitFailed(const char* text, long status) {
  Log::EventRef e = listener_.event(status, RecipeCode::WRN_HEADER_ROW);
  if (e) {
    e->attach(text ? text : "");
    e->attach(context_.fileName);
    e.send();
  }
}

}  // namespace KsRecipe
}  // namespace kest
