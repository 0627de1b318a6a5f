// KsVigilAcknowledgeAll: acknowledges, on a rising Execute, every alarm of the linked
// core that may be acknowledged, and shows in every cycle how many are still
// unacknowledged. The adapter works through the list handler service of the core
// block's registry; the acknowledgement runs as a job in the background context,
// which the block collects in a later cycle. Also the block's faceplate.
#include <cstdint>
#include "Binding.hpp"
#include "Faceplate.hpp"
#include "KsVigil.h"
#include "kest/FaceplateAnswer.hpp"
#include "kest/Service.hpp"
#include "kest/platform/IFunction.hpp"
#include "lists/ListHandlerService.hpp"
#include "time/AsyncProcess.hpp"

namespace kest {
namespace KsAlarm {

namespace {
constexpr int32_t kServiceMissing = static_cast<int32_t>(0xC09003E9u);  // a required service is missing
constexpr int32_t kJobAborted = static_cast<int32_t>(0x80000007u);      // the background context dropped the job
}  // namespace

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
      result = kServiceMissing;
      return kServiceMissing;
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
    : public ksvigil::VigilComponent<KsVigilAcknowledgeAll_typ, ksvigil::Bindings::AcknowledgeAll> {
 public:
  Status onCreated() override { return 0; }

  void onService(KV::IAbstractService* service) override {
    if (service == nullptr || !service->hasInterface(IAlarmListService::id_)) return;
    job_.service.assign(serviceCast<IAlarmListService>(Tavik::Pointer<KV::IAbstractService>(service)).get());
    list_.assign(service);
  }

  bool onBeforeActive(bool) override {
    if (!list_.empty()) {
      clearStatus();
      return true;
    }
    setStatus(ksVIGIL_INF_WAIT_CORE_FB);
    return false;
  }

  void run() override {
    KsVigilAcknowledgeAll_typ* b = block();
    validateParentConnection_();
    if (!connected_) return;
    if (jobState_ == 0 && b->Execute != 0 && !lastExecute_) start_();
    checkFunctionResult_(b);
    b->Info.UnacknowledgedAlarms = unacknowledged_();
    checkCommandsReset_(b);
    lastExecute_ = b->Execute != 0;
    lastErrorReset_ = b->ErrorReset != 0;
  }

  bool onBeforeShutdown() override {
    if (jobState_ != 0 && !job_.done()) return false;
    block()->Info.UnacknowledgedAlarms = 0;
    return true;
  }

  FaceplateHandler webHandler() override { return &webServiceFBKsVigilAcknowledgeAll; }

 private:
  void validateParentConnection_() {
    if (connected_ && list_.empty()) {
      setStatus(ksVIGIL_INF_WAIT_CORE_FB);
      connected_ = false;
    } else if (!connected_ && !list_.empty()) {
      clearStatus();
      connected_ = true;
    }
  }

  void start_() {
    job_.result = 0;
    const Status posted = postJob(&job_, job_.token(), false);
    if (posted < 0) {
      // Refused: nothing runs, so the command fails at once.
      job_.reset();
      command().commandStarted();
      command().commandFailed(posted);
      return;
    }
    job_.posted();
    command().commandStarted();
    jobState_ = 1;
  }

  void checkFunctionResult_(KsVigilAcknowledgeAll_typ* b) {
    if (jobState_ == 0 || !job_.done()) return;
    if (job_.source().state() == AsyncState::ABORTED) {
      command().commandFailed(kJobAborted);
    } else if (job_.result >= 0) {
      command().commandCompleted();
      b->Info.UnacknowledgedAlarms = unacknowledged_();
    } else {
      command().commandFailed(job_.result);
    }
    job_.reset();
    jobState_ = 0;
  }

  void checkCommandsReset_(KsVigilAcknowledgeAll_typ* b) {
    if (lastExecute_ && b->Execute == 0) command().commandReset();
    if (!lastErrorReset_ && b->ErrorReset != 0) clearStatus();
  }

  uint32_t unacknowledged_() {
    Tavik::Pointer<IAlarmListService> list = job_.service.lock();
    if (!list) return 0;
    list->acquire();
    const uint32_t n = list->getUnacknowledgedCount();
    list->release();
    return n;
  }

  Internal::AcknowledgeAllFunction job_;
  WeakServiceRef<IAlarmListService> list_;
  bool connected_ = false;
  bool lastExecute_ = false;
  bool lastErrorReset_ = false;
  uint32_t jobState_ = 0;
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
