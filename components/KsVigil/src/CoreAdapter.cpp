// The core block's adapter: start, cycle, configuration, services reported at the
// registry, shutdown and the action context of its alarm core; and the block's export.
#include "CoreAdapter.hpp"
#include "CoreFaceplate.hpp"
#include "kest/ComLookup.hpp"
#include "kest/Library.hpp"
#include "kest/Log.hpp"
#include "kest/platform/IAlarmService.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IMessengerService.hpp"
#include "kest/platform/IServiceCallback.hpp"
#include "lists/ListHandlerService.hpp"
#include "mapping/MappingFactory.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {

constexpr const char* kMappingSection = "kest.Vigil.Core";
constexpr const char* kSnippetSection = "kest.Vigil.Core.Snippets";
constexpr const char* kCategorySection = "kest.Vigil.Core.Categories";
constexpr const char* kDefinitionSection = "kest.Vigil.Core.Configuration";
constexpr const char* kQuerySection = "kest.Vigil.Core.Queries";
constexpr int32_t kBasicAlarmFactory = statusWord(0x8090133Fu);

// Sets its flag when a visited registry holds an alarm handler service.
class ServiceFinder final : public IServiceCallback {
 public:
  void onService(KV::IAbstractService*) override { found = true; }
  bool found = false;
};
class HandlerFinder final : public IServiceCallback {
 public:
  void onService(KV::IAbstractService* service) override {
    if (found || service == nullptr || !kest::Internal::offers<IRegistry>(*service)) return;
    ServiceFinder finder;
    static_cast<IRegistry*>(service)->visitServices(IAlarmHandlerService::id_, &finder, 0);
    found = finder.found;
  }
  bool found = false;
};

Tavik::Pointer<IConfigService> configService() { return kest::Internal::findComService<IConfigService>("kest.Com.Config"); }

}  // namespace

CoreAdapter::CoreAdapter()
    : mapping_(*this, actions_), messages_(texts_), pendingSource_(list_), view_(list_), queryManager_(queryHandler_) {
  list_.setObserver(&pendingSource_);
}

CoreAdapter::~CoreAdapter() { list_.setObserver(nullptr); }

FaceplateHandler CoreAdapter::webHandler() { return &ksvigil::webServiceFBKsVigilCore; }

bool CoreAdapter::anotherCoreExists_() {
  Tavik::Pointer<IRegistry> parent;
  registry()->parent(parent);
  if (!parent) return false;
  HandlerFinder finder;
  parent->walk(IRegistry::id_, &finder, 0);
  return finder.found;
}

Status CoreAdapter::register_(Registered& done, IService* service, bool alternative) {
  const Tavik::Pointer<IService> item(service);
  const int32_t st = alternative ? registry()->registerServiceAlt(item, KsLibrary::getHandle())
                                 : registry()->registerService(item, KsLibrary::getHandle());
  if (st < 0) return Code::ERR_ACTIVATION;
  done.services[done.count++] = service;
  return 0;
}

void CoreAdapter::undo_(Registered& done) {
  queryHandler_.service().assign(nullptr);
  view_.setAlarmHandlerService(nullptr);
  view_.setCoreAlarmService(nullptr);
  while (done.count > 0) {
    IService* s = done.services[--done.count];
    // Held while it leaves, so that the registry's release does not end it early.
    s->acquire();
    registry()->unregisterService(Tavik::Pointer<IService>(s));
    s->release();
    s->remove();
  }
  handler_ = nullptr;
  core_ = nullptr;
  reactions_ = nullptr;
  queryService_ = nullptr;
}

