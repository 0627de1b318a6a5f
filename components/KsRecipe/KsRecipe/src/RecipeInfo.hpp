// The recipe core's view of a recipe-file block (IRecipeInfo): the header a load fills
// and the header a save writes, the file size and pending confirmations, the category
// and write-header flag, and the last loaded recipe's name.
//
// The block's task writes the category, the outbound header and the flag every cycle;
// the core copies them when a save or load starts, in that same task, so they need no
// lock. File size and pending confirmations are plain words written by the core's
// processes and by confirmations from other tasks; the last loaded recipe is guarded
// by the record's kernel section on both sides.
#pragma once
#include <atomic>
#include <string>
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "kv/Mutex.hpp"

namespace ksrecipe {

class RecipeInfo final : public kest::KsRecipe::IRecipeInfo {
 public:
  kest::KsRecipe::HeaderInfo& inbound() override { return inbound_; }
  kest::KsRecipe::HeaderInfo& outbound() override { return outbound_; }
  UDINT getFileSize() override { return fileSize_.load(std::memory_order_relaxed); }
  void setFileSize(UDINT size) override { fileSize_.store(size, std::memory_order_relaxed); }
  DINT getPendingSync() override { return pendingSync_.load(std::memory_order_relaxed); }
  void setPendingSync(DINT pending) override { pendingSync_.store(pending, std::memory_order_relaxed); }
  std::string getCategory() override { return category_; }
  bool getWriteHeader() override { return writeHeader_; }
  void setLastLoadedRecipe(const char* name) override;
  // At most size - 1 characters and a NUL.
  void getLastLoadedRecipe(char* buffer, UDINT size) override;

  // The block's side (its cyclic task).
  void setCategory(const char* text) { category_.assign(text != nullptr ? text : ""); }
  void setWriteHeader(bool on) { writeHeader_ = on; }

 private:
  kest::KsRecipe::HeaderInfo inbound_;
  kest::KsRecipe::HeaderInfo outbound_;
  std::atomic<UDINT> fileSize_{0};
  std::atomic<DINT> pendingSync_{0};
  std::string category_;
  bool writeHeader_ = false;
  KV::Core::Mutex mutex_;
  std::string lastLoaded_;
};

}  // namespace ksrecipe
