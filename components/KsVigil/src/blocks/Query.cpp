// KsVigilQuery: runs a configured alarm query of the linked registry's query service
// ("Vigil.Query" of a core or a history block) and pages through its result. A rising
// Execute runs the query named by Name from the first row, a rising Next from the row
// behind the last row of the previous run. The rows go straight from the source into
// the application's arrays that the query's configuration binds; the block shows how
// many were written (Info.RowsRead), how many fit (Info.AvailableSpace) and whether
// more matching rows follow (Info.HasMoreRows). The run is a job of the background
// context, collected by the block in a later cycle. Also the block's faceplate.
#include <cstdint>
#include <cstring>
#include "Faceplate.hpp"
#include "KsVigil.h"
#include "ServiceCommand.hpp"
#include "kest/FaceplateAnswer.hpp"
#include "kest/platform/IFunction.hpp"
#include "query/StdQueryService.hpp"
#include "service/QuerySource.hpp"

namespace kest {
namespace KsAlarm {

namespace {
constexpr size_t kTextLength = 255;  // longest Name and Language taken

size_t boundedLength(const char* text) { return text != nullptr ? strnlen(text, kTextLength) : 0; }
}  // namespace

void webServiceFBKsVigilQuery(IDataReader* request, IDataWriter& answer, IDataReader& query, uint32_t instance);

namespace Internal {

// The posted job: one run of the named query through its own reference to the service.
// The cyclic side sets it up only while no run is posted and reads its result only
// once the run has ended.
class QueryFunction final : public AsyncProcess, public IFunction {
 public:
  ~QueryFunction() override = default;

  void setNew() {
    parameter_.useFrom = false;
    parameter_.from = 0;
  }
  void setFrom(uint32_t index) {
    parameter_.useFrom = true;
    parameter_.from = index;
  }
  void setLocale(const char* text) {
    const size_t n = boundedLength(text);
    if (n != 0) std::memcpy(locale_, text, n);
    locale_[n] = '\0';
  }
  // The name is the application's text, read when the job runs, up to the length it
  // had now.
  void prepare(const char* name) {
    name_ = name;
    nameLength_ = boundedLength(name);
    status = 0;
  }

  int32_t execute() override {
    parameter_.locale = locale_;
    Tavik::Pointer<IQueryService> query = service.lock();
    if (!query) {
      status = ksvigil::JobStatus::SERVICE_MISSING;
      return status;
    }
    char name[kTextLength + 1];
    if (nameLength_ != 0) std::memcpy(name, name_, nameLength_);
    name[nameLength_] = '\0';
    status = query->runQuery(name, &parameter_, &data);
    return 0;
  }

  WeakServiceRef<IQueryService> service;
  IQueryService::RunResult data{};
  int32_t status = 0;

