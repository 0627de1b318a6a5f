// An alarm core for tests, built in a given registry as the core block's adapter builds
// it when the block starts, and the core's action context: an action factory, the
// mapping over this context and that factory, the category map, and the message
// handler over the core's text system. At creation the core's handler service
// "kest.Vigil.Handler" (over the mapping), the core alarm service and the reaction
// service "kest.Vigil.Reaction" are registered in the registry; then the sections
// "kest.Vigil.Core" (the mapping, read by a fresh mapping factory),
// "kest.Vigil.Core.Snippets", "kest.Vigil.Core.Categories",
// "kest.Vigil.Core.Configuration" and "kest.Vigil.Core.Queries" (opened and closed
// only: queries have no loader here) of the registry's configuration are opened,
// loaded and closed in this order, and the adapter is registered as the configuration
// callback of the categories, the definitions and the mapping, which reload on change.
// It listens at its registry: a reported messenger is handed to the message handler.
// Its monitors are built by its first load of the definitions only (later loads pass no
// monitor container), get the core alarm service once every load succeeded, run first in
// each cycle, and go with the adapter.
//
// Between the handler service and the mapping sits a recorder that keeps every mapped
// session as "context|name" ("-" for no context) before the mapping runs it.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "kest/Log.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IServiceCallback.hpp"
#include "kest/text/TextSystem.hpp"
#include "mapping/Action.hpp"
#include "mapping/Mapping.hpp"
#include "mapping/MappingFactory.hpp"
#include "mapping/MessageHandler.hpp"
#include "mapping/ReactionService.hpp"
#include "mapping/StdHandlerService.hpp"
#include "monitor/Monitoring.hpp"
#include "service/CategoryMap.hpp"
#include "service/CoreAlarmService.hpp"
#include "service/HandlerService.hpp"
#include "support/VigilStatus.hpp"

namespace vigiltest {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::IActionContext;
using kest::KsAlarm::IAlarmHandlerService;

// Records each session the handler service maps, then lets the mapping run it.
class MappingRecorder final : public kest::KsAlarm::IAlarmMapping {
 public:
  explicit MappingRecorder(kest::KsAlarm::IAlarmMapping& inner) : inner_(inner) {}
  void invokeMappings(AlarmSession& session, llvm::StringRef name, unsigned long severity) override {
    char path[256];
    session.copyContextPath(path, sizeof path);
    {
      std::lock_guard<std::mutex> g(lock_);
      mapped_.push_back(std::string(path[0] != '\0' ? path : "-") + "|" + session.name().str());
    }
    inner_.invokeMappings(session, name, severity);
  }
  void invokeAction(AlarmSession& session, kest::KsAlarm::Action& action) override {
    inner_.invokeAction(session, action);
  }
  std::vector<std::string> mapped() {
    std::lock_guard<std::mutex> g(lock_);
    return mapped_;
  }

 private:
  kest::KsAlarm::IAlarmMapping& inner_;
  std::mutex lock_;
  std::vector<std::string> mapped_;
};

class CoreAdapter final : public IActionContext, public kest::IConfigCallback, public kest::IServiceCallback {
 public:
  CoreAdapter() : mapping_(*this, actions_), recorder_(mapping_), messages_(texts_) {}
  ~CoreAdapter() override { shutdown(); }
  CoreAdapter(const CoreAdapter&) = delete;
  CoreAdapter& operator=(const CoreAdapter&) = delete;

