// An action context without a core, for running a mapping or its actions alone: it
// counts the ownerships it is asked to take and every other request, has no parent or
// own handler, and finds or makes no session unless a derived class does.
#pragma once
#include <cstdint>
#include "service/HandlerService.hpp"

namespace zrtest {

class CountingActionContext : public kest::KsAlarm::IActionContext {
 public:
  using AlarmSession = kest::KsAlarm::AlarmSession;
  void addOwnership(AlarmSession&) override { ++owned, ++calls; }
  void removeOwnership(AlarmSession&) override { ++calls; }
  void setReaction(llvm::StringRef, AlarmSession&) override { ++calls; }
  void sendMessage(AlarmSession&) override { ++calls; }
  Tavik::Pointer<kest::KsAlarm::IAlarmHandlerService> parent() override { return {}; }
  Tavik::Pointer<kest::KsAlarm::IAlarmHandlerService> handler() override { return {}; }
  const char* name() override { return "Alone"; }
  kest::KsAlarm::Ref<AlarmSession> createSession(llvm::StringRef, bool) override { return {}; }
  kest::KsAlarm::Ref<AlarmSession> findSession(llvm::StringRef) override { return {}; }

  uint64_t owned = 0;
  uint64_t calls = 0;
};

}  // namespace zrtest
