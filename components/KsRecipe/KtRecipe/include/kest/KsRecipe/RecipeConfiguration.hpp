// The recipe configuration that the recipe cores and their storage processes read from
// the section of their format ("kest.Recipe.Csv", "kest.Recipe.Xml"): automatic save,
// encryption, auditing, automatic file extension and signature. A key that cannot be
// read keeps its default; autoExtension and startImmediately are TRUE until a read
// section says otherwise (also when the section cannot be opened at all).
#pragma once
#include <cstdint>
#include <string>
#include "kest/platform/IConfig.hpp"
#include "kest/Status.hpp"
#include "llvm/ADT/SmallString.h"
#include "zr/types.h"

namespace kest {
namespace KsRecipe {

constexpr const char* DEFAULT_PASS_PHRASE = "";

struct RecipeConfiguration {
  enum AutoSaveType : int32_t { Standard = 0, Time = 1 };

  // Reads the keys relative to the section the reader has open; always 0.
  Status readFrom(IConfigReader& reader);

  AutoSaveType autoSaveType = Standard;
  UDINT autoSaveInterval = 0;  // seconds; 3600 when read without a value
  bool startImmediately = true;
  bool encryption = false;
  std::string passPhrase = DEFAULT_PASS_PHRASE;
  bool auditing = false;
  bool autoExtension = true;
  bool signature = false;
  llvm::SmallString<32> signaturePassPhrase;
};

}  // namespace KsRecipe
}  // namespace kest
