// The recipe viewer "kest.Recipe.Viewer": the service through which the recipe screen
// works on recipe files. It lists the recipe block's file device through the file
// service "kest.FileMan.Core" and runs load, save, create, preview, delete, rename and
// the existence check through the recipe core of the same registry tree; it learns of
// both from its registry's listener reports. Every operation reports through the
// completion record it was started with, which the caller polls; `cyclic` advances the
// running ones. The viewer hands listings and device changes to its listener (the
// screen's adapter). The PreviewQueue at the end requests header previews one at a time.
#pragma once
#include <string>
#include <vector>
#include "kest/KsRecipe/AsyncOperation.hpp"
#include "kest/KsRecipe/AsyncResultImpl.hpp"
#include "kest/KsRecipe/Filesystem.hpp"
#include "kest/KsRecipe/HeaderInfo.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "kest/Service.hpp"
#include "kest/platform/IFileCoreService.hpp"

namespace kest {
namespace KsRecipe {

class RecipeViewer;

// The listing of the core's device through the file service, into `items()`.
class FileListingOperation final : public AsyncOperation {
 public:
  explicit FileListingOperation(IRecipeListener& listener) : listener_(listener) {}
  ~FileListingOperation() override { freeItems(); }
  void onStart(IAsyncResult* result) override;
  const std::vector<IStorageItem*>& items() const { return items_; }
  void freeItems();
  WeakServiceRef<IFileCoreService>& fileService() { return fileService_; }
  WeakServiceRef<IRecipeCore>& core() { return core_; }

 private:
  IRecipeListener& listener_;
  WeakServiceRef<IFileCoreService> fileService_;
  WeakServiceRef<IRecipeCore> core_;
  std::vector<IStorageItem*> items_;
  std::string device_;
  std::string filter_;
  FileListRequest request_{};
};

// Runs the listing and hands a finished one to the listener.
class RefreshOperation final : public RelayAsyncOperation {
 public:
  RefreshOperation(FileListingOperation& listing, IRecipeListener& listener)
      : RelayAsyncOperation(&listing), listing_(listing), listener_(listener) {}
  void onCompleted() override;
  void onFailure(Status status) override;

 private:
  FileListingOperation& listing_;
  IRecipeListener& listener_;
};

// An operation that runs a viewer member with the record and a stored file name.
class DelegateAsyncOperation final : public AsyncOperation {
 public:
  using Member = void (RecipeViewer::*)(IAsyncResult*, const std::string&);
  DelegateAsyncOperation(RecipeViewer& viewer, Member member) : viewer_(viewer), member_(member) {}
  void setName(const char* name) { name_ = name; }
  void onStart(IAsyncResult* result) override { (viewer_.*member_)(result, name_); }

 private:
  RecipeViewer& viewer_;
  Member member_;
  std::string name_;
};

// A viewer member run as a job of the background context with up to two stored paths.
class IdleTimeProcess final : public IdleTimeProcessBase {
 public:
  using Member = Status (RecipeViewer::*)(const Filesystem::Path&, const Filesystem::Path&);
  IdleTimeProcess(RecipeViewer& viewer, Member member) : viewer_(viewer), member_(member) {}
  void setPaths(const char* first, const char* second = nullptr) {
    first_ = Filesystem::Path(first);
    second_ = Filesystem::Path(second);
  }
  Status onIdle() override {
    const Filesystem::Path a = first_, b = second_;
    return (viewer_.*member_)(a, b);
  }

 private:
  RecipeViewer& viewer_;
  Member member_;
  Filesystem::Path first_, second_;
};

// Two operations one after the other; a failed or aborted first one ends the sequence.
class AsyncSequence final : public AsyncOperation {
 public:
  AsyncSequence(AsyncOperation& first, AsyncOperation& second) : steps_{&first, &second} {}
  void onStart(IAsyncResult* result) override;
  void update() override;
  bool running() const { return step_ >= 0; }

