// The recipe core: request checks, the cyclic step with the automatic save, update
// requests, save confirmations, viewer notices and audit events.
#include "kest/KsRecipe/RecipeCore.hpp"
#include <cctype>
#include <cstring>
#include <vector>
#include "kest/KsRecipe/RecipeAuditEvent.hpp"
#include "kest/KsRecipe/RecipeCrypto.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "kest/Library.hpp"
#include "kest/Log.hpp"
#include "kest/user/UserLoginService.hpp"
#include "zr/dt.h"

namespace kest {
namespace KsRecipe {

namespace {
bool endsWithAnyCase(llvm::StringRef text, llvm::StringRef suffix) {
  if (text.size() < suffix.size()) return false;
  const llvm::StringRef tail = text.take_back(suffix.size());
  // The casts matter: tolower is undefined for negative values, which a plain char above 0x7F can
  // have.
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}
}  // namespace

// Refuses path separators, colons, "..", control characters and the reserved endings in any case,
// so "A.TMP" fails just as "a.tmp" does. An empty name passes; checkRequest_ and autoSave_ test
// for that themselves.
bool isSafeRecipeFileName(const char* name) {
  if (name == nullptr) return false;
  const llvm::StringRef n(name);
  if (n.contains("..")) return false;
  for (const char* reserved : {".tmp", ".bak", kSignatureExtension})
    if (endsWithAnyCase(n, reserved)) return false;
  for (const char c : n) {
    // Compared as unsigned so that bytes of non-ASCII names pass: 0xC3 is 195 here, but -61 as a
    // signed char, which would count as below 0x20.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

RecipeCore::RecipeCore(IRegistry* registry, IRegistry* parentRegistry, IRecipeInfo& info, const char* device)
    : ServiceBase(SERVICE_NAME_CORE),
      registry_(registry),
      parentRegistry_(parentRegistry),
      info_(info),
      device_(device ? device : "") {}

// Covers a core destroyed while still registered; onUnregistration clears registeredIn_, so the
// listener is not removed twice.
RecipeCore::~RecipeCore() {
  if (registeredIn_ != nullptr) registeredIn_->removeListener(this);
}

void RecipeCore::onRegistration(const Tavik::Pointer<IRegistry>& registry) {
  ServiceBase::onRegistration(registry);
  // Only the first registry is listened to; a further registration leaves registeredIn_ unchanged.
  if (registry && registeredIn_ == nullptr) {
    registeredIn_ = registry.get();
    registeredIn_->addListener(this);
  }
}

void RecipeCore::onUnregistration(const Tavik::Pointer<IRegistry>& registry) {
  if (registeredIn_ != nullptr && registry.get() == registeredIn_) {
    registeredIn_->removeListener(this);
    registeredIn_ = nullptr;
  }
  ServiceBase::onUnregistration(registry);
}

// Keeps the event service for audit_ as soon as one appears; other services are ignored.
void RecipeCore::onService(KV::IAbstractService* service) {
  if (service == nullptr || !service->hasInterface(IEventService::id_)) return;
  eventService_.assign(service);
}

std::string RecipeCore::fileDevice() {
  KV::Core::MutexLock lock(mutex_);
  return device_;
}

void RecipeCore::setFileDevice(const char* device) {
  {
    KV::Core::MutexLock lock(mutex_);
    device_ = device ? device : "";
  }
  notifyViewers_(true);
}

// Returns true only if the path was changed. A name that has an extension stays as it is, and so
// does any name while the core is unregistered or its configuration cannot be opened.
bool RecipeCore::normalizeFileName(Filesystem::Path& path) {
  if (registeredIn_ == nullptr || path.hasExtension()) return false;
  ConfigReader reader(registry_ ? registry_->getInstanceName() : "", getConfigSection().c_str());
  if (reader.reader() == nullptr) return false;
  if (!reader.reader()->property("AutoExtension").getBool(true)) return false;
  path = path.appendExtension(fileExtension().c_str());
  return true;
}

// Setting lastAutoSave_ to 0 marks that no time has been taken yet, so a restart also starts the
// interval afresh. The work flag is set under the lock because cyclicLocked_ recomputes it under
// the same lock.
void RecipeCore::startAutosave(UDINT interval, bool startImmediately) {
  KV::Core::MutexLock lock(mutex_);
  autoSaveEnabled_ = true;
  cyclicWork_.store(true, std::memory_order_release);
  autoSaveInterval_ = interval;
  startImmediately_ = startImmediately;
  lastAutoSave_ = 0;
}

// Prevents further automatic saves only; one that is already running goes on to its end.
void RecipeCore::stopAutosave() {
  KV::Core::MutexLock lock(mutex_);
  autoSaveEnabled_ = false;
}

bool RecipeCore::busy() {
  KV::Core::MutexLock lock(mutex_);
  return readProcess_ || writeProcess_;
}

// Steps 1 and 2 of a save or load request (no lock).
Status RecipeCore::checkRequest_(IAsyncResult* result, const char* fileName) {
  if (result == nullptr) return Code::NULL_ARGUMENT;
  // Emptiness is tested here because isSafeRecipeFileName accepts an empty name.
  if (fileName == nullptr || fileName[0] == 0 || !isSafeRecipeFileName(fileName)) {
    Log::EventRef e = Log::event(RecipeCode::ERR_INVALID_FILE_NAME, Tavik::Pointer<IRegistry>(registry_));
    if (e && fileName) e->attach(fileName);
    e.send();
    return RecipeCode::ERR_INVALID_FILE_NAME;
  }
  return 0;
}

// Steps 3 and 4, under the lock: a device, no process running and the caller's record
// idle (then running).
Status RecipeCore::checkIdle_(IAsyncResult* result) {
  if (device_.empty()) {
    Log::event(RecipeCode::ERR_INVALID_FILE_DEV, Tavik::Pointer<IRegistry>(registry_)).send();
    return RecipeCode::ERR_INVALID_FILE_DEV;
  }
  // started() has to stay last: it changes the caller's record to running, which must not happen
  // when a process already blocks the request.
  if (readProcess_ || writeProcess_ || !result->started()) return RecipeCode::ERR_CMD_IN_PROGRESS;
  info_.setFileSize(0);
  return 0;
}

// A return of 0 means that the save was accepted, not that it is done. The process is advanced by
// cyclicStep_, and the caller follows it through the result record.
Status RecipeCore::writeAsync(IAsyncResult* result, const char* fileName) {
  const Status checked = checkRequest_(result, fileName);
  if (checked.failed()) return checked;
  KV::Core::MutexLock lock(mutex_);
  const Status idle = checkIdle_(result);
  if (idle.failed()) return idle;
  writeProcess_.reset(createWrite(result, fileName));
  cyclicWork_.store(true, std::memory_order_release);
  return 0;
}

// Takes the same steps as writeAsync, under the same lock, so a load and a save never run together
// in one core.
Status RecipeCore::readAsync(IAsyncResult* result, const char* fileName, ReadScope::Enum scope) {
  const Status checked = checkRequest_(result, fileName);
  if (checked.failed()) return checked;
  KV::Core::MutexLock lock(mutex_);
  const Status idle = checkIdle_(result);
  if (idle.failed()) return idle;
  readProcess_.reset(createRead(result, fileName, scope));
  cyclicWork_.store(true, std::memory_order_release);
  return 0;
}

// Goes through checkRequest_ only and takes no lock, so a running save or load does not make it
// fail.
Status RecipeCore::previewAsync(IAsyncResult* result, const char* fileName, HeaderInfo& header) {
  const Status checked = checkRequest_(result, fileName);
  if (checked.failed()) return checked;
  PreviewProcessBase* preview = createPreview(result, fileName, header);
  if (preview != nullptr) preview->schedule(result);
  return 0;
}

namespace {
struct ViewerRegistries : IServiceCallback {
  std::vector<Tavik::Pointer<IRegistry>> found;
  void onService(KV::IAbstractService* service) override {
    if (service != nullptr && service->hasInterface(IRegistry::id_))
      found.push_back(Tavik::Pointer<IRegistry>(static_cast<IRegistry*>(service)));
  }
};
}  // namespace

// Every viewer of the core's registry tree: the screens' viewers live in the child
// registries of their blocks.
void RecipeCore::notifyViewers_(bool deviceChanged) {
  if (registry_ == nullptr) return;
  ViewerRegistries tree;
  tree.found.push_back(Tavik::Pointer<IRegistry>(registry_));
  registry_->walk(IRegistry::id_, &tree, 1);
  for (const Tavik::Pointer<IRegistry>& r : tree.found) {
    Tavik::Pointer<KV::IAbstractService> found;
    r->find(found, "kest.Recipe.Viewer", KV::kServiceKind);
    // The interface is checked before the cast, since the look-up by name alone does not prove the
    // type.
    if (!found || !found->hasInterface(IRecipeViewer::id_)) continue;
    IRecipeViewer* viewer = static_cast<IRecipeViewer*>(found.get());
    if (deviceChanged) viewer->fileDeviceChanged();
    else viewer->loadedFileChanged();
  }
}

// Takes the lock itself, so it must not be called with the lock held. The flag is recomputed after
// the step and stays set while a process runs, the core's own result waits to be reset or
// automatic saving is on.
void RecipeCore::cyclicLocked_(const char* fileName) {
  KV::Core::MutexLock lock(mutex_);
  cyclicStep_(fileName);
  cyclicWork_.store(readProcess_ || writeProcess_ || ownResult_.isFinished() || autoSaveEnabled_,
                    std::memory_order_relaxed);
}

// Advances each running process by one step; false from executeCyclic means that it has finished
// and can be dropped. Viewers are notified after any finished load, whatever its result.
void RecipeCore::cyclicStep_(const char* fileName) {
  if (readProcess_ && !readProcess_->executeCyclic()) {
    notifyViewers_(false);
    readProcess_.reset();
  }
  if (writeProcess_ && !writeProcess_->executeCyclic()) writeProcess_.reset();
  // The finished record of an automatic save goes back to idle here. The early return puts off the
  // next automatic save to a later step.
  if (ownResult_.isFinished()) {
    ownResult_.setIdle();
    return;
  }
  autoSave_(fileName);
}

// Starts a save when the interval has passed. With an interval of 3600 and a last time of 1000, a
// clock of 4599 returns early (3599) and 4600 starts a save. The first pass has no last time and
// saves only if startImmediately_ is set.
void RecipeCore::autoSave_(const char* fileName) {
  if (!autoSaveEnabled_) return;
  DTGetTime_typ clock{};
  clock.enable = 1;
  DTGetTime(&clock);
  // If the clock fails once a time is known, the last time stands in for it: the difference is 0
  // and no interval seems to have passed.
  const UDINT now = clock.status == 0 ? clock.DT1 : lastAutoSave_;
  bool start = false;
  if (lastAutoSave_ != 0) {
    if (now - lastAutoSave_ < autoSaveInterval_) return;
    start = true;
  } else {
    start = startImmediately_;
  }
  // Moved on before the checks below, so a save that falls due while a process runs or no device
  // is set is skipped until the next interval, not made up for.
  lastAutoSave_ = now;
  if (!start || device_.empty() || readProcess_ || writeProcess_ || fileName == nullptr || fileName[0] == 0 ||
      !isSafeRecipeFileName(fileName))
    return;
  KsLibrary::incrementReferenceCount();
  // Automatic saves have no caller, so the core's own record takes the place of a caller's.
  ownResult_.started();
  writeProcess_.reset(createWrite(&ownResult_, fileName));
}

Status RecipeCore::requestUpdate() {
  if (parentRegistry_ == nullptr) return 0;
  const std::string category = info_.getCategory();
  // The context gets a pointer into category, so that string has to stay alive until the providers
  // have been called.
  StorageContext context("", category.c_str(), info_.getWriteHeader());
  forEachProvider(
      *parentRegistry_, [](IParameterProvider& p, void* c) { p.notifyUpdate(*static_cast<StorageContext*>(c)); },
      &context);
  return 0;
}

// Reached from StdParameterProviderService::confirmSave. The lock keeps cyclicStep_ from dropping
// the process meanwhile; a confirmation with no save running is ignored.
void RecipeCore::confirmSave() {
  KV::Core::MutexLock lock(mutex_);
  if (writeProcess_) writeProcess_->confirmSave();
}

// Sends nothing while auditing is off or no event service is known. Without a login service or a
// user the operator name stays empty, and the event is still sent.
void RecipeCore::audit_(int32_t kind, llvm::StringRef a, llvm::StringRef b, llvm::StringRef device) {
  if (!auditing_) return;
  Tavik::Pointer<IEventService> events = eventService_.lock();
  if (!events) return;
  std::string operatorName;
  if (registeredIn_ != nullptr) {
    Tavik::Pointer<KV::IAbstractService> found;
    registeredIn_->find(found, IUserLoginService::SERVICE_NAME, 0);
    if (found && found->hasInterface(IUserLoginService::id_)) {
      const char* user = static_cast<IUserLoginService*>(found.get())->actUser();
      operatorName = user ? user : "";
    }
  }
  // Only a rename uses the second name; for the other kinds b is ignored.
  RecipeAuditEvent* event =
      kind == RecipeAuditKind::Rename
          ? RecipeAuditEvent::create(RecipeAuditKind::Rename, a, b, device, operatorName)
          : RecipeAuditEvent::create(static_cast<RecipeAuditKind::Enum>(kind), a, device, operatorName);
  // A null event means that the pool had none to give: the record is dropped and the recipe
  // operation goes on.
  if (event != nullptr) events->send(event, Tavik::Pointer<IRegistry>(registry_));
}

void RecipeCore::notifyStartLoad(llvm::StringRef file, llvm::StringRef device) {
  audit_(RecipeAuditKind::StartLoad, file, "", device);
}
void RecipeCore::notifyEndLoad(llvm::StringRef file, llvm::StringRef device) {
  audit_(RecipeAuditKind::EndLoad, file, "", device);
}
void RecipeCore::notifySave(llvm::StringRef file, llvm::StringRef device) { audit_(RecipeAuditKind::Save, file, "", device); }
void RecipeCore::notifyRename(llvm::StringRef oldName, llvm::StringRef newName, llvm::StringRef device) {
  audit_(RecipeAuditKind::Rename, oldName, newName, device);
}
void RecipeCore::notifyDelete(llvm::StringRef file, llvm::StringRef device) {
  audit_(RecipeAuditKind::Delete, file, "", device);
}

}  // namespace KsRecipe
}  // namespace kest
