// The parts of a recipe-file block's record that other tasks read, under the record's
// kernel section: the category, the outbound header and its flag, the last loaded recipe.
#include "RecipeInfo.hpp"
#include <cstring>
#include "llvm/ADT/StringRef.h"

namespace ksrecipe {

namespace {
// Whether a block's input text (null: empty) equals the held copy, without measuring
// the input first: its characters are compared up to the copy's length, then its end.
bool sameText(llvm::StringRef held, const char* text) {
  if (text == nullptr) return held.empty();
  const char* h = held.data();
  for (size_t i = 0, n = held.size(); i < n; ++i)
    if (text[i] != h[i]) return false;  // also where the input ends first
  return text[held.size()] == '\0';
}
}  // namespace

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
  if (sameText(category_, text)) return;  // only this task writes it
  KV::Core::MutexLock lock(mutex_);
  category_.assign(text != nullptr ? text : "");
}

void RecipeInfo::setOutbound(const char* name, const char* description, const char* version, UDINT created) {
  if (writeHeader_ && outbound_.created == created && sameText(outbound_.name, name) &&
      sameText(outbound_.description, description) && sameText(outbound_.version, version))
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
