// The parts of a recipe-file block's record that other tasks read, under the record's
// kernel section: the category, the outbound header and its flag, the last loaded recipe.
#include "RecipeInfo.hpp"
#include <cstring>

namespace ksrecipe {

// Holds the locked half of the record: readers get copies made under mutex_, and a writer changes
// all fields of one update within one lock, so a header is not seen half replaced. A loaded
// recipe's name passes from lastLoaded_ through the block's own copy into its output.
kest::KsRecipe::HeaderInfo RecipeInfo::outbound() {
  KV::Core::MutexLock lock(mutex_);
  return outbound_;
}

std::string RecipeInfo::getCategory() {
  KV::Core::MutexLock lock(mutex_);
  return category_;
}

bool RecipeInfo::getWriteHeader() {
  KV::Core::MutexLock lock(mutex_);
  return writeHeader_;
}

void RecipeInfo::storeCategory_(const char* text) {
  KV::Core::MutexLock lock(mutex_);
  category_.assign(text != nullptr ? text : "");
}

void RecipeInfo::storeOutbound_(const char* name, const char* description, const char* version, UDINT created) {
  KV::Core::MutexLock lock(mutex_);
  outbound_.setRecipeName(name);
  outbound_.setDescription(description);
  outbound_.setVersion(version);
  outbound_.setCreatedDateTime(created);
  writeHeader_ = true;
}

void RecipeInfo::storeCleared_() {
  KV::Core::MutexLock lock(mutex_);
  outbound_.reset();
  writeHeader_ = false;
}

void RecipeInfo::setLastLoadedRecipe(const char* name) {
  KV::Core::MutexLock lock(mutex_);
  lastLoaded_.assign(name != nullptr ? name : "");
  // The release pairs with the acquire load in copyLastLoadedRecipe(), which takes a new copy when
  // the number differs.
  lastLoadedVersion_.fetch_add(1, std::memory_order_release);
}

void RecipeInfo::getLastLoadedRecipe(char* buffer, UDINT size) {
  if (buffer == nullptr || size == 0) return;
  KV::Core::MutexLock lock(mutex_);
  // With size 5 and an 8-letter name, n is 4 and the NUL goes to buffer[4].
  const size_t n = lastLoaded_.size() < size - 1 ? lastLoaded_.size() : size - 1;
  std::memcpy(buffer, lastLoaded_.data(), n);
  buffer[n] = '\0';
}

void RecipeInfo::takeLastLoaded_() {
  KV::Core::MutexLock lock(mutex_);
  lastLoadedCopy_ = lastLoaded_;
  // Relaxed is enough here: the version moves only under this mutex, so it matches the text just
  // copied.
  lastLoadedCopied_ = lastLoadedVersion_.load(std::memory_order_relaxed);
}

void RecipeInfo::writeLastLoaded_(char* buffer, size_t n) {
  std::memcpy(buffer, lastLoadedCopy_.data(), n);
  buffer[n] = '\0';
}

}  // namespace ksrecipe
