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
// own, taken again under the section when its version has moved. An idle cycle thus
// takes no section of the record.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include "kest/KsRecipe/RecipeInterfaces.hpp"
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
  void setCategory(const char* text);
  // The header a save writes, and the flag on; without a header (null) empty, flag off.
  void setOutbound(const char* name, const char* description, const char* version, UDINT created);
  void clearOutbound();
  // getLastLoadedRecipe for the block's task.
  void copyLastLoadedRecipe(char* buffer, UDINT size);

 private:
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