 private:
  IQueryService::RunParameters parameter_;  // useLast stays false
  const char* name_ = nullptr;
  size_t nameLength_ = 0;
  char locale_[kTextLength + 1] = {};
};

}  // namespace Internal

class QueryAdapter final : public ksvigil::ServiceCommand<KsVigilQuery_typ, ksvigil::Bindings::Query, IQueryService,
                                                          Internal::QueryFunction> {
 public:
  // A cycle without an edge of the inputs and without a run in flight, the service
  // still bound, changes nothing and makes no call.
  void run() override {
    const KsVigilQuery_typ* b = block();
    if (stillConnected_() && !running() && (b->Execute != 0) == lastExecute_ && (b->Next != 0) == lastNext_ &&
        (b->ErrorReset != 0) == lastErrorReset_)
      return;
    runChanged_();
  }

  bool onBeforeShutdown() override {
    if (busy_()) return false;
    KsVigilQuery_typ* b = block();
    b->Info.RowsRead = 0;
    b->Info.HasMoreRows = 0;
    b->Info.AvailableSpace = 0;
    return true;
  }

  FaceplateHandler webHandler() override { return &webServiceFBKsVigilQuery; }

 private:
  __attribute__((noinline)) void runChanged_() {
    KsVigilQuery_typ* b = block();
    if (!connected_()) return;
    if (!running()) {
      if (b->Execute != 0 && !lastExecute_) {
        job_.setNew();
        startQuery_(b);
      } else if (b->Next != 0 && !lastNext_) {
        job_.setFrom(lastRow_ + 1);
        startQuery_(b);
      }
    }
    checkFunctionResult_(b);
    checkCommandsReset_(b);
    lastExecute_ = b->Execute != 0;
    lastNext_ = b->Next != 0;
    lastErrorReset_ = b->ErrorReset != 0;
  }

  void startQuery_(KsVigilQuery_typ* b) {
    if (b->Name == nullptr) {
      setStatus(ksVIGIL_ERR_NAME_NULL);
      return;
    }
    job_.setLocale(b->Language);
    job_.prepare(b->Name);
    post_();
  }

  // A run that the background context dropped did nothing, and one that failed wrote
  // no result: both leave Info as the previous run left it.
  void checkFunctionResult_(KsVigilQuery_typ* b) {
    if (!ended_()) return;
    if (aborted_()) {
      command().commandFailed(ksVIGIL_ERR_JOB_DROPPED);
    } else if (job_.status >= 0) {
      command().commandCompleted();
      if (job_.data.rowsWritten == 0) setStatus(ksVIGIL_INF_QUERY_NO_DATA);
      lastRow_ = job_.data.lastRowId;
      b->Info.RowsRead = job_.data.rowsWritten;
      b->Info.HasMoreRows = job_.status == QueryStatus::MORE_ROWS ? 1 : 0;
      b->Info.AvailableSpace = job_.data.rowCapacity;
    } else {
      command().commandFailed(job_.status);
    }
    collected_();
  }

  void checkCommandsReset_(KsVigilQuery_typ* b) {
    if (lastExecute_ && b->Execute == 0) command().commandReset();
    else if (lastNext_ && b->Next == 0) command().commandReset();
    if (!lastErrorReset_ && b->ErrorReset != 0) clearStatus();
  }

  bool lastExecute_ = false;
  bool lastNext_ = false;
  bool lastErrorReset_ = false;
  uint32_t lastRow_ = 0;
};

// The faceplate: members and types in the block's order, the values of one instance.
namespace {

using kest::Faceplate::Node;

void webServiceFBinitKsVigilQuery(IFaceplateService& fp, IDataWriter& w) {
  {
    Node fb(w, "Element", "KsVigilQuery", "FB");
    kest::Faceplate::members(fp, w, "In",
                             {{"KsLink", "KsComIdentType", "par", 0},
                              {"Enable", "BOOL", "par", 0},
                              {"ErrorReset", "BOOL", "par", 0},
                              {"Language", "STRING", "par", 0},
                              {"Mode", "KsVigilQueryModeEnum", "cmd", 0},
                              {"Name", "STRING", "cmd", 0},
                              {"Execute", "BOOL", "cmd", 0},
                              {"Next", "BOOL", "cmd", 0}});
    ksvigil::Faceplate::commandOutMembers(fp, w, "KsVigilQueryInfoType");
  }
  ksvigil::Faceplate::identType(fp, w);
  kest::Faceplate::enumeration(
      fp, w, "KsVigilQueryModeEnum",
      {{"ksVIGIL_QUERY_MODE_ALL", ksVIGIL_QUERY_MODE_ALL}, {"ksVIGIL_QUERY_MODE_NEW", ksVIGIL_QUERY_MODE_NEW}});
  kest::Faceplate::structure(fp, w, "KsVigilQueryInfoType",
                             {{"AvailableSpace", "UDINT", ""},
                              {"RowsRead", "UDINT", ""},
                              {"HasMoreRows", "BOOL", ""},
                              {"Diag", "KsVigilDiagType", ""}});
  ksvigil::Faceplate::diagTypes(fp, w);
}

void optionalText(IFaceplateService& fp, IDataWriter& w, const char* name, const char* text) {
  if (text != nullptr) fp.writeText(w, name, text);
  else fp.writeAbsent(w, name);
}

void webServiceFBcyclicKsVigilQuery(IFaceplateService& fp, IDataWriter& w, uint32_t instance) {
  const auto* fb = ksvigil::Faceplate::instance<KsVigilQuery_typ>(fp, w, instance);
  if (fb == nullptr) return;
  {
    Node e(w, "Element", "KsVigilQuery");
    {
      Node in(w, "Group", "In");
      fp.writeText(w, "KsLink", "");
      fp.writeBool(w, "Enable", fb->Enable != 0);
      fp.writeBool(w, "ErrorReset", fb->ErrorReset != 0);
      optionalText(fp, w, "Language", fb->Language);
      fp.writeInt(w, "Mode", static_cast<int32_t>(fb->Mode));
      optionalText(fp, w, "Name", fb->Name);
      fp.writeBool(w, "Execute", fb->Execute != 0);
      fp.writeBool(w, "Next", fb->Next != 0);
    }
    ksvigil::Faceplate::commandOutValues(fp, w, *fb);
  }
  ksvigil::Faceplate::linkElement(fp, w, "KsLink", 0, fb->KsLink);
  Node info(w, "Element", "Info", "KsVigilQueryInfoType");
  fp.writeUint(w, "AvailableSpace", fb->Info.AvailableSpace);
  fp.writeUint(w, "RowsRead", fb->Info.RowsRead);
  fp.writeBool(w, "HasMoreRows", fb->Info.HasMoreRows != 0);
  ksvigil::Faceplate::diagGroups(fp, w, fb->Info.Diag);
}

}  // namespace

void webServiceFBKsVigilQuery(IDataReader* request, IDataWriter& answer, IDataReader& query, uint32_t instance) {
  (void)request;
  kest::Faceplate::answer(ksvigil::Faceplate::com(), answer, query, instance, webServiceFBinitKsVigilQuery,
                          webServiceFBcyclicKsVigilQuery);
}

}  // namespace KsAlarm
}  // namespace kest

extern "C" __attribute__((visibility("default"))) void KsVigilQuery(KsVigilQuery_typ* inst) {
  kest::runComponent<kest::KsAlarm::QueryAdapter>(inst);
}
