// The recipe core "kest.Recipe.Core" behind a recipe block: it accepts saves, loads and
// header previews, runs at most one load and one save at a time through the storage
// processes of its format, saves automatically at a configured interval, and reports
// audit events at the event service with the logged-in user of "Login" as operator.
//
// The block's adapter creates the core, registers it in the block's registry and calls
// `cyclic` every cycle (the processes' cyclic steps, the automatic save). One kernel
// section guards the device name, the processes, the automatic save and the core's own
// record; confirmations of a save take it too. A word set under the section whenever a
// process starts or the automatic save is switched on, and cleared by `cyclic` once
// nothing is left to see to, lets an idle cycle pass without the section.
//
// File names are names inside the device: one holding "..", '/', '\', ':' or a control
// character is refused (0xC0928004, logged) before any file call.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include "kest/KsRecipe/AsyncResultImpl.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "kest/KsRecipe/StorageProcess.hpp"
#include "kest/Service.hpp"
#include "kest/platform/IEventService.hpp"
#include "kv/Mutex.hpp"

namespace kest {
namespace KsRecipe {

// TRUE for a name that stays inside its device's folder and is not one of a save's own
// files: a name ending in ".tmp", ".bak" (the temporaries and backups of a save) or
// ".ksrecipesgn" (a signature), in any case, is no recipe's name.
bool isSafeRecipeFileName(const char* name);

class RecipeCore : public ServiceBase<IRecipeCore>, public IServiceCallback {
 public:
  static constexpr const char* SERVICE_NAME_CORE = "kest.Recipe.Core";

  RecipeCore(IRegistry* registry, IRegistry* parentRegistry, IRecipeInfo& info, const char* device);
  ~RecipeCore() override;

  // IRecipeCore
  std::string fileDevice() override;
  std::string extension() override { return fileExtension(); }
  bool normalizeFileName(Filesystem::Path& path) override;
  IRecipeInfo* info() override { return &info_; }
  Status writeAsync(IAsyncResult* result, const char* fileName) override;
  Status readAsync(IAsyncResult* result, const char* fileName, ReadScope::Enum scope) override;
  Status previewAsync(IAsyncResult* result, const char* fileName, HeaderInfo& header) override;
  Status requestUpdate() override;
  void confirmSave() override;
  void notifyStartLoad(llvm::StringRef file, llvm::StringRef device) override;
  void notifyEndLoad(llvm::StringRef file, llvm::StringRef device) override;
  void notifySave(llvm::StringRef file, llvm::StringRef device) override;
  void notifyRename(llvm::StringRef oldName, llvm::StringRef newName, llvm::StringRef device) override;
  void notifyDelete(llvm::StringRef file, llvm::StringRef device) override;

  // The format's part.
  virtual WriteProcessBase* createWrite(IAsyncResult* result, const char* fileName) = 0;
  virtual ReadProcessBase* createRead(IAsyncResult* result, const char* fileName, ReadScope::Enum scope) = 0;
  virtual PreviewProcessBase* createPreview(IAsyncResult* result, const char* fileName, HeaderInfo& header) = 0;
  virtual std::string fileExtension() = 0;
  virtual std::string getConfigSection() = 0;
  virtual void saveFailedAlarm() = 0;
  virtual void loadFailedAlarm() = 0;
  void onService(KV::IAbstractService* service) override;

  void onRegistration(const Tavik::Pointer<IRegistry>& registry) override;
  void onUnregistration(const Tavik::Pointer<IRegistry>& registry) override;

  void cyclic(const char* fileName) {
    if (cyclicWork_.load(std::memory_order_acquire)) cyclicLocked_(fileName);  // else nothing started since
  }
  void setFileDevice(const char* device);
  void startAutosave(UDINT interval, bool startImmediately);
  void stopAutosave();
  void enableAuditing() { auditing_ = true; }

  IRegistry* blockRegistry() const { return registry_; }
  IRegistry* parentRegistry() const { return parentRegistry_; }
  bool busy();

 protected:
  Status checkRequest_(IAsyncResult* result, const char* fileName);
  Status checkIdle_(IAsyncResult* result);
  void cyclicLocked_(const char* fileName);  // takes the section
  void cyclicStep_(const char* fileName);  // under the section
  void autoSave_(const char* fileName);
  void audit_(int32_t kind, llvm::StringRef a, llvm::StringRef b, llvm::StringRef device);
  void notifyViewers_(bool deviceChanged);

  IRegistry* registry_;
  IRegistry* parentRegistry_;
  IRecipeInfo& info_;
  std::string device_;
  std::unique_ptr<ReadProcessBase> readProcess_;
  std::unique_ptr<WriteProcessBase> writeProcess_;
  KV::Core::Mutex mutex_;
  WeakServiceRef<IEventService> eventService_;
  bool auditing_ = false;
  bool autoSaveEnabled_ = false;
  UDINT autoSaveInterval_ = 0;
  bool startImmediately_ = false;
  UDINT lastAutoSave_ = 0;
  Internal::AsyncResultImpl ownResult_;
  IRegistry* registeredIn_ = nullptr;
  // A process, the own record's end or the automatic save for `cyclic` to see to
  // (written under the section).
  std::atomic<bool> cyclicWork_{false};
};

}  // namespace KsRecipe
}  // namespace kest
