// The last loaded recipe of a recipe-file block, under the record's kernel section.
#include "RecipeInfo.hpp"
#include <cstring>

namespace ksrecipe {

void RecipeInfo::setLastLoadedRecipe(const char* name) {
  KV::Core::MutexLock lock(mutex_);
  lastLoaded_.assign(name != nullptr ? name : "");
}

void RecipeInfo::getLastLoadedRecipe(char* buffer, UDINT size) {
  if (buffer == nullptr || size == 0) return;
  KV::Core::MutexLock lock(mutex_);
  const size_t n = lastLoaded_.size() < size - 1 ? lastLoaded_.size() : size - 1;
  std::memcpy(buffer, lastLoaded_.data(), n);
  buffer[n] = '\0';
}

}  // namespace ksrecipe
