// KsComDump: asks the communication service for a dump of its state into a file on a
// device and follows the request's result in later cycles. Each block instance follows
// its own request: the result source and token belong to the instance (kept by the
// library, found by the instance's address, created at its first request), so a
// second instance's request never takes over a running one's result. An instance's
// record is freed once its request has ended and the block is disabled, so the
// records do not pile up with every instance address ever used.
#include <unordered_map>
#include "KsComInternal.hpp"
#include "kest/AsyncResult.hpp"
#include "kest/EventArgs.hpp"
#include "kest/ExitList.hpp"
#include "kest/Log.hpp"
#include "kest/PlatformHeap.hpp"
#include "kv/Mutex.hpp"

namespace kscom {
namespace {

struct DumpResult : kest::Internal::PlatformHeapObject {
  kest::AsyncResultSource<> source;
  kest::AsyncResultToken<> token{&source};
};

// A record lives while its block is enabled or its request runs (the communication
// service may hold its token until the request ends); the table lives as long as the
// library.
struct DumpResults {
  std::unordered_map<const void*, DumpResult*> byInstance;
  ~DumpResults() {
    for (auto& r : byInstance) delete r.second;
  }
};
DumpResults* g_results = nullptr;
KV::Core::Mutex g_resultsLock{"kest.Com.Dump"};

void dropResults() {
  KV::Core::MutexLock g(g_resultsLock);
  delete g_results;
  g_results = nullptr;
}

DumpResult* resultOf(const void* instance, bool create) {
  KV::Core::MutexLock g(g_resultsLock);
  if (g_results == nullptr) {
    if (!create) return nullptr;
    g_results = new DumpResults;
    kest_atexit(dropResults);
  }
  auto it = g_results->byInstance.find(instance);
  if (it != g_results->byInstance.end()) return it->second;
  if (!create) return nullptr;
  DumpResult* r = new DumpResult;
  if (r != nullptr) g_results->byInstance.emplace(instance, r);
  return r;
}

// Frees the instance's record unless the communication service may still report
// through its token (a request that has not ended).
void forgetResult(const void* instance) {
  KV::Core::MutexLock g(g_resultsLock);
  if (g_results == nullptr) return;
  auto it = g_results->byInstance.find(instance);
  if (it == g_results->byInstance.end() || it->second->source.isRunning()) return;
  delete it->second;
  g_results->byInstance.erase(it);
}

}  // namespace
}  // namespace kscom

extern "C" __attribute__((visibility("default"))) void KsComDump(KsComDump_typ* inst) {
  if (inst == nullptr) return;
  if (!inst->Execute) {
    inst->Done = 0;
    inst->Error = 0;
    inst->StatusID = 0;
  }
  if (inst->Enable && inst->Execute && !inst->ExecuteOld && !inst->Busy) {
    inst->DeviceName[sizeof inst->DeviceName - 1] = '\0';
    inst->FileName[sizeof inst->FileName - 1] = '\0';
    if (inst->DeviceName[0] == '\0') {
      inst->Error = 1;
      inst->StatusID = ksCOM_ERR_INVALID_FILE_DEV;
    } else if (inst->FileName[0] == '\0') {
      inst->Error = 1;
      inst->StatusID = ksCOM_ERR_INVALID_FILE_NAME;
    } else {
      kscom::DumpResult* r = kscom::resultOf(inst, true);
      if (r != nullptr) r->source.reset();
      kest::IComService* com = kscom::getCom();
      const int32_t st = r != nullptr && com != nullptr ? com->dump(inst->FileName, inst->DeviceName, &r->token)
                                                        : kest::Code::ERR_ACTIVATION;
      if (st < 0) {
        inst->Error = 1;
        inst->StatusID = st;
      } else {
        inst->Busy = 1;
        inst->Error = 0;
        inst->StatusID = 0;
      }
    }
  }
  inst->ExecuteOld = inst->Execute;
  inst->Active = inst->Enable ? 1 : inst->Busy;
  if (!inst->Busy) {
    if (!inst->Enable) kscom::forgetResult(inst);
    return;
  }
  kscom::DumpResult* r = kscom::resultOf(inst, false);
  const int32_t state = r != nullptr ? r->source.state() : kest::AsyncState::ABORTED;
  if (state == kest::AsyncState::COMPLETED) {
    inst->Busy = 0;
    inst->Done = 1;
    inst->Error = 0;
  } else if (state == kest::AsyncState::FAILED || state == kest::AsyncState::ABORTED) {
    const int32_t status = r != nullptr ? r->source.status() : kest::Code::ASYNC_ABORTED;
    if (status < 0) {
      kest::Internal::sendWith(kest::Log::event(status, ksCOM_ERR_FILE_SYSTEM, "kest.Com.Dump"),
                               inst->FileName, inst->DeviceName);
      inst->StatusID = ksCOM_ERR_FILE_SYSTEM;
    } else {
      inst->StatusID = 0;
    }
    inst->Busy = 0;
    inst->Done = 0;
    inst->Error = 1;
  }
  if (!inst->Busy && !inst->Enable) kscom::forgetResult(inst);
}
