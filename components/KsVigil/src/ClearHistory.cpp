// The clear call: an application empties the alarm history of a linked registry from
// its cyclic task. The call looks the history service up in every call and hands the
// clearing to the communication service's background context, where it takes the
// history's lock; it returns at once and keeps no state.
#include "KsVigil.h"
#include "KsVigilInternal.hpp"
#include "history/HistoryClearProcess.hpp"
#include "history/HistoryService.hpp"

extern "C" __attribute__((visibility("default"))) DINT KsVigilClearHistory(KsComIdentType* KsLink) {
  using kest::KsAlarm::HistoryClearProcess;
  using kest::KsAlarm::IAlarmHistoryService;
  Tavik::Pointer<IAlarmHistoryService> history;
  const int32_t st = ksvigil::lookUpLinked(KsLink, kest::KsAlarm::HistoryService::SERVICE_NAME, history);
  if (st != 0) return st;
  kest::IComService* com = kest::kestCom::get();
  HistoryClearProcess* job = new HistoryClearProcess(history);
  // A refused job stays the caller's: it goes at once, and its hold on the history with it.
  if (com == nullptr || com->post(job, nullptr, 1, 0) < 0) {
    delete job;
    return ksVIGIL_ERR_ACTIVATION;
  }
  return ksVIGIL_NO_ERROR;
}
