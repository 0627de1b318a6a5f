// Reading the recipe configuration from the open section of a recipe format. Every
// group is left after it was entered, also when entering failed.
#include "kest/KsRecipe/RecipeConfiguration.hpp"

namespace kest {
namespace KsRecipe {

Status RecipeConfiguration::readFrom(IConfigReader& reader) {
  if (reader.enterGroup("AutoSave") >= 0) {
    const int32_t type = reader.property("Type").getInt32(0);
    autoSaveType = type == Time ? Time : Standard;
    if (type == Time) {
      autoSaveInterval = reader.property("Interval").getUint32(3600);
      startImmediately = reader.property("StartImmediately").getBool(true);
    }
  } else {
    autoSaveType = Standard;
  }
  reader.leaveGroup();

  encryption = reader.property("Encryption").getBool(false);
  passPhrase = reader.property("PassPhrase").getText(DEFAULT_PASS_PHRASE);

  const int32_t audit = reader.enterGroup("Auditing") >= 0 ? reader.property("Type").getInt32(0) : 0;
  reader.leaveGroup();
  if (audit == 0 || audit == 1) auditing = audit == 1;

  autoExtension = reader.property("AutoExtension").getBool(true);

  if (reader.enterGroup("Signature") >= 0) {
    const int32_t type = reader.property("Type").getInt32(0);
    if (type == 0) {
      signature = false;
    } else if (type == 1) {
      signature = true;
      signaturePassPhrase = reader.property("PassPhrase").getText(DEFAULT_PASS_PHRASE);
    }
  } else {
    signature = false;
  }
  reader.leaveGroup();
  return 0;
}

}  // namespace KsRecipe
}  // namespace kest
