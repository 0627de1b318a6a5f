// The core block KsVigilCore: while Enable is TRUE its adapter owns the linked registry
// and runs one alarm system in it. onCreated builds and registers the core alarm
// service "kest.Vigil.Service", the handler "kest.Vigil.Handler" (over the mapping,
// this adapter as action context and the category map), the list handler
// "kest.Vigil.ListHandler" over the pending list, the reaction service
// "kest.Vigil.Reaction" and the query service "Vigil.Query" with the source
// "PendingAlarms"; then loads the five sections (mapping, snippets, categories,
// definitions with their monitors, queries) and follows changes of four of them. Every
// cycle runs the monitors and shows how many of the core's alarms are active and
// pending, and registers its web view (the pending list, the categories and the
// acknowledgements) at the web server. Only one core may run among the registries of
// one parent.
//
// A failed start leaves the registry as it was: what onCreated registered is
// unregistered and let go again, in reverse order, before the status is returned, so
// nothing reaches the discarded adapter and a retry finds no leftover handler.
//
// Contexts: onCreated, onService, onData and onBeforeShutdown run in the communication
// service's background context, run in the application task; the action-context
// operations come from whichever context changes a session, under the core alarm
// service's session lock for the session table.
#pragma once
#include <cstdint>
#include "Binding.hpp"
#include "KsVigil.h"
#include "kest/platform/IConfig.hpp"
#include "kest/query/QueryManager.hpp"
#include "kest/text/TextSystem.hpp"
#include "lists/ProjectedList.hpp"
#include "mapping/Action.hpp"
#include "mapping/Mapping.hpp"
#include "mapping/MessageHandler.hpp"
#include "mapping/ReactionService.hpp"
#include "mapping/StdHandlerService.hpp"
#include "monitor/Monitoring.hpp"
#include "query/PendingQuerySource.hpp"
#include "query/StdQueryService.hpp"
#include "service/CategoryMap.hpp"
#include "service/CoreAlarmService.hpp"
#include "view/View.hpp"

namespace kest {
namespace KsAlarm {

class CoreAdapter final : public ksvigil::VigilComponent<KsVigilCore_typ, ksvigil::Bindings::Core>,
                          public IConfigCallback,
                          public IActionContext {
 public:
  CoreAdapter();
  ~CoreAdapter() override;

  // Every cycle: the monitors, then the counts (kept by the core between changes).
  void run() override {
    KsVigilCore_typ* b = block();
    if (core_ == nullptr) return;
    monitoring_.run();
    uint32_t active, pending;
    if (!core_->keptState(active, pending)) {
      showCounted_(b);
      return;
    }
    b->ActiveAlarms = active;
    b->PendingAlarms = pending;
  }
  void onService(KV::IAbstractService* service) override;
  Status onCreated() override;
  bool onBeforeShutdown() override;
  FaceplateHandler webHandler() override;

  // IConfigCallback: a followed section changed.
  void onData(const char* registry, const char* section, IConfigReader& reader) override;

  // IActionContext
  void addOwnership(AlarmSession& session) override;
  void removeOwnership(AlarmSession& session) override;
  void setReaction(llvm::StringRef reaction, AlarmSession& session) override;
  void sendMessage(AlarmSession& session) override;
  Tavik::Pointer<IAlarmHandlerService> parent() override;
  Tavik::Pointer<IAlarmHandlerService> handler() override;
  const char* name() override;
  Ref<AlarmSession> createSession(llvm::StringRef name, bool keep) override;
  Ref<AlarmSession> findSession(llvm::StringRef name) override;

  // For tests and the library's own calls.
  ProjectedList& pendingList() { return list_; }
  QueryManager& queries() { return queryManager_; }
  CoreView& view() { return view_; }

 private:
  // The services registered so far by onCreated, in order, for undoing a failed start.
  struct Registered {
    IService* services[5] = {};
    uint32_t count = 0;
  };

  // The counts walked afresh and shown (a cycle after a change).
  __attribute__((noinline)) void showCounted_(KsVigilCore_typ* b);
  bool anotherCoreExists_();
  Status register_(Registered& done, IService* service, bool alternative);
  void undo_(Registered& done);
  Status loadConfiguration_();
  Tavik::Pointer<IRegistry> registryRef_() const { return Tavik::Pointer<IRegistry>(registry()); }

  ActionFactory actions_;
  Mapping mapping_;
  StdHandlerService* handler_ = nullptr;
  StdReactionService* reactions_ = nullptr;
  CoreAlarmService* core_ = nullptr;
  TextSystem texts_;
  MessageHandler messages_;
  Monitoring monitoring_;
  ProjectedList list_;
  PendingQuerySource pendingSource_;
  CategoryMap categories_;
  CoreView view_;
  StdQueryHandler queryHandler_;
  QueryManager queryManager_;
  StdQueryService* queryService_ = nullptr;
  bool subscribed_ = false;
};

}  // namespace KsAlarm
}  // namespace kest
