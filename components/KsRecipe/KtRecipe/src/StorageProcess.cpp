// The save handshake, the posting and polling of the file jobs, the preview's post,
// the parameter query over the registry tree and the data-model creation.
#include "kest/KsRecipe/StorageProcess.hpp"
#include <cstring>
#include "kest/KsRecipe/HeaderParameter.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "kest/Library.hpp"
#include "kest/Service.hpp"
#include "zr/clock.h"

namespace kest {
namespace KsRecipe {

namespace {

constexpr const char* kProviderName = "kest.Recipe.ParameterProvider";

// Gathers the registries during a walk, so that forEachProvider() can call the visitors after the
// walk has ended.
struct RegistryCollector : IServiceCallback {
  std::vector<Tavik::Pointer<IRegistry>> found;
  void onService(KV::IAbstractService* service) override {
    // The interface test guards the cast below it; null and services of other kinds are passed
    // over.
    if (service != nullptr && service->hasInterface(IRegistry::id_))
      found.push_back(Tavik::Pointer<IRegistry>(static_cast<IRegistry*>(service)));
  }
};

void visitOne(IRegistry& registry, void (*visit)(IParameterProvider&, void*), void* argument) {
  Tavik::Pointer<KV::IAbstractService> p;
  registry.find(p, kProviderName, KV::kServiceKind);
  // A registry without a provider leaves the pointer empty and is skipped without an error.
  if (p && p->hasInterface(IParameterProvider::id_)) visit(*static_cast<IParameterProvider*>(p.get()), argument);
}

// Posts `job` with the later of the communication service's two posting operations.
Status postJob(IFunction* job, IAsyncResult* result, bool owned, bool earlier) {
  IComService* com = kestCom::tryGet();
  // Without the communication service nothing is posted, and callers treat this like any refused
  // post.
  if (com == nullptr) return Code::NULL_POINTER;
  return earlier ? com->enqueue(job, result, owned ? 1u : 0u, 0) : com->post(job, result, owned ? 1u : 0u, 0);
}

// Posts a read or write job with a library reference that its record's end gives back;
// a refused post gives it back at once.
Status postCounted(IFunction* job, Internal::AsyncResultImpl& own) {
  // Counted before the post, because the job may run and end before post() returns, and its end
  // gives the reference back.
  KsLibrary::incrementReferenceCount();
  const Status posted = postJob(job, &own, false, false);
  if (posted.failed()) KsLibrary::decrementReferenceCount();
  return posted;
}

// Passes the end of the job's own record on to the caller's; FALSE while it runs.
bool passOn(const Internal::AsyncResultImpl& own, IAsyncResult& caller) {
  switch (own.state()) {
    case Internal::AsyncResultImpl::Failed: caller.failed(own.status()); return true;
    case Internal::AsyncResultImpl::Completed: caller.completed(); return true;
    case Internal::AsyncResultImpl::Aborted: caller.aborted(); return true;
    default: return false;
  }
}

}  // namespace

void forEachProvider(IRegistry& root, void (*visit)(IParameterProvider&, void*), void* argument) {
  // The root's own provider is visited before those of the registries found by the walk.
  visitOne(root, visit, argument);
  RegistryCollector below;
  root.walk(IRegistry::id_, &below, 1);
  for (auto& r : below.found) visitOne(*r, visit, argument);
}

void StagedValueStore::store(UDINT address, const void* data, UDINT size) {
  // Each entry keeps an offset and not a pointer, since bytes_ may move as it grows. Staging 2
  // bytes and then 4 gives the offsets 0 and 2 and a buffer of 6 bytes.
  entries_.push_back(Entry{address, static_cast<uint32_t>(bytes_.size()), size});
  const unsigned char* p = static_cast<const unsigned char*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void StagedValueStore::apply() {
  // Values go out in the order they were staged, so of two values for one address the later one
  // wins. Until this runs, nothing staged here has reached a variable.
  for (const Entry& e : entries_)
    PlainValueStore::instance().store(e.address, bytes_.data() + e.offset, e.size);
  entries_.clear();
  bytes_.clear();
}

StorageProcess::StorageProcess(IRegistry& registry, IRegistry& parentRegistry, IRecipeInfo& info)
    : registry_(registry), parentRegistry_(parentRegistry), info_(info), listener_("KsRecipe") {
  listener_.registry = Tavik::Pointer<IRegistry>(&registry);
}

void StorageProcess::queryAllParameters(IParameterQuery& query, QueryScope::Enum scope, HeaderInfo& header) {
  HeaderParameter headerParameter(header);
  // The header comes before any provider's parameter, and for every scope other than AllParameters
  // it is the only one. It lives on this stack frame, so the query may use it only during the
  // call.
  query.nextParameter(&headerParameter);
  if (scope != QueryScope::AllParameters) return;
  forEachProvider(
      parentRegistry_, [](IParameterProvider& p, void* q) { p.query(*static_cast<IParameterQuery*>(q)); }, &query);
}

Tavik::Pointer<IData> StorageProcess::tryCreateNewDataModel() {
  // Each failure below is reported to the listener and returned as an empty pointer, so callers
  // test the pointer and take the cause from keptStatus.
  Tavik::Pointer<IData> document;
  IComService* com = kestCom::tryGet();
  Tavik::Pointer<KV::IAbstractService> found;
  if (com != nullptr) com->findService(found, "kest.Com.XML", KV::kServiceKind);
  if (!found || !found->hasInterface(IDataService::id_)) {
    Log::EventRef e = listener_.event(statusWord(0xC09003E9u));
    if (e) {
      e->attach("kest.Com.XML");
      e.send();
    }
    return document;
  }
  static_cast<IDataService*>(found.get())->create(document, nullptr);
  if (!document) {
    listener_.event(RecipeCode::ERR_NO_DOCUMENT).send();
    return document;
  }
  const Status s = document->init();
  if (s.failed()) {
    listener_.event(s, RecipeCode::ERR_DOCUMENT_INIT).send();
    // A document that failed to initialise is dropped, so a caller holds either an initialised one
    // or none.
    document.reset();
  }
  return document;
}

Filesystem::Path normalizeFilename(const Filesystem::Path& path, const Filesystem::Device& device,
                                   const char* extension, const RecipeConfiguration& configuration) {
  // The name is kept if it has an extension, if the option is off, or if a file of exactly that
  // name exists. So "mix" gets the extension only when there is no file "mix", and the device is
  // asked last.
  if (path.hasExtension() || !configuration.autoExtension || Filesystem::exists(device, path)) return path;
  return path.appendExtension(extension);
}

// ---- save ----

WriteProcessBase::WriteProcessBase(IRecipeCore& core, IRegistry& registry, IRegistry& parentRegistry,
                                   IRecipeInfo& info, IAsyncResult& callerResult)
    : StorageProcess(registry, parentRegistry, info),
      core_(core),
      callerResult_(callerResult),
      category_(info.getCategory()),
      writeHeader_(info.getWriteHeader()),
      header_(info.outbound()) {}

namespace {

// Carries the arguments of one notification round and its tally through the visitor's untyped
// pointer, since the visitors are plain functions and cannot capture.
struct SaveNotifier {
  IRecipeCore* core;
  const StorageContext* context;
  bool syncFailed = false;
  DINT confirming = 0;
  DINT notConfirming = 0;
};

}  // namespace

// Works as a state machine: 0 notifies the providers, 1 waits for their confirmations and posts
// the job, and the last state follows the job's own record. TRUE asks for another call; FALSE is
// returned only after the caller's result has been set.
bool WriteProcessBase::executeCyclic() {
  switch (state_) {
    case 0: {
      StorageContext context("", category_.c_str(), writeHeader_);
      SaveNotifier n{&core_, &context};
      forEachProvider(
          parentRegistry_,
          [](IParameterProvider& p, void* arg) {
            SaveNotifier& n = *static_cast<SaveNotifier*>(arg);
            const Status s = p.notifySave(n.core, *n.context);
            // Plain success means the provider will confirm later and has to be waited for. Any
            // failure other than an active save is counted on neither side and does not stop the
            // save.
            if (s == RecipeCode::ERR_SYNC_SAVE_ACTIVE) n.syncFailed = true;
            else if (s == RecipeCode::WRN_NO_CONFIRMATION) ++n.notConfirming;
            else if (!s.failed()) ++n.confirming;
          },
          &n);
      if (n.syncFailed) {
        // Providers that did bind to this save are let go again.
        forEachProvider(
            parentRegistry_, [](IParameterProvider& p, void* c) { p.cancelSave(static_cast<IRecipeCore*>(c)); },
            &core_);
        callerResult_.failed(RecipeCode::ERR_SYNC_SAVE_ACTIVE);
        return false;
      }
      // A mix of confirming and not confirming providers is only reported; the save goes on and
      // waits for the confirming ones.
      if (n.confirming > 0 && n.notConfirming > 0) listener_.event(RecipeCode::WRN_MIXED_CONFIRMATION).send();
      pendingSync_ = n.confirming;
      info_.setPendingSync(pendingSync_);
      syncStart_ = clock_ms();
      state_ = 1;
      return true;
    }
    case 1: {
      if (pendingSync_ != 0) {
        // While confirmations are outstanding, each call returns at once until the timeout; then
        // the providers are released, the count is cleared and the save fails.
        if (clock_ms() - syncStart_ < kSaveConfirmTimeoutMs) return true;
        Log::EventRef e = listener_.event(RecipeCode::ERR_SYNC_SAVE_ACTIVE);
        if (e) {
          e->attach(static_cast<unsigned long>(pendingSync_));
          e.send();
        }
        forEachProvider(
            parentRegistry_, [](IParameterProvider& p, void* c) { p.cancelSave(static_cast<IRecipeCore*>(c)); },
            &core_);
        pendingSync_ = 0;
        info_.setPendingSync(0);
        callerResult_.failed(RecipeCode::ERR_SYNC_SAVE_ACTIVE);
        return false;
      }
      // Reached at once on the next call when no provider has to confirm. The state moves on only
      // after a successful post, so the job is posted once.
      const Status posted = postCounted(this, ownResult_);
      if (posted.failed()) {
        callerResult_.failed(posted);
        return false;
      }
      state_ = 2;
      return true;
    }
    default:
      return !passOn(ownResult_, callerResult_);
  }
}

void WriteProcessBase::confirmSave() {
  // The test keeps a late confirmation, arriving after the timeout has cleared the count, from
  // taking it below zero.
  if (pendingSync_ > 0) --pendingSync_;
  info_.setPendingSync(pendingSync_);
}

// ---- load ----

ReadProcessBase::ReadProcessBase(IRecipeCore& core, IRegistry& registry, IRegistry& parentRegistry,
                                 IRecipeInfo& info, IAsyncResult& callerResult)
    : StorageProcess(registry, parentRegistry, info), core_(core), callerResult_(callerResult),
      category_(info.getCategory()) {}

bool ReadProcessBase::executeCyclic() {
  if (state_ == 0) {
    const Status posted = postCounted(this, ownResult_);
    if (posted.failed()) {
      callerResult_.failed(posted);
      return false;
    }
    state_ = 1;
    return true;
  }
  if (!ownResult_.isFinished()) return true;
  // The inbound header is filled before passOn(), so a caller that sees the load completed finds
  // it up to date. Its own counter is raised and not copied: 3 becomes 4, whatever the job's
  // header holds.
  if (header_.previewCount != 0) {  // read: the record's header takes it, and counts the read
    HeaderInfo& in = info_.inbound();
    in.name = header_.name;
    in.description = header_.description;
    in.version = header_.version;
    in.created = header_.created;
    ++in.previewCount;
  }
  passOn(ownResult_, callerResult_);
  return false;
}

// ---- preview ----

PreviewProcessBase::PreviewProcessBase(IRegistry& registry, HeaderInfo& header)
    : registry_(&registry), header_(header) {}

PreviewProcessBase::~PreviewProcessBase() = default;

void PreviewProcessBase::schedule(IAsyncResult* result) {
  const Status posted = postJob(this, result, true, true);
  // A refused post leaves nobody else to own the job, so it reports the failure and deletes
  // itself. It must therefore be created with new, and the caller must not touch it after this
  // call.
  if (posted.failed()) {
    if (result) result->failed(posted);
    delete this;
  }
}

int32_t PreviewProcessBase::execute() {
  header_.reset();
  const Status s = executeIdle();
  // Counted after a failed run too, so the counter tells that a preview has ended and not that it
  // succeeded.
  header_.previewCount++;
  return s;
}

Storage::IInStream* PreviewProcessBase::addDecryption(const RecipeConfiguration& configuration,
                                                      Storage::IInStream* stream) {
  // Without encryption, or without a stream, the argument comes back unchanged; otherwise the
  // result belongs to decryption_ and lasts no longer than this object.
  if (!configuration.encryption || stream == nullptr) return stream;
  decryption_.setPassPhrase(configuration.passPhrase);
  return decryption_.addDecryption(*stream);
}

}  // namespace KsRecipe
}  // namespace kest
