// An alarm core for tests, built in a given registry as the core block's adapter builds
// it when the block starts: the core's handler service (a fake that records what it is
// asked to map and, when told to, takes ownership as the default action does), the core
// alarm service, both registered in the registry; then the sections "kest.Vigil.Core",
// "kest.Vigil.Core.Snippets", "kest.Vigil.Core.Categories",
// "kest.Vigil.Core.Configuration" and "kest.Vigil.Core.Queries" of the registry's
// configuration opened, loaded and closed in this order, and the adapter registered as
// the configuration callback of the categories, the definitions and the mapping. It is
// the action context of the core. The mapping and the queries have no loader yet: their
// sections are opened and closed only; reactions and messages do nothing.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "kest/Log.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IRegistry.hpp"
#include "service/CategoryMap.hpp"
#include "service/CoreAlarmService.hpp"
#include "service/HandlerService.hpp"
#include "support/VigilStatus.hpp"

namespace vigiltest {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::IActionContext;
using kest::KsAlarm::IAlarmHandlerService;

// The core's handler service: records every session it is asked to map as
// "context|name" ("-" for no context) and, with takeOwnership, adds it to the core's
// pending sessions through the action context.
class RecordingHandler final : public kest::ServiceBase<IAlarmHandlerService> {
 public:
  RecordingHandler(IActionContext& context, const kest::KsAlarm::ICategoryMap& categories)
      : ServiceBase<IAlarmHandlerService>("kest.Vigil.Handler"), context_(context), categories_(categories) {}

  void executeActionInContext(AlarmSession&, kest::KsAlarm::Action&) override {}
  void mapSession(const char* context, AlarmSession& session) override {
    {
      std::lock_guard<std::mutex> g(lock_);
      mapped_.push_back(std::string(context != nullptr ? context : "-") + "|" + session.name().str());
    }
    if (takeOwnership) context_.addOwnership(session);
  }
  const Tavik::Pointer<kest::IRegistry>& parent() override { return registry_; }
  const kest::KsAlarm::ICategoryMap& getCategoryMapping() override { return categories_; }
  IActionContext& context() override { return context_; }

  std::vector<std::string> mapped() {
    std::lock_guard<std::mutex> g(lock_);
    return mapped_;
  }
  bool takeOwnership = false;

 private:
  IActionContext& context_;
  const kest::KsAlarm::ICategoryMap& categories_;
  std::mutex lock_;
  std::vector<std::string> mapped_;
};

class CoreAdapter final : public IActionContext, public kest::IConfigCallback {
 public:
  CoreAdapter() = default;
  ~CoreAdapter() override { shutdown(); }
  CoreAdapter(const CoreAdapter&) = delete;
  CoreAdapter& operator=(const CoreAdapter&) = delete;

  // Builds the core in the registry; 0 or the status that ends the start.
  int32_t onCreated(const Tavik::Pointer<kest::IRegistry>& registry) {
    registry_ = registry;
    handler_ = new RecordingHandler(*this, categories_);
    core_ = new kest::KsAlarm::CoreAlarmService(*handler_);
    if (registry->registerService(Tavik::Pointer<kest::IService>(handler_), nullptr) < 0 ||
        registry->registerService(Tavik::Pointer<kest::IService>(core_), nullptr) < 0)
      return kest::Code::ERR_ACTIVATION;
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
    for (const char* section : {"kest.Vigil.Core.Categories", "kest.Vigil.Core.Configuration", "kest.Vigil.Core"}) {
      if (config.registerCallback(name, section, this) < 0) return kest::Code::ERR_ACTIVATION;
      callbacks_.push_back(section);
    }
    return 0;
  }

  // The core block's cycle: the counts of active and pending alarms.
  void run(uint32_t& active, uint32_t& pending) { core_->getState(active, pending); }

  // What the block's recycling does: callbacks off, services out of the registry.
  void shutdown() {
    if (!registry_) return;
    for (const char* section : callbacks_) configService().unregisterCallback(registry_->getInstanceName(), section, this);
    callbacks_.clear();
    for (kest::IService* s : {static_cast<kest::IService*>(core_), static_cast<kest::IService*>(handler_)}) {
      if (s == nullptr) continue;
      registry_->unregisterService(Tavik::Pointer<kest::IService>(s));
      s->remove();
    }
    core_ = nullptr;
    handler_ = nullptr;
    registry_.reset();
  }

  // IConfigCallback
  void onData(const char*, const char* section, kest::IConfigReader& reader) override {
    if (core_ != nullptr) load_(section, reader, false);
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
  void setReaction(llvm::StringRef, AlarmSession&) override {}
  void sendMessage(AlarmSession&) override {}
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
  RecordingHandler& recordingHandler() { return *handler_; }
  kest::KsAlarm::CategoryMap& categories() { return categories_; }

 private:
  static kest::IConfigService& configService() {
    return *zrtest::findAs<kest::IConfigService>("kest.Com.Config").get();
  }
  void load_(llvm::StringRef section, kest::IConfigReader& reader, bool first) {
    if (section == "kest.Vigil.Core.Snippets") {
      if (first) core_->loadSnippetConfiguration(reader);  // snippets are not reloaded
    } else if (section == "kest.Vigil.Core.Categories") {
      core_->loadCategoryConfiguration(reader, categories_);
    } else if (section == "kest.Vigil.Core.Configuration") {
      core_->loadPropertyConfiguration(reader, nullptr);
    }
  }

  kest::KsAlarm::CategoryMap categories_;
  Tavik::Pointer<kest::IRegistry> registry_;
  RecordingHandler* handler_ = nullptr;
  kest::KsAlarm::CoreAlarmService* core_ = nullptr;
  std::vector<const char*> callbacks_;
};

}  // namespace vigiltest
