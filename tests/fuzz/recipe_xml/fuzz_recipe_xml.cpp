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
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsRecipe;  // NOLINT

struct Par {
  float speed;
  int32_t pos[3];
  char name[8];
  uint8_t on;
};
struct Guarded {
  uint32_t before[4];
  Par par;
  uint32_t after[4];
};
constexpr uint32_t kGuard = 0xA5A5A5A5u;
Guarded g_recipe;
int32_t g_other = 41;
kest::IDataService* g_xml = nullptr;

void boot() {
  zr_platform_reset();
  zr_pv_type* par = zr_pv_struct("Par", sizeof(Par));
  ZR_PV_MEMBER(par, Par, speed, zr_pv_basic(ZR_IEC_REAL));
  ZR_PV_MEMBER(par, Par, pos, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, 2));
  ZR_PV_MEMBER(par, Par, name, zr_pv_string(7));
  ZR_PV_MEMBER(par, Par, on, zr_pv_basic(ZR_IEC_BOOL));
  zr_pv_type* guarded = zr_pv_struct("Guarded", sizeof(Guarded));
  ZR_PV_MEMBER(guarded, Guarded, par, par);
  zr_pv_declare("Recipe", &g_recipe, guarded);
  zr_pv_declare("Other", &g_other, zr_pv_basic(ZR_IEC_DINT));
  g_xml = zrtest::findAs<kest::IDataService>("kest.Com.XML").get();
  if (g_xml == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_xml == nullptr) boot();
  if (size == 0) return 0;
  for (uint32_t& w : g_recipe.before) w = kGuard;
  for (uint32_t& w : g_recipe.after) w = kGuard;
  g_other = 41;
  RecipeConfiguration config;
  config.encryption = (data[0] & 1) != 0;
  config.passPhrase = "s3cret";
  std::string text = plainText(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), config);
  while (!text.empty() && text.back() == '\0') text.pop_back();

  Tavik::Pointer<kest::IData> document;
  g_xml->create(document, nullptr);
  if (!document) return 0;
  if (document->loadText(text.data(), static_cast<unsigned long>(text.size())) >= 0) {
    VoidStatusListener quiet;
    RecipeValidator validator(quiet);
    StagedValueStore staged;
    StorageContext context("f.xml", "", false);
    context.store = &staged;
    ReaderQuery query(context, quiet, document->cursor(&validator));
    HeaderInfo header;
    HeaderParameter headerParameter(header);
    query.nextParameter(&headerParameter);
    PvNamedParameter parameter(" Recipe.par ", "");
    query.nextParameter(&parameter);
    staged.apply();
  }
  for (uint32_t w : g_recipe.before)
    if (w != kGuard) std::abort();
  for (uint32_t w : g_recipe.after)
    if (w != kGuard) std::abort();
  if (g_other != 41) std::abort();
  if (std::memchr(g_recipe.par.name, 0, sizeof g_recipe.par.name) == nullptr) std::abort();
  return 0;
}
