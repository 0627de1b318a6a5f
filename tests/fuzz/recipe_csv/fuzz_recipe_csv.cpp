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
#include "recipe_guard.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsRecipe;  // NOLINT

zrtest::RecipeGuard g_recipe;
int32_t g_other = 41;
bool g_booted = false;

void boot() {
  zr_platform_reset();
  g_recipe.declare(&g_other);
  g_booted = true;
}

// One load of the input's rows; its faults are logged as a load logs them (bounded).
void loadOnce(uint8_t mode, const std::string& bytes) {
  kest::Storage::InStreamMemory memory(bytes.data(), bytes.size());
  kest::Storage::IInStream* in = &memory;
  RecipeDecryption decryption;
  if (mode & 1) {
    decryption.setPassPhrase("s3cret");
    in = decryption.addDecryption(memory);
  }
  LoggingStatusListener logging("KsRecipe");
  ReportBound bound(logging, "f.csv");
  ValidationLogger logger(logging, "f.csv");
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
  CsvReadQuery query(context, logging, table, 0);
  HeaderInfo header;
  HeaderParameter headerParameter(header);
  query.nextParameter(&headerParameter);
  PvNamedParameter parameter(" Recipe.par ", "");
  query.nextParameter(&parameter);
  staged.apply();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_booted) boot();
  if (size == 0) return 0;
  g_recipe.arm(&g_other);
  loadOnce(data[0], std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (!g_recipe.intact(&g_other)) std::abort();
  // The queue is emptied after each input: memory kept by a fault shows as growth.
  zr_com_pump_all(50);
  zr_diag_clear();
  return 0;
}
