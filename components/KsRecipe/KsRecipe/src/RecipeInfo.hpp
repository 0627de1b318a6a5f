// The recipe core's view of a recipe-file block (IRecipeInfo): the header a load fills
// and the header a save writes, the file size and pending confirmations, the category
// and write-header flag, and the last loaded recipe's name.
//
// The block's task writes the category, the outbound header and the flag every cycle;
// the core copies them when a save starts or an update is requested, which other tasks
// and threads do (a screen's save, a viewer's notification), so both sides take the
// record's kernel section, as for the last loaded recipe. File size and pending
// confirmations are atomic words written by the core's processes and by confirmations
// from other tasks. As only the block's task writes the category, the outbound header
// and the flag, it compares them without the section and takes it only to change them;
// the last loaded recipe is copied into the block's output from a copy of the block's
// own, taken again under the section when its version has moved, and written into the
// block's output only where the output differs from it (the output then holds what a
// copy in every cycle would leave there). An idle cycle thus takes no section of the
// record and makes no call: the comparisons are inline, the writes out of line.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "llvm/ADT/StringRef.h"
#include "kv/Mutex.hpp"

namespace ksrecipe {

class RecipeInfo final : public kest::KsRecipe::IRecipeInfo {
 public:
  kest::KsRecipe::HeaderInfo& inbound() override { return inbound_; }
  kest::KsRecipe::HeaderInfo outbound() override;
  UDINT getFileSize() override { return fileSize_.load(std::memory_order_relaxed); }
  void setFileSize(UDINT size) override { fileSize_.store(size, std::memory_order_relaxed); }
  DINT getPendingSync() override { return pendingSync_.load(std::memory_order_relaxed); }
  void setPendingSync(DINT pending) override { pendingSync_.store(pending, std::memory_order_relaxed); }
  std::string getCategory() override;
  bool getWriteHeader() override;
  void setLastLoadedRecipe(const char* name) override;
  // At most size - 1 characters and a NUL.
  void getLastLoadedRecipe(char* buffer, UDINT size) override;

  // The block's side (its cyclic task). Null texts are empty.
  void setCategory(const char* text) {
    if (!sameHeldText(category_.c_str(), text)) storeCategory_(text);  // only this task writes it
  }
  // The header a save writes, and the flag on; without a header (null) empty, flag off.
  void setOutbound(const char* name, const char* description, const char* version, UDINT created) {
    if (!writeHeader_ || outbound_.created != created || !sameText(outbound_.name, name) ||
        !sameText(outbound_.description, description) || !sameText(outbound_.version, version))
      storeOutbound_(name, description, version, created);  // only this task writes them
  }
  void clearOutbound() {
    if (writeHeader_ || !outbound_.name.empty() || !outbound_.description.empty() || !outbound_.version.empty() ||
        outbound_.created != 0)
      storeCleared_();
  }
  // The header set last, for the block's task (its only writer: no section).
  const kest::KsRecipe::HeaderInfo& heldOutbound() const { return outbound_; }
  // getLastLoadedRecipe for the block's task.
  void copyLastLoadedRecipe(char* buffer, UDINT size) {
    if (buffer == nullptr || size == 0) return;
    if (lastLoadedVersion_.load(std::memory_order_acquire) != lastLoadedCopied_) takeLastLoaded_();
    const size_t n = lastLoadedCopy_.size() < size - 1 ? lastLoadedCopy_.size() : size - 1;
    const char* copy = lastLoadedCopy_.data();
    for (size_t i = 0; i < n; ++i)
      if (buffer[i] != copy[i]) return writeLastLoaded_(buffer, n);
    if (buffer[n] != '\0') buffer[n] = '\0';
  }

  // Whether a block's input text (null: empty) equals a held text with its NUL: both are
  // read up to the first difference or the held text's end, whichever comes first, four
  // letters a round, each input letter read only after the one before matched.
  static bool sameHeldText(const char* held, const char* text) {
    if (text == nullptr) return held[0] == '\0';
    for (;; held += 4, text += 4) {
      if (held[0] != text[0]) return false;
      if (held[0] == '\0') return true;
      if (held[1] != text[1]) return false;
      if (held[1] == '\0') return true;
      if (held[2] != text[2]) return false;
      if (held[2] == '\0') return true;
      if (held[3] != text[3]) return false;
      if (held[3] == '\0') return true;
    }
  }
  // The same for a held copy given by its length: the input's characters are compared
  // up to the copy's length, then the input's end.
  static bool sameText(llvm::StringRef held, const char* text) {
    if (text == nullptr) return held.empty();
    const char* h = held.data();
    for (size_t i = 0, n = held.size(); i < n; ++i)
      if (text[i] != h[i]) return false;  // also where the input ends first
    return text[held.size()] == '\0';
  }

 private:
  void storeCategory_(const char* text);
  void storeOutbound_(const char* name, const char* description, const char* version, UDINT created);
  void storeCleared_();
  void takeLastLoaded_();
  void writeLastLoaded_(char* buffer, size_t n);

  kest::KsRecipe::HeaderInfo inbound_;
  kest::KsRecipe::HeaderInfo outbound_;
  std::atomic<UDINT> fileSize_{0};
  std::atomic<DINT> pendingSync_{0};
  std::string category_;
  bool writeHeader_ = false;
  KV::Core::Mutex mutex_;
  std::string lastLoaded_;
  std::atomic<uint32_t> lastLoadedVersion_{0};  // moved under the section by each set
  // The block's task's own.
  std::string lastLoadedCopy_;
  uint32_t lastLoadedCopied_ = 0;
};

}  // namespace ksrecipe
