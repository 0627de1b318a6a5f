// A recipe file and its signature file on one device, replaced so that at every
// instant a complete pair lies under one set of names.
//
// A save writes "<recipe>.tmp" and "<recipe>.ksrecipesgn.tmp" first (closed before
// anything else happens); `commit` then moves the old pair aside ("<name>.bak"), the
// new one into place and only then deletes the backups. A failed rename rolls back.
// `recover` undoes a save that was cut short (a power loss, a reset) and is run before
// every load and save: while a backup of the recipe exists the new pair was not
// confirmed, so the backups are put back; a lone signature backup is put back when its
// file is missing and dropped otherwise.
//
// Every call is a file call of the background context; statuses are the file
// library's (0xC0000000 + its number).
#pragma once
#include "kest/KsRecipe/Filesystem.hpp"
#include "kest/Status.hpp"

namespace kest {
namespace KsRecipe {

class RecipeFilePair {
 public:
  RecipeFilePair(const Filesystem::Device& device, const Filesystem::Path& recipe);

  Status recover();
  // Moves the temporaries into place (the signature's only when `signed_`). Negative:
  // the old pair is back (as far as the device lets it) and the temporaries are gone.
  // `stepLimit` cuts the commit after that many renames and deletions, as a power loss
  // would (tests).
  Status commit(bool signed_, unsigned stepLimit = ~0u);
  void discardTemporaries();

  Filesystem::Device device;
  Filesystem::Path recipe, signature, recipeTemp, signatureTemp, recipeBackup, signatureBackup;
};

}  // namespace KsRecipe
}  // namespace kest
