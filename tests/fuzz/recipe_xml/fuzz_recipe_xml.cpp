// Fuzzes the XML recipe load: the first input byte chooses a plain or an encrypted
// file; the rest is the file's bytes (for an encrypted file: the bytes the decryption
// reads). The document is loaded as a load does (header, then the registered variable
// "Recipe.par", values staged and written at the end). Nothing may crash, hang or
// leak, and nothing may be written outside the registered variable: the guard words
// around it and the unregistered variable "Other" keep their values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "com_access.hpp"
#include "kest/KsRecipe/DataModel/DataModelFormat.hpp"
#include "kest/KsRecipe/HeaderParameter.hpp"
#include "kest/KsRecipe/ParameterRegistry.hpp"
#include "kest/KsRecipe/RecipeFileJobs.hpp"
#include "kest/KsRecipe/StorageProcess.hpp"
#include "recipe_guard.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsRecipe;  // NOLINT

zrtest::RecipeGuard g_recipe;
int32_t g_other = 41;
kest::IDataService* g_xml = nullptr;

void boot() {
  zr_platform_reset();
  g_recipe.declare(&g_other);
  g_xml = zrtest::findAs<kest::IDataService>("kest.Com.XML").get();
  if (g_xml == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_xml == nullptr) boot();
  if (size == 0) return 0;
  g_recipe.arm(&g_other);
  RecipeConfiguration config;
  config.encryption = (data[0] & 1) != 0;
  config.passPhrase = "s3cret";
  std::string text = plainText(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), config);
  while (!text.empty() && text.back() == '\0') text.pop_back();

  Tavik::Pointer<kest::IData> document;
  g_xml->create(document, nullptr);
  if (!document) return 0;
  if (document->loadText(text.data(), static_cast<unsigned long>(text.size())) >= 0) {
    // The faults are logged as a load logs them (bounded), and the queue is emptied
    // after each input: a fault that kept memory would show as growth over the run.
    LoggingStatusListener logging("KsRecipe");
    ReportBound bound(logging, "f.xml");
    RecipeValidator validator(logging);
    StagedValueStore staged;
    StorageContext context("f.xml", "", false);
    context.store = &staged;
    ReaderQuery query(context, logging, document->cursor(&validator));
    HeaderInfo header;
    HeaderParameter headerParameter(header);
    query.nextParameter(&headerParameter);
    PvNamedParameter parameter(" Recipe.par ", "");
    query.nextParameter(&parameter);
    staged.apply();
  }
  if (!g_recipe.intact(&g_other)) std::abort();
  zr_com_pump_all(50);
  zr_diag_clear();
  return 0;
}
