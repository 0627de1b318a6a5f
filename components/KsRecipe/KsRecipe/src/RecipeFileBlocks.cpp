// The exported recipe-file blocks KsRecipeCsv and KsRecipeXml: the framework's block
// runner over the recipe-file adapter of each format.
#include "KsRecipeInternal.hpp"
#include "RecipeFileAdapter.hpp"
#include "kest/ComponentRunner.hpp"
#include "kest/KsRecipe/Csv/CsvRecipeCore.hpp"
#include "kest/KsRecipe/DataModel/DataModelRecipeCore.hpp"

namespace ksrecipe {
namespace {

// Binds each recipe-file format to its exported function. A traits struct supplies the recipe
// core, the block name, the format flag and the web handler; RecipeFileAdapter combines it with
// the block's record type, and the exported function passes its instance to kest::runComponent for
// that adapter.
struct CsvTraits {
  using Core = kest::KsRecipe::CsvRecipeCore;
  static constexpr const char* kName = "ksrecipecsv";
  static constexpr bool kCsv = true;
  static kest::FaceplateHandler handler() { return &webServiceFBKsRecipeCsv; }
};

struct XmlTraits {
  using Core = kest::KsRecipe::DataModelRecipeCore;
  static constexpr const char* kName = "ksrecipexml";
  static constexpr bool kCsv = false;
  static kest::FaceplateHandler handler() { return &webServiceFBKsRecipeXml; }
};

using CsvAdapter = RecipeFileAdapter<KsRecipeCsv_typ, CsvTraits>;
using XmlAdapter = RecipeFileAdapter<KsRecipeXml_typ, XmlTraits>;

}  // namespace
}  // namespace ksrecipe

extern "C" {

// C linkage keeps the symbol name unmangled, and default visibility keeps it exported even in a
// build that hides symbols.
__attribute__((visibility("default"))) void KsRecipeCsv(KsRecipeCsv_typ* inst) {
  kest::runComponent<ksrecipe::CsvAdapter>(inst);
}

__attribute__((visibility("default"))) void KsRecipeXml(KsRecipeXml_typ* inst) {
  kest::runComponent<ksrecipe::XmlAdapter>(inst);
}

}  // extern "C"