Status CoreAdapter::onCreated() {
  if (anotherCoreExists_()) return ksVIGIL_ERR_CORE_INST_EXISTS;
  Registered done;
  Status st;
  handler_ = new StdHandlerService(mapping_, *this, StdHandlerService::INSTANCE_NAME, categories_);
  core_ = new CoreAlarmService(*handler_);
  if ((st = register_(done, core_, false)) < 0) {
    core_->remove();
    core_ = nullptr;
    handler_->remove();
    undo_(done);
    return st;
  }
  if ((st = register_(done, handler_, true)) < 0) {
    handler_->remove();
    undo_(done);
    return st;
  }
  auto* lists = new StdListHandlerService("kest.Vigil.ListHandler", list_);
  if ((st = register_(done, lists, false)) < 0) {
    lists->remove();
    undo_(done);
    return st;
  }
  view_.setAlarmHandlerService(handler_);
  view_.setCoreAlarmService(core_);
  reactions_ = new StdReactionService();
  if ((st = register_(done, reactions_, false)) < 0) {
    reactions_->remove();
    undo_(done);
    return st;
  }
  queryService_ = new StdQueryService(queryManager_);
  queryService_->acquire();
  st = register_(done, queryService_, false);
  queryService_->release();
  if (st < 0) {
    queryService_->remove();
    undo_(done);
    return st;
  }
  queryHandler_.service().assign(queryService_);
  queryService_->addQuerySource("PendingAlarms", &pendingSource_);
  if ((st = loadConfiguration_()) < 0) {
    undo_(done);
    return st;
  }
  view_.registerView(registryRef_());
  list_.filter().setRegistry(registryRef_());
  list_.filter().alarmService().assign(core_);
  // A registry that does not lie below the one holding the event service never
  // reports it: the list then subscribes at the communication service's own.
  if (!list_.filter().subscribed()) {
    Tavik::Pointer<IEventService> events = kest::Internal::findComService<IEventService>("kest.Com.Event");
    if (events) list_.filter().attachTo(*events);
  }
  return 0;
}

Status CoreAdapter::loadConfiguration_() {
  Tavik::Pointer<IConfigService> config = configService();
  if (!config) return VigilStatus::NO_CONFIG_SERVICE;
  const char* name = registry()->getInstanceName();
  const char* sections[] = {kMappingSection, kSnippetSection, kCategorySection, kDefinitionSection, kQuerySection};
  for (const char* section : sections) {
    IConfigReader* reader = config->openForReading(name, section, 0);
    if (reader == nullptr) {
      // Every section is optional: an absent one is nothing to act on, so nothing is
      // logged (the definitions fall back to the default record).
      if (section == kDefinitionSection) core_->loadDefaultPropertyConfiguration();
      continue;
    }
    Status st = 0;
    if (section == kMappingSection) {
      StdMappingFactory factory;
      st = mapping_.loadMapping(*reader, factory);
    } else if (section == kSnippetSection) {
      core_->loadSnippetConfiguration(*reader);
    } else if (section == kCategorySection) {
      core_->loadCategoryConfiguration(*reader, categories_);
    } else if (section == kDefinitionSection) {
      core_->loadPropertyConfiguration(*reader, &monitoring_);
    } else {
      queryManager_.onData(name, section, *reader);
    }
    const bool closed = config->closeSection(reader);
    if (st < 0) return st;
    if (!closed) return Code::ERR_ACTIVATION;
  }
  monitoring_.assignAlarmService(core_);
  struct Subscription {
    const char* section;
    IConfigCallback* callback;
  } subscriptions[] = {{kCategorySection, this}, {kDefinitionSection, this}, {kMappingSection, this},
                       {kQuerySection, &queryManager_}};
  for (uint32_t i = 0; i < 4; ++i) {
    if (config->registerCallback(name, subscriptions[i].section, subscriptions[i].callback) >= 0) continue;
    // The ones taken so far are given back: a failed start follows nothing.
    while (i-- > 0) config->unregisterCallback(name, subscriptions[i].section, subscriptions[i].callback);
    monitoring_.assignAlarmService(nullptr);
    return Code::ERR_ACTIVATION;
  }
  subscribed_ = true;
  return 0;
}

void CoreAdapter::onData(const char*, const char* section, IConfigReader& reader) {
  if (core_ == nullptr || section == nullptr) return;
  const llvm::StringRef s(section);
  if (s == kDefinitionSection) {
    core_->loadPropertyConfiguration(reader, nullptr);
  } else if (s == kCategorySection) {
    core_->loadCategoryConfiguration(reader, categories_);
  } else if (s == kMappingSection) {
    StdMappingFactory factory;
    mapping_.loadMapping(reader, factory);
  }
}

void CoreAdapter::showCounted_(KsVigilCore_typ* b) {
  uint32_t active = 0, pending = 0;
  core_->getState(active, pending);
  b->ActiveAlarms = active;
  b->PendingAlarms = pending;
}

