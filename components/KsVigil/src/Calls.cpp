// The function-style calls: an application's cyclic task sets, resets, acknowledges and
// tests alarms and reactions in the alarm service of a linked registry. Every call looks
// the service up again, works synchronously in the caller's task and keeps no state;
// the services take their own locks.
#include <cstring>
#include "KsVigil.h"
#include "KsVigilInternal.hpp"
#include "kest/alarm/VigilService.hpp"
#include "mapping/ReactionService.hpp"
#include "session/AtomicSessionState.hpp"

namespace ksvigil {
namespace {

using kest::IAlarmSession;
using kest::IVigilService;
using kest::KsAlarm::AtomicSessionState;

bool missingName(const char* name) { return name == nullptr || name[0] == '\0'; }

// The session's state word against a state other than NONE.
bool stateMatches(uint32_t word, KsVigilStateEnum state) {
  switch (state) {
    case ksVIGIL_STATE_ACTIVE: return (word & AtomicSessionState::ACTIVE) != 0;
    case ksVIGIL_STATE_INACTIVE: return (word & AtomicSessionState::ACTIVE) == 0;
    case ksVIGIL_STATE_ACKNOWLEDGED: return (word & AtomicSessionState::ACKNOWLEDGED) != 0;
    case ksVIGIL_STATE_UNACKNOWLEDGED: return (word & AtomicSessionState::ACKNOWLEDGED) == 0;
    default: return false;
  }
}

// The found session's reset or acknowledgement; the session's own answer is not
// reported.
enum class Act { RESET, ACKNOWLEDGE };
int32_t act(IAlarmSession* session, Act what) {
  if (what == Act::RESET) session->reset();
  else session->acknowledge();
  session->release();
  return ksVIGIL_NO_ERROR;
}

uint32_t modeOf(Act what) {
  return what == Act::RESET ? IVigilService::RAISED_HERE : IVigilService::OWNED_BY_CORE;
}

int32_t byName(KsComIdentType* link, const char* name, Act what) {
  if (name == nullptr) return ksVIGIL_ERR_NAME_NULL;
  if (name[0] == '\0') return ksVIGIL_ERR_NAME_EMPTY;
  Tavik::Pointer<IVigilService> service;
  const int32_t st = lookUpLinked(link, kVigilServiceName, service);
  if (st != 0) return st;
  IAlarmSession* session = nullptr;
  if (service->findSessionByName(name, &session, modeOf(what)) != 0 || session == nullptr)
    return ksVIGIL_ERR_ALARM_NOT_ACTIVE;
  return act(session, what);
}

int32_t byId(KsComIdentType* link, UDINT id, Act what) {
  Tavik::Pointer<IVigilService> service;
  const int32_t st = lookUpLinked(link, kVigilServiceName, service);
  if (st != 0) return st;
  IAlarmSession* session = nullptr;
  if (service->findSessionById(id, &session, modeOf(what)) != 0 || session == nullptr)
    return ksVIGIL_ERR_ALARM_NOT_ACTIVE;
  return act(session, what);
}

// The answer of the state tests for a look-up's result: a missing session is in state
// NONE only; a found one never is.
template <class Find>
BOOL checkState(KsComIdentType* link, KsVigilStateEnum state, Find find) {
  Tavik::Pointer<IVigilService> service;
  if (lookUpLinked(link, kVigilServiceName, service) != 0) return 0;
  IAlarmSession* session = nullptr;
  if (find(*service, &session) != 0 || session == nullptr) return state == ksVIGIL_STATE_NONE ? 1 : 0;
  const bool match = state != ksVIGIL_STATE_NONE && stateMatches(session->getState(), state);
  session->release();
  return match ? 1 : 0;
}

}  // namespace
}  // namespace ksvigil

using namespace ksvigil;

extern "C" {

__attribute__((visibility("default"))) UDINT KsVigilSet(KsComIdentType* KsLink, const char* Name) {
  Tavik::Pointer<IVigilService> service;
  if (lookUpLinked(KsLink, kVigilServiceName, service) != 0) return 0;
  uint32_t id = 0;
  return service->createOrSetExisting(Name, &id, nullptr) >= 0 ? id : 0;
}

__attribute__((visibility("default"))) DINT KsVigilReset(KsComIdentType* KsLink, const char* Name) {
  return byName(KsLink, Name, Act::RESET);
}

__attribute__((visibility("default"))) DINT KsVigilResetID(KsComIdentType* KsLink, UDINT InstanceID) {
  return byId(KsLink, InstanceID, Act::RESET);
}

__attribute__((visibility("default"))) DINT KsVigilAcknowledge(KsComIdentType* KsLink, const char* Name) {
  return byName(KsLink, Name, Act::ACKNOWLEDGE);
}

__attribute__((visibility("default"))) DINT KsVigilAcknowledgeID(KsComIdentType* KsLink, UDINT InstanceID) {
  return byId(KsLink, InstanceID, Act::ACKNOWLEDGE);
}

__attribute__((visibility("default"))) BOOL KsVigilCheckState(KsComIdentType* KsLink, const char* Name,
                                                              KsVigilStateEnum State) {
  if (missingName(Name)) return 0;
  return checkState(KsLink, State, [Name](IVigilService& s, IAlarmSession** out) {
    return s.findSessionByName(Name, out, IVigilService::RAISED_HERE);
  });
}

__attribute__((visibility("default"))) BOOL KsVigilCheckStateID(KsComIdentType* KsLink, UDINT InstanceID,
                                                                KsVigilStateEnum State) {
  if (InstanceID == 0) return 0;
  return checkState(KsLink, State, [InstanceID](IVigilService& s, IAlarmSession** out) {
    return s.findSessionById(InstanceID, out, IVigilService::RAISED_HERE);
  });
}

__attribute__((visibility("default"))) BOOL KsVigilCheckReaction(KsComIdentType* KsLink, const char* Name) {
  if (missingName(Name)) return 0;
  Tavik::Pointer<kest::KsAlarm::IReactionService> reactions;
  if (lookUpLinked(KsLink, kReactionServiceName, reactions) != 0) return 0;
  return reactions->isReactionSet(llvm::StringRef(Name, std::strlen(Name))) ? 1 : 0;
}

}  // extern "C"
