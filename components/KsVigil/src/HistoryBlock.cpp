// The history block: building the registry's alarm history, the services it takes up,
// the export command, the tear-down, and the block's export.
#include "HistoryAdapter.hpp"
#include "HistoryFaceplate.hpp"
#include "KsVigilInternal.hpp"
#include "history/HistoryExport.hpp"
#include "kest/ComLookup.hpp"
#include "kest/Library.hpp"
#include "kest/Log.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IEventService.hpp"
#include "service/HandlerService.hpp"
#include "support/ConfigStorage.hpp"
#include "support/VigilStatus.hpp"

namespace ksvigil {

using kest::Status;
namespace HistorySubscriptionKind = kest::KsAlarm::HistorySubscriptionKind;

namespace {
using Result = kest::KsAlarm::Internal::AsyncResultImpl;

// The service is looked up afresh on each call and nothing is cached. The pointer comes back empty
// when there is no communication service, so every caller tests it before use.
Tavik::Pointer<kest::IConfigService> configService() {
  kest::IComService* com = kest::kestCom::get();
  if (com == nullptr) return Tavik::Pointer<kest::IConfigService>();
  return kest::Internal::findComService<kest::IConfigService>(com, "kest.Com.Config");
}

// A negative answer from the registry counts as a refusal. On false the caller still holds the
// service: it has to call remove() and clear its member itself.
bool registerIn(kest::IRegistry& registry, kest::IService* service) {
  return registry.registerService(Tavik::Pointer<kest::IService>(service), kest::KsLibrary::getHandle()) >= 0;
}

// Takes a registered service out of the registry and lets it go.
template <class S>
void withdraw(kest::IRegistry& registry, S*& service) {
  // Null is skipped, so undo_ can run after a creation that stopped at any stage. The parameter is
  // a reference to the adapter's own pointer, so clearing it below also makes a second call do
  // nothing.
  if (service == nullptr) return;
  registry.unregisterService(Tavik::Pointer<kest::IService>(service));
  service->remove();
  service = nullptr;
}
}  // namespace

HistoryAdapter::HistoryAdapter() = default;

HistoryAdapter::~HistoryAdapter() = default;

kest::FaceplateHandler HistoryAdapter::webHandler() { return webServiceFBKsVigilHistory; }

// Each part tests its own member or flag, so only the steps that were reached are reversed. A
// service whose own registration failed must already be null here, or it would be unregistered
// without ever having been registered.
void HistoryAdapter::undo_() {
  kest::IRegistry& registry = *this->registry();
  if (history_ != nullptr) {
    // The filter records through this pointer whenever it is not null, so it is cleared before the
    // history service goes.
    filter_.setHistory(nullptr);
    if (list_ != nullptr) list_->stopListening();
    history_->unsubscribe(audit_);
    withdraw(registry, history_);
  }
  if (callbackRegistered_) {
    // The configuration service was given the address of the member queries_, which must not stay
    // registered there once the adapter is discarded.
    if (auto config = configService()) config->unregisterCallback(registry.getInstanceName(), QUERIES_SECTION, &queries_);
    callbackRegistered_ = false;
  }
  if (query_ != nullptr) {
    // The source is an object of the list, so it leaves the query service while the list still
    // exists; the list itself is withdrawn last.
    query_->removeQuerySource(STORED_SOURCE);
    queryHandler_.service().assign(nullptr);
    withdraw(registry, query_);
  }
  view_.setList(nullptr);
  withdraw(registry, list_);
}

Status HistoryAdapter::onCreated() {
  kest::IRegistry& registry = *this->registry();
  const char* name = registry.getInstanceName();
  kest::KsAlarm::ConfigStorage storage(kest::KsAlarm::ConfigDefinition{name, SECTION, nullptr},
                                       kest::KsAlarm::Internal::OpenReadOnlyConfigTag{});
  list_ = new kest::KsAlarm::HistoryList();
  view_.setList(list_);
  // Nothing else is registered yet, so this failure is cleaned up by hand. Calling undo_ with
  // list_ still set would unregister a list that the registry never took.
  if (!registerIn(registry, list_)) {
    view_.setList(nullptr);
    list_->remove();
    list_ = nullptr;
    return ksVIGIL_ERR_ACTIVATION;
  }
  query_ = new kest::KsAlarm::StdQueryService(queries_);
  if (!registerIn(registry, query_)) {
    // Clearing query_ first makes undo_ skip the query part and withdraw only the list.
    query_->remove();
    query_ = nullptr;
    undo_();
    return ksVIGIL_ERR_ACTIVATION;
  }
  queryHandler_.service().assign(query_);
  query_->addQuerySource(STORED_SOURCE, &list_->storedSource());

  // The configuration has to be loaded before the steps below: the filter's scope, the history's
  // initialize and the audit observer all read config_.
  Status st = config_.load(storage.root());
  if (st.failed()) {
    undo_();
    return st;
  }
  // Only scope type 1 makes the filter cover the branch; any other value gives false.
  filter_.filter().setBranch(config_.scopeType == 1);
  filter_.filter().setRegistry(Tavik::Pointer<kest::IRegistry>(&registry));
  st = loadQueriesConfiguration_();
  if (st.failed()) {
    undo_();
    return st;
  }
  history_ = new kest::KsAlarm::HistoryService();
  st = history_->initialize(name, config_);
  if (st.failed()) {
    history_->remove();
    history_ = nullptr;
    undo_();
    return st;
  }
  if (!registerIn(registry, history_)) {
    history_->remove();
    history_ = nullptr;
    undo_();
    return ksVIGIL_ERR_ACTIVATION;
  }
  audit_.initialize(config_);
  history_->subscribe(audit_, HistorySubscriptionKind::LIVE_ONLY);
  // The filter receives the history only once it is initialized and registered. From here on no
  // step fails the creation, so a service that is not found below is simply left unassigned.
  filter_.setHistory(history_);
  list_->listenTo(*history_);
  // The event service lives at the communication service, not in the registry, and a
  // core may have built its services before this block: take up what is there now.
  if (kest::IComService* com = kest::kestCom::get())
    if (auto events = kest::Internal::findComService<kest::IEventService>(com, "kest.Com.Event"))
      onService(events.get());
  Tavik::Pointer<KV::IAbstractService> alarms;
  registry.find(alarms, kVigilServiceName, 1);
  if (alarms) filter_.filter().alarmService().assign(alarms.get());
  Tavik::Pointer<KV::IAbstractService> handler;
  registry.find(handler, "kest.Vigil.Handler", 1);
  if (handler) onService(handler.get());
  view_.registerView(Tavik::Pointer<kest::IRegistry>(&registry));
  return 0;
}

// Without a configuration service or a queries section this succeeds and registers no callback.
// Otherwise the section is read once, closed, and only then watched. The flag is set last, so
// undo_ and onBeforeShutdown unregister only a callback that was really accepted.
Status HistoryAdapter::loadQueriesConfiguration_() {
  Tavik::Pointer<kest::IConfigService> config = configService();
  const char* name = this->registry()->getInstanceName();
  kest::IConfigReader* reader = config ? config->openForReading(name, QUERIES_SECTION, 0) : nullptr;
  if (reader == nullptr) return 0;  // no queries configured: nothing to act on
  queries_.onData(name, QUERIES_SECTION, *reader);
  if (!config->closeSection(reader)) return ksVIGIL_ERR_ACTIVATION;
  if (config->registerCallback(name, QUERIES_SECTION, &queries_) < 0) return ksVIGIL_ERR_ACTIVATION;
  callbackRegistered_ = true;
  return 0;
}

// Sorts a service by the interface it supports and ignores the rest. onCreated calls it too, for
// services that already exist. When an alarm handler service turns up, the alarm service is looked
// up again, because it may not have been there at creation.
void HistoryAdapter::onService(KV::IAbstractService* service) {
  if (service == nullptr) return;
  Tavik::Pointer<KV::IAbstractService> found(service);
  if (Tavik::Pointer<kest::IEventService> events = kest::serviceCast<kest::IEventService>(found)) {
    filter_.filter().attachTo(*events);
    audit_.attachTo(*events);
    return;
  }
  if (kest::serviceCast<kest::KsAlarm::IAlarmHandlerService>(found)) {
    view_.handler().assign(service);
    Tavik::Pointer<KV::IAbstractService> alarms;
    this->registry()->find(alarms, kVigilServiceName, 1);
    if (alarms) filter_.filter().alarmService().assign(alarms.get());
  }
}

Status HistoryAdapter::export_(kest::IAsyncResult* result) {
  KsVigilHistory_typ* b = this->block();
  // Refused before a job is allocated, so there is nothing to free on this path.
  if (b->DeviceName == nullptr || b->DeviceName[0] == '\0') return ksVIGIL_ERR_INVALID_FILE_DEV;
  // A null Language leaves the display settings as the last export left them. They were built over
  // texts_, which the job receives, so they are updated before the job is made.
  if (b->Language != nullptr) display_.update(b->Language);
  auto* job = new kest::KsAlarm::HistoryWriteProcess(*this->registry(), *history_, texts_, b->DeviceName,
                                                     config_.fileNamePattern.c_str(),
                                                     config_.timeStampPattern.c_str(), config_.overwrite);
  const Status posted = this->postJob(job, result, true);
  if (posted.failed()) {
    delete job;  // a refused job stays the caller's
    return posted;
  }
  return 0;
}

// Turns Export into edges by comparing it with the previous call: for 0, 1, 1, 0 the second call
// rises and the fourth falls. The state is read once at the top, so an export started in this call
// is judged in the next one at the earliest. A rising edge while the result is not idle starts
// nothing; Export must fall and rise again.
void HistoryAdapter::run() {
  const bool exportNow = this->block()->Export != 0;
  const bool rising = exportNow && !lastExport_;
  const bool falling = !exportNow && lastExport_;
  auto& command = this->command();
  const Result::State state = result_.state();
  if (state == Result::IDLE) {
    if (rising) {
      kest::KsLibrary::incrementReferenceCount();
      const Status st = export_(&result_);
      if (st.failed()) {
        command.commandFailed(st);
        kest::KsLibrary::decrementReferenceCount();
      } else {
        command.commandStarted();
      }
    } else if (falling) {
      command.commandReset();
    }
  } else {
    if (falling) command.commandReset();
    if (state == Result::COMPLETED) {
      command.commandCompleted();
      // Back to idle, or the next call would report the same completion again and no further
      // export could start.
      result_.setIdle();
    } else if (state == Result::FAILED || state == Result::ABORTED) {
      // An export that did not run fails the command with an error (the job's own abort
      // status is only a warning, which the handshake would show as done); the next
      // edge can start again.
      command.commandFailed(state == Result::ABORTED ? Status(ksVIGIL_ERR_JOB_DROPPED) : result_.status());
      result_.setIdle();
    }
  }
  lastExport_ = exportNow;
}

// Cuts the connections only: the configuration callback, the view, the list's listening, the
// filter and the audit observer. Unlike undo_ it neither unregisters the list, query and history
// services nor clears their pointers. Clearing callbackRegistered_ keeps the callback from being
// unregistered twice.
bool HistoryAdapter::onBeforeShutdown() {
  if (callbackRegistered_) {
    if (auto config = configService())
      config->unregisterCallback(this->registry()->getInstanceName(), QUERIES_SECTION, &queries_);
    callbackRegistered_ = false;
  }
  if (view_.list() != nullptr) view_.setList(nullptr);
  view_.unregister(Tavik::Pointer<kest::IRegistry>(this->registry()));
  if (list_ != nullptr) list_->stopListening();
  filter_.filter().detach();
  if (history_ != nullptr) history_->unsubscribe(audit_);
  return true;
}

}  // namespace ksvigil

// The C linkage and default visibility keep the plain symbol name KsVigilHistory exported from the
// library.
extern "C" __attribute__((visibility("default"))) void KsVigilHistory(KsVigilHistory_typ* inst) {
  kest::runComponent<ksvigil::HistoryAdapter>(inst);
}