  // Builds the core in the registry; 0 or the status that ends the start.
  int32_t onCreated(const Tavik::Pointer<kest::IRegistry>& registry) {
    registry_ = registry;
    handler_ = new kest::KsAlarm::StdHandlerService(recorder_, *this, kest::KsAlarm::StdHandlerService::INSTANCE_NAME,
                                                    categories_);
    core_ = new kest::KsAlarm::CoreAlarmService(*handler_);
    reactions_ = new kest::KsAlarm::StdReactionService();
    if (registry->registerService(Tavik::Pointer<kest::IService>(handler_), nullptr) < 0 ||
        registry->registerService(Tavik::Pointer<kest::IService>(core_), nullptr) < 0 ||
        registry->registerService(Tavik::Pointer<kest::IService>(reactions_), nullptr) < 0)
      return kest::Code::ERR_ACTIVATION;
    registry->addListener(this);
    listening_ = true;
    const char* name = registry->getInstanceName();
    const char* sections[] = {"kest.Vigil.Core", "kest.Vigil.Core.Snippets", "kest.Vigil.Core.Categories",
                              "kest.Vigil.Core.Configuration", "kest.Vigil.Core.Queries"};
    kest::IConfigService& config = configService();
    for (const char* section : sections) {
      kest::IConfigReader* reader = config.openForReading(name, section, 0);
      if (reader == nullptr) {
        kest::Log::event(kest::KsAlarm::VigilStatus::NOT_OPEN_FOR_READING, registry_).send();
        if (std::string(section) == "kest.Vigil.Core.Configuration") core_->loadDefaultPropertyConfiguration();
        continue;
      }
      load_(section, *reader, true);
      if (!config.closeSection(reader)) return kest::Code::ERR_ACTIVATION;
    }
    monitoring_.assignAlarmService(core_);
    for (const char* section : {"kest.Vigil.Core.Categories", "kest.Vigil.Core.Configuration", "kest.Vigil.Core"}) {
      if (config.registerCallback(name, section, this) < 0) return kest::Code::ERR_ACTIVATION;
      callbacks_.push_back(section);
    }
    return 0;
  }

  // The core block's cycle: the counts of active and pending alarms.
  void run(uint32_t& active, uint32_t& pending) {
    monitoring_.run();
    core_->getState(active, pending);
  }

  // What the block's recycling does: callbacks and listener off, services out of the
  // registry.
  void shutdown() {
    if (!registry_) return;
    for (const char* section : callbacks_) configService().unregisterCallback(registry_->getInstanceName(), section, this);
    callbacks_.clear();
    if (listening_) registry_->removeListener(this);
    listening_ = false;
    messages_.setMessenger(nullptr);
    monitoring_.assignAlarmService(nullptr);
    for (kest::IService* s : {static_cast<kest::IService*>(core_), static_cast<kest::IService*>(reactions_),
                              static_cast<kest::IService*>(handler_)}) {
      if (s == nullptr) continue;
      registry_->unregisterService(Tavik::Pointer<kest::IService>(s));
      s->remove();
    }
    core_ = nullptr;
    reactions_ = nullptr;
    handler_ = nullptr;
    registry_.reset();
  }

  // IConfigCallback
  void onData(const char*, const char* section, kest::IConfigReader& reader) override {
    if (core_ != nullptr) load_(section, reader, false);
  }

  // IServiceCallback: services reported at the core's registry.
  void onService(KV::IAbstractService* service) override {
    if (service != nullptr && kest::Internal::offers<kest::IMessengerService>(*service))
      messages_.setMessenger(static_cast<kest::IMessengerService*>(service));
  }