void CoreAdapter::onService(KV::IAbstractService* service) {
  if (service == nullptr) return;
  if (kest::Internal::offers<IAlarmFactory>(*service)) {
    Log::EventRef ev = Log::event(kBasicAlarmFactory, registryRef_());
    if (ev) ev.send();
  } else if (kest::Internal::offers<IMessengerService>(*service)) {
    messages_.setMessenger(static_cast<IMessengerService*>(service));
  } else if (kest::Internal::offers<IEventService>(*service)) {
    list_.filter().attachTo(*static_cast<IEventService*>(service));
  }
}

bool CoreAdapter::onBeforeShutdown() {
  Tavik::Pointer<IConfigService> config = configService();
  if (config && subscribed_) {
    const char* name = registry()->getInstanceName();
    config->unregisterCallback(name, kDefinitionSection, this);
    config->unregisterCallback(name, kCategorySection, this);
    config->unregisterCallback(name, kMappingSection, this);
    config->unregisterCallback(name, kQuerySection, &queryManager_);
    subscribed_ = false;
  }
  view_.unregister(registryRef_());
  list_.filter().detach();
  KsVigilCore_typ* b = block();
  if (b != nullptr) {
    b->ActiveAlarms = 0;
    b->PendingAlarms = 0;
  }
  return true;
}

void CoreAdapter::addOwnership(AlarmSession& session) {
  if (core_ == nullptr) return;
  {
    KV::Core::MutexLock g(core_->sessions().lock());
    SessionContainer& table = core_->sessions();
    SessionEntry* e = table.findById(session.getId());
    if (e != table.end()) {
      e->flags |= SessionFlags::OWNED;
      table.noteFlagsChanged(*e);
    } else {
      table.append(session, SessionFlags::OWNED);
    }
  }
  session.changeOwner(registryRef_());
}

void CoreAdapter::removeOwnership(AlarmSession& session) {
  if (core_ == nullptr) return;
  Ref<AlarmSession> dropped;  // released after the lock
  {
    KV::Core::MutexLock g(core_->sessions().lock());
    SessionContainer& table = core_->sessions();
    SessionEntry* e = table.findById(session.getId());
    if (e != table.end()) {
      e->flags &= ~SessionFlags::OWNED;
      if (e->flags == 0) dropped = table.removeAt(static_cast<uint32_t>(e - table.begin()));
      else table.noteFlagsChanged(*e);
    }
  }
  session.changeOwner(Registry());
}

void CoreAdapter::setReaction(llvm::StringRef reaction, AlarmSession& session) {
  if (reactions_ != nullptr) reactions_->monitor().setReaction(reaction, session);
}

void CoreAdapter::sendMessage(AlarmSession& session) { messages_.sendMessage(session); }

Tavik::Pointer<IAlarmHandlerService> CoreAdapter::parent() {
  return core_ != nullptr ? core_->parentHandler() : Tavik::Pointer<IAlarmHandlerService>();
}

Tavik::Pointer<IAlarmHandlerService> CoreAdapter::handler() { return Tavik::Pointer<IAlarmHandlerService>(handler_); }

const char* CoreAdapter::name() { return registry() != nullptr ? registry()->getInstanceName() : ""; }

Ref<AlarmSession> CoreAdapter::createSession(llvm::StringRef name, bool keep) {
  return core_ != nullptr ? core_->createSession(name, keep) : Ref<AlarmSession>();
}

Ref<AlarmSession> CoreAdapter::findSession(llvm::StringRef name) {
  Ref<AlarmSession> found;
  if (core_ == nullptr) return found;
  const size_t dot = name.rfind('.');
  KV::Core::MutexLock g(core_->sessions().lock());
  SessionContainer& table = core_->sessions();
  const llvm::StringRef alarm = dot == llvm::StringRef::npos ? name : name.substr(dot + 1);
  SessionEntry* e = table.findFirstNamed(alarm, [&](const SessionEntry& at) {
    return dot == llvm::StringRef::npos ? IsSessionWithName{name}(at)
                                        : IsSessionWithNameAndContext{alarm, name.substr(0, dot)}(at);
  });
  // The first entry of the name decides: one that was not set through this core hides
  // later ones.
  if (e != table.end() && (e->flags & SessionFlags::RAISED) != 0) found = e->session;
  return found;
}

}  // namespace KsAlarm
}  // namespace kest

extern "C" __attribute__((visibility("default"))) void KsVigilCore(KsVigilCore_typ* inst) { kest::runComponent<kest::KsAlarm::CoreAdapter>(inst); }
