// The communication service "kest.Com": the background job queue, registration of
// services at the main registry, look-up by name and kind, watching a name for weak
// references and tracking them, and the empty-link notice.
//
// Slot order: the IService operations, then enqueue, post, dump, registerService,
// unregisterService, findService, watch, emptyLinkNotice, track, untrack.
// enqueue and post behave alike (see IFunction.hpp for the job contract); both refuse
// with a negative status when the job is null or their fault point ("com.enqueue",
// "com.post") is armed.
#pragma once
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IService.hpp"
#include "kest/platform/IServiceCallback.hpp"

namespace kest {

class IComService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x16816CEBu};

  virtual int32_t enqueue(IFunction* job, IAsyncResult* result, uint32_t owned, uint32_t reserved) = 0;
  virtual int32_t post(IFunction* job, IAsyncResult* result, uint32_t owned, uint32_t reserved) = 0;
  // Queues a dump of the service's state into file `file` on `device`; the outcome
  // reaches `result` from the background context (fault "com.dump" refuses).
  virtual int32_t dump(const char* file, const char* device, IAsyncResult* result) = 0;
  // Registers at the main registry "kest.Com.Main" (fault "com.register").
  virtual int32_t registerService(const Tavik::Pointer<IService>& service, IService* owner) = 0;
  virtual int32_t unregisterService(const Tavik::Pointer<IService>& service) = 0;
  // kind 0x300001: a service registered at the communication service; kind 0x300002:
  // a registry by name (the roots, then any live registry).
  virtual void findService(Tavik::Pointer<KV::IAbstractService>& out, const char* name, uint32_t kind) = 0;
  // ref->assign(service) whenever a service is registered under `name` (at once when
  // one is there), ref->onService(service) when it goes; negative = cannot be watched
  // (null name or reference, fault "com.watch").
  virtual int32_t watch(const char* name, uint32_t kind, IServiceRef* ref) = 0;
  virtual int32_t emptyLinkNotice(uint32_t argument) = 0;
  // ref->onService(service) whenever any service goes away (unregistered anywhere).
  virtual int32_t track(IServiceRef* ref) = 0;
  // Ends track and watch for the reference; no call reaches it after this returns.
  virtual int32_t untrack(IServiceRef* ref) = 0;
};

}  // namespace kest
