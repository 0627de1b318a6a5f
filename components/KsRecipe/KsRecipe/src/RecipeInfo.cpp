// The parts of a recipe-file block's record that other tasks read, under the record's
// kernel section: the category, the outbound header and its flag, the last loaded recipe.
#include "RecipeInfo.hpp"
#include <cstring>

namespace ksrecipe {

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

void RecipeInfo::setCategory(const char* text) {
  const char* t = text != nullptr ? text : "";
  if (category_ == t) return;  // only this task writes it
  KV::Core::MutexLock lock(mutex_);
  category_.assign(t);
}

void RecipeInfo::setOutbound(const char* name, const char* description, const char* version, UDINT created) {
  const auto same = [](llvm::StringRef held, const char* text) { return held == llvm::StringRef(text != nullptr ? text : ""); };
  if (writeHeader_ && same(outbound_.name, name) && same(outbound_.description, description) &&
      same(outbound_.version, version) && outbound_.created == created)
    return;  // only this task writes them
  KV::Core::MutexLock lock(mutex_);
  outbound_.setRecipeName(name);
  outbound_.setDescription(description);
  outbound_.setVersion(version);
  outbound_.setCreatedDateTime(created);
  writeHeader_ = true;
}

void RecipeInfo::clearOutbound() {
  if (!writeHeader_ && outbound_.name.empty() && outbound_.description.empty() && outbound_.version.empty() &&
      outbound_.created == 0)
    return;  // only this task writes them
  KV::Core::MutexLock lock(mutex_);
  outbound_.reset();
  writeHeader_ = false;
}

void RecipeInfo::setLastLoadedRecipe(const char* name) {
  KV::Core::MutexLock lock(mutex_);
  lastLoaded_.assign(name != nullptr ? name : "");
  lastLoadedVersion_.fetch_add(1, std::memory_order_release);
}

void RecipeInfo::getLastLoadedRecipe(char* buffer, UDINT size) {
  if (buffer == nullptr || size == 0) return;
  KV::Core::MutexLock lock(mutex_);
  const size_t n = lastLoaded_.size() < size - 1 ? lastLoaded_.size() : size - 1;
  std::memcpy(buffer, lastLoaded_.data(), n);
  buffer[n] = '\0';
}

void RecipeInfo::copyLastLoadedRecipe(char* buffer, UDINT size) {
  if (buffer == nullptr || size == 0) return;
  if (lastLoadedVersion_.load(std::memory_order_acquire) != lastLoadedCopied_) {
    KV::Core::MutexLock lock(mutex_);
    lastLoadedCopy_ = lastLoaded_;
    lastLoadedCopied_ = lastLoadedVersion_.load(std::memory_order_relaxed);
  }
  const size_t n = lastLoadedCopy_.size() < size - 1 ? lastLoadedCopy_.size() : size - 1;
  std::memcpy(buffer, lastLoadedCopy_.data(), n);
  buffer[n] = '\0';
}

}  // namespace ksrecipe
