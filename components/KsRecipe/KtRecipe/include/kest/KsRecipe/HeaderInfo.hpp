// The recipe header: name, description, version and creation time that a save writes
// and a load or a preview fills (it travels as the parameter "KsRecipe.Header"). A
// plain record owned by whoever holds it; previewCount counts header reads and
// preview runs, so the block's task can see that a preview has run.
#pragma once
#include "llvm/ADT/SmallString.h"
#include "zr/types.h"

namespace kest {
namespace KsRecipe {

struct HeaderInfo {
  llvm::SmallString<255> name;
  llvm::SmallString<255> description;
  llvm::SmallString<32> version;
  UDINT created = 0;       // DATE_AND_TIME seconds
  UDINT previewCount = 0;  // never reset

  void setRecipeName(const char* text) { name = text ? text : ""; }
  void setDescription(const char* text) { description = text ? text : ""; }
  void setVersion(const char* text) { version = text ? text : ""; }
  void setCreatedDateTime(UDINT seconds) { created = seconds; }
  // Texts empty and created 0; previewCount is kept.
  void reset() {
    name.clear();
    description.clear();
    version.clear();
    created = 0;
  }
};

}  // namespace KsRecipe
}  // namespace kest