  // IActionContext
  void addOwnership(AlarmSession& session) override {
    if (core_ == nullptr) return;
    {
      KV::Core::MutexLock g(core_->sessions().lock());
      kest::KsAlarm::SessionContainer& table = core_->sessions();
      kest::KsAlarm::SessionEntry* e = table.find(kest::KsAlarm::IsSessionWithId{session.getId()});
      if (e != table.end()) e->flags |= kest::KsAlarm::SessionFlags::OWNED;
      else table.append(session, kest::KsAlarm::SessionFlags::OWNED);
    }
    session.changeOwner(registry_);
  }
  void removeOwnership(AlarmSession& session) override {
    if (core_ == nullptr) return;
    kest::KsAlarm::Ref<AlarmSession> dropped;  // released after the lock
    {
      KV::Core::MutexLock g(core_->sessions().lock());
      kest::KsAlarm::SessionContainer& table = core_->sessions();
      for (uint32_t i = 0; i < table.size(); ++i) {
        if (table[i].id != session.getId()) continue;
        table[i].flags &= ~kest::KsAlarm::SessionFlags::OWNED;
        if (table[i].flags == 0) dropped = table.removeAt(i);
        break;
      }
    }
    session.changeOwner(kest::KsAlarm::Registry());
  }
  void setReaction(llvm::StringRef reaction, AlarmSession& session) override {
    if (reactions_ != nullptr) reactions_->monitor().setReaction(reaction, session);
  }
  void sendMessage(AlarmSession& session) override { messages_.sendMessage(session); }
  Tavik::Pointer<IAlarmHandlerService> parent() override {
    return core_ != nullptr ? core_->parentHandler() : Tavik::Pointer<IAlarmHandlerService>();
  }
  Tavik::Pointer<IAlarmHandlerService> handler() override { return Tavik::Pointer<IAlarmHandlerService>(handler_); }
  const char* name() override { return registry_ ? registry_->getInstanceName() : ""; }
  kest::KsAlarm::Ref<AlarmSession> createSession(llvm::StringRef name, bool keep) override {
    return core_ != nullptr ? core_->createSession(name, keep) : kest::KsAlarm::Ref<AlarmSession>();
  }
  kest::KsAlarm::Ref<AlarmSession> findSession(llvm::StringRef name) override {
    kest::KsAlarm::Ref<AlarmSession> found;
    if (core_ == nullptr) return found;
    const size_t dot = name.rfind('.');
    KV::Core::MutexLock g(core_->sessions().lock());
    for (kest::KsAlarm::SessionEntry& e : core_->sessions()) {
      if ((e.flags & kest::KsAlarm::SessionFlags::RAISED) == 0) continue;
      const bool match = dot == llvm::StringRef::npos
                             ? kest::KsAlarm::IsSessionWithName{name}(e)
                             : kest::KsAlarm::IsSessionWithNameAndContext{name.substr(dot + 1), name.substr(0, dot)}(e);
      if (match) {
        found = e.session;
        break;
      }
    }
    return found;
  }

  kest::KsAlarm::CoreAlarmService& core() { return *core_; }
  kest::KsAlarm::StdHandlerService& handlerService() { return *handler_; }
  kest::KsAlarm::StdReactionService& reactions() { return *reactions_; }
  kest::KsAlarm::Mapping& mapping() { return mapping_; }
  kest::KsAlarm::MessageHandler& messages() { return messages_; }
  kest::KsAlarm::CategoryMap& categories() { return categories_; }
  kest::KsAlarm::Monitoring& monitoring() { return monitoring_; }
  // Every session mapped so far, as "context|name".
  std::vector<std::string> mapped() { return recorder_.mapped(); }

 private:
  static kest::IConfigService& configService() {
    return *zrtest::findAs<kest::IConfigService>("kest.Com.Config").get();
  }
  void load_(llvm::StringRef section, kest::IConfigReader& reader, bool first) {
    if (section == "kest.Vigil.Core") {
      kest::KsAlarm::StdMappingFactory factory;
      mapping_.loadMapping(reader, factory);
    } else if (section == "kest.Vigil.Core.Snippets") {
      if (first) core_->loadSnippetConfiguration(reader);  // snippets are not reloaded
    } else if (section == "kest.Vigil.Core.Categories") {
      core_->loadCategoryConfiguration(reader, categories_);
    } else if (section == "kest.Vigil.Core.Configuration") {
      core_->loadPropertyConfiguration(reader, first ? &monitoring_ : nullptr);
    }
  }

  kest::KsAlarm::ActionFactory actions_;
  kest::KsAlarm::Mapping mapping_;
  MappingRecorder recorder_;
  kest::KsAlarm::CategoryMap categories_;
  kest::TextSystem texts_;
  kest::KsAlarm::MessageHandler messages_;
  kest::KsAlarm::Monitoring monitoring_;
  Tavik::Pointer<kest::IRegistry> registry_;
  kest::KsAlarm::StdHandlerService* handler_ = nullptr;
  kest::KsAlarm::CoreAlarmService* core_ = nullptr;
  kest::KsAlarm::StdReactionService* reactions_ = nullptr;
  bool listening_ = false;
  std::vector<const char*> callbacks_;
};

}  // namespace vigiltest
