// The recipe header as the pseudo-parameter "KsRecipe.Header" of type "HeaderData",
// through which every recipe format writes and reads it: four properties Name,
// Description, Version (STRING) and Created (UDINT). It never counts as a written or
// read parameter.
#pragma once
#include "kest/KsRecipe/HeaderInfo.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"

namespace kest {
namespace KsRecipe {

constexpr const char* kHeaderParameterName = "KsRecipe.Header";
constexpr const char* kHeaderTypeName = "HeaderData";

class HeaderParameter : public IParameter {
 public:
  explicit HeaderParameter(HeaderInfo& header) : header_(header) {}
  const char* name() override { return kHeaderParameterName; }
  // Nothing when the context's write-header flag is FALSE; always FALSE.
  bool write(StorageContext& context, StatusListener& listener, IParameterWriter* writer) override;
  // Traverses the reader's header values into the header, counts the read; always FALSE.
  bool read(StorageContext& context, StatusListener& listener, IParameterReader* reader) override;

 private:
  HeaderInfo& header_;
};

// Fills the header from the values of a load; a value of another type than its
// property's is reported (0x809008B7) and skipped, a malformed row reported (0x809008B8).
class HeaderParameterVisitor : public IRecipeVisitor {
 public:
  HeaderParameterVisitor(StorageContext& context, StatusListener& listener, HeaderInfo& header)
      : context_(context), listener_(listener), header_(header) {}
  void visitValue(const char* path, const char* typeName, IParameterValue& value) override;
  void visitFailed(const char* text, long status) override;

 private:
  StorageContext& context_;
  StatusListener& listener_;
  HeaderInfo& header_;
};

}  // namespace KsRecipe
}  // namespace kest