 private:
  void end_();
  int step_ = -1;
  AsyncOperation* steps_[2];
  Internal::AsyncResultImpl inner_;
};

class RecipeViewer final : public ServiceBase<IRecipeViewer>, public IServiceCallback {
 public:
  static constexpr const char* kName = "kest.Recipe.Viewer";
  RecipeViewer(IRecipeListener& listener, HeaderInfo& header);
  ~RecipeViewer() override;

  // IRecipeViewer
  void fileDeviceChanged() override { listener_.recipesChanged(); }
  void loadedFileChanged() override;
  void onRegistration(const Tavik::Pointer<IRegistry>& registry) override;
  void onUnregistration(const Tavik::Pointer<IRegistry>& registry) override;
  // IServiceCallback: the services of the registry and its ancestors.
  void onService(KV::IAbstractService* service) override;

  bool isReady() const { return !core_.empty(); }
  // Advances the listing and the sequences; passes at once while none of them was
  // started since they last ended.
  void cyclic() {
    if (polling_) cyclicSteps_();
  }
  Status refreshAsync(IAsyncResult* result);
  Status loadAsync(IAsyncResult* result, const char* name);
  Status saveAsync(IAsyncResult* result, const char* name);
  Status createAsync(IAsyncResult* result, const char* name);
  Status previewAsync(IAsyncResult* result, const char* name);
  Status deleteAsync(IAsyncResult* result, const char* name);
  Status renameAsync(IAsyncResult* result, const char* oldName, const char* newName);
  Status existsAsync(IAsyncResult* result, const char* name);
  Status requestUpdate();

  // The bodies of the operations (the delegates and the background jobs).
  void startWrite_(IAsyncResult* result, const std::string& name);
  void startRead_(IAsyncResult* result, const std::string& name);
  void startPreview_(IAsyncResult* result, const std::string& name);
  Status performRemove_(const Filesystem::Path& path, const Filesystem::Path&);
  Status performRename_(const Filesystem::Path& from, const Filesystem::Path& to);
  Status performExists_(const Filesystem::Path& path, const Filesystem::Path&);

 private:
  Status startNamed_(IAsyncResult* result, const char* name, DelegateAsyncOperation& delegate,
                     AsyncOperation& operation);
  void cyclicSteps_();

  IRecipeListener& listener_;
  WeakServiceRef<IRecipeCore> core_;
  HeaderInfo& header_;
  DelegateAsyncOperation write_, read_, preview_;
  FileListingOperation listing_;
  RefreshOperation refresh_;
  IdleTimeProcess remove_, rename_, exists_;
  AsyncSequence create_, delete_, renameSequence_;
  IRegistry* listenedTo_ = nullptr;
  // The listing or a sequence was started and has not ended yet: set by the starts,
  // recomputed by the cyclic steps (the block's task, which makes both).
  bool polling_ = false;
};

// Header previews of the selected file, one at a time: a name asked for while a
// preview runs waits, and only the latest one asked for runs once the record is free.
class PreviewQueue {
 public:
  explicit PreviewQueue(RecipeViewer& viewer) : viewer_(viewer) {}
  void setEnabled(bool enabled) { enabled_ = enabled; }
  void preview(const char* name);
  // Sees the end of the preview in flight: true once per ended preview. The header that
  // preview filled may be read from then until the next update() or preview() call
  // posts the next one; while a preview is in flight its job writes the header.
  bool collect() { return inFlight_ && collectEnded_(); }
  // collect(), then the pending preview is posted.
  void update() {
    if (!enabled_) return;
    collect();
    if (!pending_.empty() && !inFlight_) trySchedulePreview_();
  }
  const Internal::AsyncResultImpl& record() const { return result_; }
  bool busy() const { return inFlight_; }

 private:
  bool collectEnded_();
  void trySchedulePreview_();
  RecipeViewer& viewer_;
  std::string pending_;
  Internal::AsyncResultImpl result_;
  bool enabled_ = false;
  bool inFlight_ = false;  // posted, its end not yet seen (the record is told started later)
};

}  // namespace KsRecipe
}  // namespace kest
