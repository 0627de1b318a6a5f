// Fuzzes the CSV recipe load: the first input byte chooses a plain or an encrypted
// file and the separator and decimal mark; the rest is the file's bytes (for an
// encrypted file: the bytes the decryption reads). The rows are loaded as a load does
// (header, then the registered variable "Recipe.par", values staged and written at the
// end). Nothing may crash, hang or leak, and nothing may be written outside the
// registered variable: the guard words around it and the unregistered variable "Other"
// keep their values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "kest/KsRecipe/Csv/CsvRecipeFile.hpp"
#include "kest/KsRecipe/HeaderParameter.hpp"
#include "kest/KsRecipe/ParameterRegistry.hpp"
#include "kest/KsRecipe/RecipeCrypto.hpp"
#include "kest/KsRecipe/StorageProcess.hpp"
#include "kest/storage/MemoryStream.hpp"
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
bool g_booted = false;

void boot() {
  zr_platform_reset();
  zr_pv_type* par = zr_pv_struct("Par", sizeof(Par));
  ZR_PV_MEMBER(par, Par, speed, zr_pv_basic(ZR_IEC_REAL));
  ZR_PV_MEMBER(par, Par, pos, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, 2));
  ZR_PV_MEMBER(par, Par, name, zr_pv_string(7));
  ZR_PV_MEMBER(par, Par, on, zr_pv_basic(ZR_IEC_BOOL));
  zr_pv_type* guarded = zr_pv_struct("Guarded", sizeof(Guarded));
  ZR_PV_MEMBER(guarded, Guarded, par, par);  // the guard words are no members
  zr_pv_declare("Recipe", &g_recipe, guarded);
  zr_pv_declare("Other", &g_other, zr_pv_basic(ZR_IEC_DINT));
  g_booted = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_booted) boot();
  if (size == 0) return 0;
  for (uint32_t& w : g_recipe.before) w = kGuard;
  for (uint32_t& w : g_recipe.after) w = kGuard;
  g_other = 41;
  const uint8_t mode = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  kest::Storage::InStreamMemory memory(bytes.data(), bytes.size());
  kest::Storage::IInStream* in = &memory;
  RecipeDecryption decryption;
  if (mode & 1) {
    decryption.setPassPhrase("s3cret");
    in = decryption.addDecryption(memory);
  }
  VoidStatusListener quiet;
  ValidationLogger logger(quiet, "f.csv");
  CsvReaderOptions options;
  options.columnSeparator = (mode & 2) ? ',' : ';';
  options.decimalMark = (mode & 4) ? '.' : ',';
  options.listener = &logger;
  CsvReader reader(*in, options);
  CsvTable table;
  table.load(reader);

  StagedValueStore staged;
  StorageContext context("f.csv", "", false);
  context.store = &staged;
  CsvReadQuery query(context, quiet, table, 0);
  HeaderInfo header;
  HeaderParameter headerParameter(header);
  query.nextParameter(&headerParameter);
  PvNamedParameter parameter(" Recipe.par ", "");
  query.nextParameter(&parameter);
  staged.apply();

  for (uint32_t w : g_recipe.before)
    if (w != kGuard) std::abort();
  for (uint32_t w : g_recipe.after)
    if (w != kGuard) std::abort();
  if (g_other != 41) std::abort();
  if (std::memchr(g_recipe.par.name, 0, sizeof g_recipe.par.name) == nullptr) std::abort();
  return 0;
}
