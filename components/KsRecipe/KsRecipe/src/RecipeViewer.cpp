// The recipe viewer's operations, its listing, its sequences and the preview queue.
#include "RecipeViewer.hpp"
#include <cstring>
#include "KsRecipe.h"
#include "kest/Library.hpp"
#include "kest/Log.hpp"

namespace kest {
namespace KsRecipe {
namespace {

// Carries out recipe file operations that are started with a completion record and end by
// reporting to it. A start call stores the name or paths in an operation object, whose body then
// looks up the recipe core and works through it or directly on the file system. Create, delete and
// rename are sequences whose second step is the same refresh, which fetches the file list and
// hands it to the listener. The sequences and the refresh advance only through the cyclic steps,
// so a start sets the polling flag first. Header previews pass through a separate queue that keeps
// one in flight.
constexpr int32_t kFileExists = statusWord(0xC090089Fu);
constexpr int32_t kListingFailed = statusWord(0xC09008B5u);
constexpr const char* kSignatureSuffix = ".ksrecipesgn";
// A refresh makes one list request from entry 0 with this limit, so the listener is handed what
// that single request yields.
constexpr uint32_t kMaxEntries = 255;

// The suffix is appended to the whole name and replaces no extension: "a.rec" gives
// "a.rec.ksrecipesgn". Delete and rename both find the signature file this way.
Filesystem::Path signatureOf(const Filesystem::Path& path) { return Filesystem::Path(path.str() + kSignatureSuffix); }

// 1..4 from the listener -> the file service's sort modes; anything else is refused.
bool sortModeOf(DINT order, uint32_t& mode) {
  // A refused order, such as 0 or 5, leaves mode untouched; the listing then fails with
  // ksRECIPE_ERR_INVALID_SORT_ORDER before anything is requested.
  switch (order) {
    case 1: mode = FileSortMode::kNameAscending; return true;
    case 2: mode = FileSortMode::kNameDescending; return true;
    case 3: mode = FileSortMode::kDateAscending; return true;
    case 4: mode = FileSortMode::kDateDescending; return true;
    default: return false;
  }
}

// The core's operation with the record, the core held for the call; without a core, or
// when the core refuses, the record fails.
template <class Start>
void startOnCore(WeakServiceRef<IRecipeCore>& ref, IAsyncResult* result, Start start) {
  Tavik::Pointer<IRecipeCore> core = ref.lock();
  const Status s = core ? start(*core) : Status(ksRECIPE_ERR_MISSING_RECIPE);
  // Only a refusal is reported here. After an accepted start the core holds the same record and
  // reports the end itself.
  if (s.failed() && result) result->failed(s);
}

}  // namespace

// ---- listing ----

void FileListingOperation::freeItems() {
  // The vector holds plain pointers, so each item has to be released before the entries are
  // dropped. Pointers obtained through items() must not be used after this.
  for (IStorageItem* item : items_) item->release();
  items_.clear();
}

void FileListingOperation::onStart(IAsyncResult*) {
  Tavik::Pointer<IFileCoreService> files = fileService_.lock();
  if (!files) return onFailure(ksRECIPE_ERR_MISSING_KSFILE);
  Tavik::Pointer<IRecipeCore> core = core_.lock();
  if (!core) return onFailure(ksRECIPE_ERR_MISSING_RECIPE);
  // Device and filter are copied into members because request_ keeps raw pointers to their text,
  // which must stay valid after this method returns.
  device_ = core->fileDevice();
  if (device_.empty()) return onFailure(ksRECIPE_ERR_INVALID_FILE_DEV);
  uint32_t mode = 0;
  if (!sortModeOf(listener_.sortOrder(), mode)) return onFailure(ksRECIPE_ERR_INVALID_SORT_ORDER);
  const char* filter = listener_.fileFilter();
  filter_ = filter ? filter : "";
  // The old items go only once every check has passed, so a start refused above leaves the
  // previous listing in place. From here on the vector belongs to the new request.
  freeItems();
  request_.device = device_.c_str();
  request_.directory = "";
  request_.first = 0;
  request_.maxEntries = kMaxEntries;
  request_.kinds = FileKinds::kFiles;
  // A listener without a filter gives a null pointer in the request, not the empty text held in
  // filter_.
  request_.filter = filter ? filter_.c_str() : nullptr;
  request_.sortMode = mode;
  IAsyncResult* r = result_;
  if (r) r->started();
  const int32_t queued = files->list(&items_, &request_, r);
  // A negative return means the request was not queued, so this operation must still end the
  // record, which was already told it started.
  if (queued < 0) onFailure(queued);
  else result_ = nullptr;  // the file service reports to the record itself
}

void RefreshOperation::onCompleted() {
  const Status listed = listener_.listRecipes(listing_.items());
  // The listener can still turn a finished listing into a failure. Calling the base directly
  // passes its status on unchanged, without the mapping done in onFailure below.
  if (listed.failed()) RelayAsyncOperation::onFailure(listed);
  else RelayAsyncOperation::onCompleted();
}

void RefreshOperation::onFailure(Status status) {
  const int32_t s = status;
  // These four statuses come from the listing's own checks and reach the caller as they are. Any
  // other one, such as a negative result of the list call, is logged with its original value and
  // replaced by ksRECIPE_ERR_LISTING_FILES.
  if (s == ksRECIPE_ERR_INVALID_FILE_DEV || s == ksRECIPE_ERR_MISSING_RECIPE || s == ksRECIPE_ERR_MISSING_KSFILE ||
      s == ksRECIPE_ERR_INVALID_SORT_ORDER) {
    return RelayAsyncOperation::onFailure(status);
  }
  Log::event(s, kListingFailed, RecipeViewer::kName).send();
  RelayAsyncOperation::onFailure(ksRECIPE_ERR_LISTING_FILES);
}

// ---- sequences ----

void AsyncSequence::onStart(IAsyncResult* result) {
  if (result) result->started();
  step_ = 0;
  // The steps report to inner_, not to the caller's record, which hears only the start and the
  // final outcome. It must be idle before a step starts, or update() would take the previous
  // step's end for this one's.
  inner_.setIdle();
  KsLibrary::incrementReferenceCount();
  steps_[0]->start(&inner_);
}

void AsyncSequence::update() {
  if (step_ < 0) return;
  steps_[step_]->update();
  switch (inner_.state()) {
    case Internal::AsyncResultImpl::Completed:
      // With step_ 0, 0 + 1 < 2 holds and the second step starts, to be looked at in the next
      // update(). With step_ 1 the test fails and the whole sequence completes.
      if (step_ + 1 < 2) {
        inner_.setIdle();
        ++step_;
        KsLibrary::incrementReferenceCount();
        steps_[step_]->start(&inner_);
      } else {
        end_();
        onCompleted();
      }
      break;
    case Internal::AsyncResultImpl::Failed: {
      // The status is copied first because end_() resets the record it is read from.
      const Status failed = inner_.status();
      end_();
      onFailure(failed);
      break;
    }
    case Internal::AsyncResultImpl::Aborted:
      end_();
      onAborted();
      break;
    default:
      break;
  }
}

void AsyncSequence::end_() {
  // -1 marks the sequence as not running. It is set before the caller's record is told, so
  // running() is already false by then.
  step_ = -1;
  inner_.setIdle();
}

// ---- viewer ----

RecipeViewer::RecipeViewer(IRecipeListener& listener, HeaderInfo& header)
    : ServiceBase(kName),
      listener_(listener),
      header_(header),
      write_(*this, &RecipeViewer::startWrite_),
      read_(*this, &RecipeViewer::startRead_),
      preview_(*this, &RecipeViewer::startPreview_),
      listing_(listener),
      refresh_(listing_, listener),
      remove_(*this, &RecipeViewer::performRemove_),
      rename_(*this, &RecipeViewer::performRename_),
      exists_(*this, &RecipeViewer::performExists_),
      create_(write_, refresh_),
      delete_(remove_, refresh_),
      renameSequence_(rename_, refresh_) {}

RecipeViewer::~RecipeViewer() {
  // Covers destruction without a preceding onUnregistration; the registry would otherwise keep a
  // pointer to a destroyed listener.
  if (listenedTo_ != nullptr) listenedTo_->removeListener(this);
}

void RecipeViewer::onRegistration(const Tavik::Pointer<IRegistry>& registry) {
  ServiceBase::onRegistration(registry);
  // Only one registry is listened to at a time. Its pointer is kept so that the listener is
  // removed from that same registry, and a further registration adds no second listener.
  if (registry && listenedTo_ == nullptr) {
    listenedTo_ = registry.get();
    listenedTo_->addListener(this);
  }
}

void RecipeViewer::onUnregistration(const Tavik::Pointer<IRegistry>& registry) {
  if (listenedTo_ != nullptr && registry.get() == listenedTo_) {
    listenedTo_->removeListener(this);
    listenedTo_ = nullptr;
  }
  ServiceBase::onUnregistration(registry);
}

void RecipeViewer::onService(KV::IAbstractService* service) {
  if (service == nullptr) return;
  if (service->hasInterface(IRecipeCore::id_)) {
    // The core is stored twice because the listing looks up its own reference for the device,
    // while the other operations use the viewer's.
    core_.assign(service);
    listing_.core().assign(service);
  } else if (service->hasInterface(IFileCoreService::id_)) {
    listing_.fileService().assign(service);
  }
}

void RecipeViewer::loadedFileChanged() {
  Tavik::Pointer<IRecipeCore> core = core_.lock();
  if (!core || core->info() == nullptr) return;
  // The buffer starts as an empty string, so the listener gets an empty name if the core writes
  // none.
  char name[256] = "";
  core->info()->getLastLoadedRecipe(name, sizeof name);
  listener_.recipeLoaded(name);
}

void RecipeViewer::cyclicSteps_() {
  refresh_.update();
  create_.update();
  delete_.update();
  exists_.update();
  renameSequence_.update();
  // Recomputed after the updates, so the call that sees the last operation end also stops the
  // polling. A sequence that has just moved on to its refresh still counts as running.
  polling_ = refresh_.pending() || create_.running() || delete_.running() || renameSequence_.running();
}

// A null name is refused before the record is touched.
Status RecipeViewer::startNamed_(IAsyncResult* result, const char* name, DelegateAsyncOperation& delegate,
                                 AsyncOperation& operation) {
  if (name == nullptr) return ksRECIPE_ERR_INVALID_FILE_NAME;
  // The name must be stored before the start, because the delegate's onStart passes the stored one
  // on.
  delegate.setName(name);
  operation.start(result);
  return 0;
}

Status RecipeViewer::refreshAsync(IAsyncResult* result) {
  polling_ = true;
  refresh_.start(result);
  return 0;
}

Status RecipeViewer::loadAsync(IAsyncResult* result, const char* name) {
  return startNamed_(result, name, read_, read_);
}

Status RecipeViewer::saveAsync(IAsyncResult* result, const char* name) {
  return startNamed_(result, name, write_, write_);
}

Status RecipeViewer::createAsync(IAsyncResult* result, const char* name) {
  if (name != nullptr) polling_ = true;
  // The name goes into write_, while create_ is what starts: its first step is that same write_
  // object, which saveAsync uses as well.
  return startNamed_(result, name, write_, create_);
}

Status RecipeViewer::previewAsync(IAsyncResult* result, const char* name) {
  return startNamed_(result, name, preview_, preview_);
}

Status RecipeViewer::deleteAsync(IAsyncResult* result, const char* name) {
  if (name == nullptr) return ksRECIPE_ERR_INVALID_FILE_NAME;
  remove_.setPaths(name);
  polling_ = true;
  delete_.start(result);
  return 0;
}

Status RecipeViewer::renameAsync(IAsyncResult* result, const char* oldName, const char* newName) {
  // Both names are checked before setPaths, which accepts a null second path for the jobs that
  // need only one.
  if (oldName == nullptr || newName == nullptr) return ksRECIPE_ERR_INVALID_FILE_NAME;
  rename_.setPaths(oldName, newName);
  polling_ = true;
  renameSequence_.start(result);
  return 0;
}

Status RecipeViewer::existsAsync(IAsyncResult* result, const char* name) {
  if (name == nullptr) return ksRECIPE_ERR_INVALID_FILE_NAME;
  exists_.setPaths(name);
  exists_.start(result);
  return 0;
}

Status RecipeViewer::requestUpdate() {
  Tavik::Pointer<IRecipeCore> core = core_.lock();
  if (!core) return ksRECIPE_ERR_MISSING_RECIPE;
  return core->requestUpdate();
}

void RecipeViewer::startWrite_(IAsyncResult* result, const std::string& name) {
  startOnCore(core_, result, [&](IRecipeCore& core) { return core.writeAsync(result, name.c_str()); });
}

void RecipeViewer::startRead_(IAsyncResult* result, const std::string& name) {
  startOnCore(core_, result,
              [&](IRecipeCore& core) { return core.readAsync(result, name.c_str(), ReadScope::WholeRecipe); });
}

void RecipeViewer::startPreview_(IAsyncResult* result, const std::string& name) {
  // The core gets header_ by reference, so the object given to the constructor must outlive a
  // running preview.
  startOnCore(core_, result, [&](IRecipeCore& core) { return core.previewAsync(result, name.c_str(), header_); });
}

Status RecipeViewer::performExists_(const Filesystem::Path& path, const Filesystem::Path&) {
  Tavik::Pointer<IRecipeCore> core = core_.lock();
  if (!core) return ksRECIPE_ERR_MISSING_RECIPE;
  Filesystem::Path full = path;
  core->normalizeFileName(full);
  // The answer travels as the operation's status: kFileExists when the file is there, 0 when it is
  // not.
  return Filesystem::exists(core->fileDevice(), full) ? Status(kFileExists) : Status(0);
}

Status RecipeViewer::performRemove_(const Filesystem::Path& path, const Filesystem::Path&) {
  Tavik::Pointer<IRecipeCore> core = core_.lock();
  if (!core) return ksRECIPE_ERR_MISSING_RECIPE;
  // The device is read once, so the recipe, its signature and the notification all refer to the
  // same one.
  const Filesystem::Device device(core->fileDevice());
  const Status removed = Filesystem::remove(device, path);
  if (removed.failed()) {
    Log::EventRef e = Log::event(removed, ksRECIPE_ERR_DELETING_FILE, registry_);
    if (e) {
      e->attach(path.c_str());
      e->attach(device.c_str());
    }
    e.send();
    return ksRECIPE_ERR_DELETING_FILE;
  }
  core->notifyDelete(path.str(), device.str());
  const Filesystem::Path signature = signatureOf(path);
  if (Filesystem::exists(device, signature)) {
    const Status gone = Filesystem::remove(device, signature);
    // A signature that cannot be removed is only logged. The recipe itself is already gone and the
    // core has been told, so the delete still counts as done.
    if (gone.failed()) {
      Log::EventRef e = Log::event(gone, ksRECIPE_ERR_DELETING_FILE, registry_);
      if (e) {
        e->attach(signature.c_str());
        e->attach(device.c_str());
      }
      e.send();
    }
  }
  return 0;
}

// The recipe and its signature file move together: when the signature cannot follow,
// the recipe goes back to its old name, so a signed recipe never loses its signature.
Status RecipeViewer::performRename_(const Filesystem::Path& from, const Filesystem::Path& to) {
  Tavik::Pointer<IRecipeCore> core = core_.lock();
  if (!core) return ksRECIPE_ERR_MISSING_RECIPE;
  // An empty new name passes the null check in renameAsync and is refused here, before any file is
  // touched.
  if (to.isEmpty()) return ksRECIPE_ERR_RENAMING_FILE;
  Filesystem::Path target = to;
  core->normalizeFileName(target);
  const Filesystem::Device device(core->fileDevice());
  auto logFailure = [this](Status origin, const Filesystem::Path& a, const Filesystem::Path& b) {
    Log::EventRef e = Log::event(origin, ksRECIPE_ERR_RENAMING_FILE, registry_);
    if (e) {
      e->attach(a.c_str());
      e->attach(b.c_str());
    }
    e.send();
  };
  const Status renamed = Filesystem::rename(device, from, target);
  if (renamed.failed()) {
    logFailure(renamed, from, target);
    return ksRECIPE_ERR_RENAMING_FILE;
  }
  const Filesystem::Path oldSignature = signatureOf(from);
  if (Filesystem::exists(device, oldSignature)) {
    const Filesystem::Path newSignature = signatureOf(target);
    const Status moved = Filesystem::rename(device, oldSignature, newSignature);
    if (moved.failed()) {
      logFailure(moved, oldSignature, newSignature);
      const Status back = Filesystem::rename(device, target, from);
      // A failed way back gets its own log entry; the caller receives the same status in both
      // cases.
      if (back.failed()) logFailure(back, target, from);
      return ksRECIPE_ERR_RENAMING_FILE;
    }
  }
  // Reached only when the recipe, and its signature if there is one, carry the new name, so the
  // core never hears of a rename that was taken back.
  core->notifyRename(from.str(), target.str(), device.str());
  return 0;
}

// ---- previews ----

void PreviewQueue::preview(const char* name) {
  if (!enabled_) return;
  // Overwrites a waiting name: with A in flight, asking for B and then C leaves only C. A null
  // name empties the queue but does not stop a preview in flight.
  pending_ = name ? name : "";
  trySchedulePreview_();
}

bool PreviewQueue::collectEnded_() {
  if (!enabled_ || !result_.isFinished()) return false;
  // The record is reused for every preview, so it goes back to idle before inFlight_ opens the way
  // for the next one.
  result_.setIdle();
  inFlight_ = false;
  return true;
}

void PreviewQueue::trySchedulePreview_() {
  if (pending_.empty() || inFlight_) return;
  KsLibrary::incrementReferenceCount();
  // A refused call never touches the record, so no end will follow and the reference taken above
  // is given back here.
  if (viewer_.previewAsync(&result_, pending_.c_str()).failed()) KsLibrary::decrementReferenceCount();
  else inFlight_ = true;
  // Cleared in either case, so a refused name is not tried again. The preview delegate already
  // holds its own copy of the name.
  pending_.clear();
}

}  // namespace KsRecipe
}  // namespace kest
