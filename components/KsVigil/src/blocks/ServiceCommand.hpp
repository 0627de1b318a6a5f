// What the command blocks that work through one service of their registry share
// (KsVigilAcknowledgeAll over the core's list handler, KsVigilQuery over a query
// service): the service bound to the adapter and to its job by weak references as the
// registry reports it, activation only once it is bound (0x4092E008 until then), the
// block suspended while it is gone and taken up again when it is back, and the job
// posted to the background context and collected when it has ended.
//
// The job is an AsyncProcess and an IFunction with a weak reference `service`; the
// block's `run` calls `connected_()` first and acts on its commands only while that
// answers true. A cycle in which `stillConnected_()` holds, no job is running and no
// input changed may skip both, since they would change nothing.
#pragma once
#include <cstdint>
#include "Binding.hpp"
#include "KsVigil.h"
#include "kest/Service.hpp"
#include "time/AsyncProcess.hpp"

namespace ksvigil {

namespace JobStatus {
constexpr int32_t SERVICE_MISSING = static_cast<int32_t>(0xC09003E9u);  // a required service is missing
}  // namespace JobStatus

template <class Block, class B, class Service, class Job>
class ServiceCommand : public VigilComponent<Block, B> {
 public:
  kest::Status onCreated() override { return 0; }

  void onService(KV::IAbstractService* service) override {
    if (service == nullptr || !service->hasInterface(Service::id_)) return;
    job_.service.assign(kest::serviceCast<Service>(Tavik::Pointer<KV::IAbstractService>(service)).get());
    service_.assign(service);
  }

  bool onBeforeActive(bool) override {
    if (!service_.empty()) {
      this->clearStatus();
      return true;
    }
    this->setStatus(ksVIGIL_INF_WAIT_CORE_FB);
    return false;
  }

 protected:
  // True while the service is bound and was bound in the previous cycle: connected_()
  // would change nothing and answer true.
  bool stillConnected_() const { return connected_now_ && !service_.empty(); }

  // The service lost shows 0x4092E008 once; bound again, the status is cleared.
  bool connected_() {
    if (connected_now_ && service_.empty()) {
      this->setStatus(ksVIGIL_INF_WAIT_CORE_FB);
      connected_now_ = false;
    } else if (!connected_now_ && !service_.empty()) {
      this->clearStatus();
      connected_now_ = true;
    }
    return connected_now_;
  }

  // Posts the job and starts the command; a refused post fails the command at once,
  // since nothing runs.
  void post_() {
    const kest::Status posted = this->postJob(&job_, job_.token(), false);
    if (posted < 0) {
      job_.reset();
      this->command().commandStarted();
      this->command().commandFailed(posted);
      return;
    }
    job_.posted();
    this->command().commandStarted();
    running_ = true;
  }

  // True once a posted job has ended (completed, failed or aborted) and is not yet
  // collected.
  bool ended_() const { return running_ && job_.done(); }
  bool aborted_() const { return job_.source().state() == kest::AsyncState::ABORTED; }
  // Ready for the next job.
  void collected_() {
    job_.reset();
    running_ = false;
  }
  // True while a posted job has not ended: the block does not shut down then.
  bool busy_() const { return running_ && !job_.done(); }
  bool running() const { return running_; }

  Job job_;

 private:
  kest::WeakServiceRef<Service> service_;
  bool connected_now_ = false;
  bool running_ = false;
};

}  // namespace ksvigil
