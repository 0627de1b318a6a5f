// Replacing a recipe file and its signature file as a pair, and recovering from a
// replacement cut short. Every look at the device that fails (other than "no such
// file") stops the step with that failure, so no decision rests on a guess.
#include "kest/KsRecipe/RecipeFilePair.hpp"
#include "kest/KsRecipe/RecipeCrypto.hpp"

namespace kest {
namespace KsRecipe {

using Filesystem::Path;

RecipeFilePair::RecipeFilePair(const Filesystem::Device& d, const Path& r)
    : device(d),
      recipe(r),
      signature(signaturePath(r)),
      recipeTemp(r.str() + ".tmp"),
      signatureTemp(signaturePath(r).str() + ".tmp"),
      recipeBackup(r.str() + ".bak"),
      signatureBackup(signaturePath(r).str() + ".bak") {}

void RecipeFilePair::discardTemporaries() {
  if (Filesystem::probe(device, recipeTemp) == 1) Filesystem::remove(device, recipeTemp);
  if (Filesystem::probe(device, signatureTemp) == 1) Filesystem::remove(device, signatureTemp);
}

namespace {

// Moves `from` over `to` (removing `to` first when it exists); nothing when `from` is
// missing.
Status restore(const Filesystem::Device& device, const Path& from, const Path& to) {
  Status s = Filesystem::probe(device, from);
  if (s.failed() || s == 0) return s;
  s = Filesystem::probe(device, to);
  if (s.failed()) return s;
  if (s == 1) {
    s = Filesystem::remove(device, to);
    if (s.failed()) return s;
  }
  return Filesystem::rename(device, from, to);
}

}  // namespace

Status RecipeFilePair::recover() {
  Status backup = Filesystem::probe(device, recipeBackup);
  if (backup.failed()) return backup;
  if (backup == 1) {  // the new pair was never confirmed: the old one goes back
    Status s = restore(device, recipeBackup, recipe);
    if (!s.failed()) s = restore(device, signatureBackup, signature);
    if (!s.failed()) discardTemporaries();
    return s;
  }
  const Status signatureBackupThere = Filesystem::probe(device, signatureBackup);
  if (signatureBackupThere.failed() || signatureBackupThere == 0) return signatureBackupThere.failed() ? signatureBackupThere : Status(0);
  const Status signatureThere = Filesystem::probe(device, signature);
  if (signatureThere.failed()) return signatureThere;
  if (signatureThere == 1) return Filesystem::remove(device, signatureBackup);
  return Filesystem::rename(device, signatureBackup, signature);
}

Status RecipeFilePair::commit(bool signed_, unsigned stepLimit) {
  const Status oldSignature = signed_ ? Filesystem::probe(device, signature) : Status(0);
  const Status oldRecipe = Filesystem::probe(device, recipe);
  if (oldSignature.failed() || oldRecipe.failed()) {
    discardTemporaries();
    return oldSignature.failed() ? oldSignature : oldRecipe;
  }
  unsigned steps = 0;
  Status s = 0;
  auto step = [&](Status status) {
    ++steps;
    s = status;
    return !s.failed() && steps < stepLimit;
  };
  if (oldSignature == 1 && !step(Filesystem::rename(device, signature, signatureBackup))) goto cut;
  if (oldRecipe == 1 && !step(Filesystem::rename(device, recipe, recipeBackup))) goto cut;
  if (signed_ && !step(Filesystem::rename(device, signatureTemp, signature))) goto cut;
  if (!step(Filesystem::rename(device, recipeTemp, recipe))) goto cut;
  if (oldRecipe == 1 && !step(Filesystem::remove(device, recipeBackup))) goto cut;
  // The new pair is confirmed now; a signature backup left behind is dropped by the next
  // recovery.
  if (oldSignature == 1) Filesystem::remove(device, signatureBackup);
  return 0;
cut:
  if (!s.failed()) return 0;  // cut short on purpose: the device stays as it is
  recover();
  discardTemporaries();
  return s;
}

}  // namespace KsRecipe
}  // namespace kest
