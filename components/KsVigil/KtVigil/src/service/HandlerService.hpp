// The door through which alarm sessions reach a core's mapping, and the services of a
// core that mapping actions use. Each core registers one handler service
// ("kest.Vigil.Handler") in its registry: the core alarm service asks it to map every
// session that becomes active there, a child core's alarm service and the local alarm
// services of components below it hand it their sessions. The core's adapter
// implements the action context.
//
// Slot orders are part of the contract with separately built libraries:
// - IAlarmHandlerService: the IService operations, then executeActionInContext,
//   mapSession, parent, getCategoryMapping, context.
// - IActionContext: the two destructor slots, then addOwnership, removeOwnership,
//   setReaction, sendMessage, parent, handler, name, createSession, findSession.
#pragma once
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IService.hpp"
#include "kest/platform/Pointer.hpp"
#include "llvm/ADT/StringRef.h"
#include "session/AlarmSession.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

class Action;
class ICategoryMap;
class IActionContext;

class IAlarmHandlerService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xC3EF8550u};

  // Runs one action on the session in this core.
  virtual void executeActionInContext(AlarmSession& session, Action& action) = 0;
  // Maps a session in this core; `context` (may be null) is the path of the registry
  // the session comes from, under which the core maps it.
  virtual void mapSession(const char* context, AlarmSession& session) = 0;
  // The registry this service is registered in.
  virtual const Tavik::Pointer<IRegistry>& parent() = 0;
  virtual const ICategoryMap& getCategoryMapping() = 0;
  virtual IActionContext& context() = 0;
};

class IActionContext {
 public:
  virtual ~IActionContext() {}
  // Records the session as one the core owns (its pending list) and makes the core's
  // registry its owner; removeOwnership undoes both.
  virtual void addOwnership(AlarmSession& session) = 0;
  virtual void removeOwnership(AlarmSession& session) = 0;
  virtual void setReaction(llvm::StringRef reaction, AlarmSession& session) = 0;
  virtual void sendMessage(AlarmSession& session) = 0;
  // The handler service of the core in the registry above (empty when none).
  virtual Tavik::Pointer<IAlarmHandlerService> parent() = 0;
  // This core's own handler service (empty before it exists).
  virtual Tavik::Pointer<IAlarmHandlerService> handler() = 0;
  virtual const char* name() = 0;
  // A new, activated session of the alarm (empty on failure); with `keep` the core
  // records it so that findSession finds it.
  virtual Ref<AlarmSession> createSession(llvm::StringRef name, bool keep) = 0;
  // A recorded session of the alarm; a dotted name is a core path and an alarm name.
  virtual Ref<AlarmSession> findSession(llvm::StringRef name) = 0;
};

}  // namespace KsAlarm
}  // namespace kest
