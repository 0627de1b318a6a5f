// KsVigilAcknowledgeAll: acknowledges, on a rising Execute, every alarm of the linked
// core that may be acknowledged, and shows in every cycle how many are still
// unacknowledged. The adapter works through the list handler service of the core
// block's registry; the acknowledgement runs as a job in the background context,
// which the block collects in a later cycle. Also the block's faceplate.
#include <cstdint>
#include "Faceplate.hpp"
#include "KsVigil.h"
#include "ServiceCommand.hpp"
#include "kest/FaceplateAnswer.hpp"
#include "kest/platform/IFunction.hpp"
#include "lists/ListHandlerService.hpp"

namespace kest {
namespace KsAlarm {

void webServiceFBKsVigilAcknowledgeAll(IDataReader* request, IDataWriter& answer, IDataReader& query,
                                       uint32_t instance);

namespace Internal {

// The posted job: acknowledges through its own reference to the list service.
class AcknowledgeAllFunction final : public AsyncProcess, public IFunction {
 public:
  ~AcknowledgeAllFunction() override = default;

  int32_t execute() override {
    Tavik::Pointer<IAlarmListService> list = service.lock();
    if (!list) {
      result = ksvigil::JobStatus::SERVICE_MISSING;
      return result;
    }
    list->acquire();
    list->acknowledgeAll();
    list->release();
    return 0;
  }

  WeakServiceRef<IAlarmListService> service;
  int32_t result = 0;
};

}  // namespace Internal

class AcknowledgeAllAdapter final
    : public ksvigil::ServiceCommand<KsVigilAcknowledgeAll_typ, ksvigil::Bindings::AcknowledgeAll, IAlarmListService,
                                     Internal::AcknowledgeAllFunction> {
 public:
  // A cycle without an edge of the inputs and without a job in flight, the service
  // still bound, only shows the count.
  void run() override {
    KsVigilAcknowledgeAll_typ* b = block();
    if (stillConnected_() && !running() && (b->Execute != 0) == lastExecute_ &&
        (b->ErrorReset != 0) == lastErrorReset_) {
      b->Info.UnacknowledgedAlarms = unacknowledged_();
      return;
    }
    runChanged_();
  }

  bool onBeforeShutdown() override {
    if (busy_()) return false;
    block()->Info.UnacknowledgedAlarms = 0;
    return true;
  }

  FaceplateHandler webHandler() override { return &webServiceFBKsVigilAcknowledgeAll; }

 private:
  __attribute__((noinline)) void runChanged_() {
    KsVigilAcknowledgeAll_typ* b = block();
    if (!connected_()) return;
    if (!running() && b->Execute != 0 && !lastExecute_) {
      job_.result = 0;
      post_();
    }
    checkFunctionResult_(b);
    b->Info.UnacknowledgedAlarms = unacknowledged_();
    checkCommandsReset_(b);
    lastExecute_ = b->Execute != 0;
    lastErrorReset_ = b->ErrorReset != 0;
  }

  void checkFunctionResult_(KsVigilAcknowledgeAll_typ* b) {
    if (!ended_()) return;
    if (aborted_()) {
      command().commandFailed(ksVIGIL_ERR_JOB_DROPPED);
    } else if (job_.result >= 0) {
      command().commandCompleted();
      b->Info.UnacknowledgedAlarms = unacknowledged_();
    } else {
      command().commandFailed(job_.result);
    }
    collected_();
  }

  void checkCommandsReset_(KsVigilAcknowledgeAll_typ* b) {
    if (lastExecute_ && b->Execute == 0) command().commandReset();
    if (!lastErrorReset_ && b->ErrorReset != 0) clearStatus();
  }

  // The list's own count (kept by the list as alarms change), read through one counted
  // reference to the service; 0 while the service is gone.
  uint32_t unacknowledged_() const {
    const Tavik::Pointer<IAlarmListService> list = job_.service.lock();
    return list ? list->getUnacknowledgedCount() : 0;
  }

  bool lastExecute_ = false;
  bool lastErrorReset_ = false;
};

// The faceplate: members and types in the block's order, the values of one instance.
namespace {

using kest::Faceplate::Node;

void webServiceFBinitKsVigilAcknowledgeAll(IFaceplateService& fp, IDataWriter& w) {
  {
    Node fb(w, "Element", "KsVigilAcknowledgeAll", "FB");
    kest::Faceplate::members(fp, w, "In",
                             {{"KsLink", "KsComIdentType", "par", 0},
                              {"Enable", "BOOL", "par", 0},
                              {"ErrorReset", "BOOL", "par", 0},
                              {"Execute", "BOOL", "cmd", 0}});
    ksvigil::Faceplate::commandOutMembers(fp, w, "KsVigilAcknowledgeAllInfoType");
  }
  ksvigil::Faceplate::identType(fp, w);
  kest::Faceplate::structure(fp, w, "KsVigilAcknowledgeAllInfoType",
                             {{"UnacknowledgedAlarms", "UDINT", ""}, {"Diag", "KsVigilDiagType", ""}});
  ksvigil::Faceplate::diagTypes(fp, w);
}

void webServiceFBcyclicKsVigilAcknowledgeAll(IFaceplateService& fp, IDataWriter& w, uint32_t instance) {
  const auto* fb = ksvigil::Faceplate::instance<KsVigilAcknowledgeAll_typ>(fp, w, instance);
  if (fb == nullptr) return;
  {
    Node e(w, "Element", "KsVigilAcknowledgeAll");
    {
      Node in(w, "Group", "In");
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb->Enable != 0);
      fp.writeBool(w, "ErrorReset", fb->ErrorReset != 0);
      fp.writeBool(w, "Execute", fb->Execute != 0);
    }
    ksvigil::Faceplate::commandOutValues(fp, w, *fb);
  }
  ksvigil::Faceplate::linkElement(fp, w, "KsLink", 0, fb->KsLink);
  Node info(w, "Element", "Info", "KsVigilAcknowledgeAllInfoType");
  fp.writeUint(w, "UnacknowledgedAlarms", fb->Info.UnacknowledgedAlarms);
  ksvigil::Faceplate::diagGroups(fp, w, fb->Info.Diag);
}

}  // namespace

void webServiceFBKsVigilAcknowledgeAll(IDataReader* request, IDataWriter& answer, IDataReader& query,
                                       uint32_t instance) {
  (void)request;
  kest::Faceplate::answer(ksvigil::Faceplate::com(), answer, query, instance, webServiceFBinitKsVigilAcknowledgeAll,
                          webServiceFBcyclicKsVigilAcknowledgeAll);
}

}  // namespace KsAlarm
}  // namespace kest

extern "C" __attribute__((visibility("default"))) void KsVigilAcknowledgeAll(KsVigilAcknowledgeAll_typ* inst) {
  kest::runComponent<kest::KsAlarm::AcknowledgeAllAdapter>(inst);
}
