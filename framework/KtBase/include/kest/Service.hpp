// The service model on the component side: the implementation base of every service
// that a component registers (kest::ServiceBase), the typed casts by interface
// identifier (kest::serviceCast), weak references that the communication service
// fills and clears (kest::WeakServiceRef), and the accessor of the communication
// service (kest::kestCom).
//
// A word (a link's registry word, the KsComHandle word) is treated as an object only
// after the platform confirmed that it names a live registry or service; a registry
// that went away leaves a word that is refused, never followed.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include "kest/platform/IComService.hpp"
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IService.hpp"
#include "kest/platform/IServiceCallback.hpp"
#include "kest/platform/Pointer.hpp"
#include "zr/race_marks.h"

namespace kest {

// Base of a service over the interface I (derived from IService). The count starts at
// 0; release never destroys; remove destroys when the count is 0 or below.
template <class I>
class ServiceBase : public I {
 public:
  explicit ServiceBase(const char* instanceName) : name_(instanceName ? instanceName : "") {}
  ~ServiceBase() override {}
  ServiceBase(const ServiceBase&) = delete;
  ServiceBase& operator=(const ServiceBase&) = delete;

  int32_t acquire() override { return count_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  int32_t release() override { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  int32_t remove() override {
    int32_t c = count_.load(std::memory_order_acquire);
    if (c > 0) return c;
    delete this;
    return c;
  }
  uint32_t getClassification() const override { return KV::kServiceKind; }
  const char* getInstanceName() const override { return name_.c_str(); }
  bool hasInterface(const KV::IfIdentifierType& id) const override {
    return id == I::id_ || id == IService::id_;
  }
  void onRegistration(const Tavik::Pointer<IRegistry>& registry) override {
    if (registry != registry_) registry_ = registry;
  }
  void onUnregistration(const Tavik::Pointer<IRegistry>&) override { registry_.reset(); }
  void dumpInfo(IDataWriter& writer) override {
    writer.beginElement("BaseInfo");
    writer.addAttribute("Name", getInstanceName());
    writer.addAttributeUint("Classification", getClassification());
    writer.addAttributeUint("UID", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    writer.addAttributeInt("RefCount", count_.load(std::memory_order_relaxed));
    writer.endElement();
  }

  // The registry the service is registered in (empty when none).
  const Tavik::Pointer<IRegistry>& registry() const { return registry_; }
  int32_t referenceCount() const { return count_.load(std::memory_order_relaxed); }

 protected:
  Tavik::Pointer<IRegistry> registry_;
  std::string name_;
  std::atomic<int32_t> count_{0};
};

namespace Internal {
// The object the word names, acquired once, when the platform knows it as a live
// registry or service; else null. Checked and acquired in one step, so an object that
// goes away meanwhile is either refused or kept alive by the count.
KV::IAbstractService* acquireLiveObject(uint32_t word);

// Whether a service offers the interface I: it answers I's identifier and, for an
// interface whose number another one shares (it names its service in `serviceName_`),
// it is that service. So a text service is never taken for the transfer service.
template <class I, class = void>
struct ServiceNameOf {
  static bool matches(const KV::IAbstractService&) { return true; }
};
template <class I>
struct ServiceNameOf<I, std::void_t<decltype(I::serviceName_)>> {
  static bool matches(const KV::IAbstractService& service) {
    const char* name = service.getInstanceName();
    return name != nullptr && std::strcmp(name, I::serviceName_) == 0;
  }
};
template <class I>
bool offers(const KV::IAbstractService& service) {
  return service.hasInterface(I::id_) && ServiceNameOf<I>::matches(service);
}
}  // namespace Internal

// A found service -> the interface I, or empty (empty argument, interface missing).
template <class I, class S>
Tavik::Pointer<I> serviceCast(const Tavik::Pointer<S>& service) {
  static_assert(std::is_base_of<KV::IAbstractService, S>::value, "casts start from a service");
  if (!service || !Internal::offers<I>(*service)) return Tavik::Pointer<I>();
  return Tavik::Pointer<I>(static_cast<I*>(static_cast<KV::IAbstractService*>(service.get())));
}

// A word (link word or handle) -> the interface I, or empty: 0, a word that names no
// live registry or service, or an object without the interface.
template <class I>
Tavik::Pointer<I> serviceCast(uint32_t word) {
  if (word == 0) return Tavik::Pointer<I>();
  KV::IAbstractService* object = Internal::acquireLiveObject(word);
  if (object == nullptr) return Tavik::Pointer<I>();
  Tavik::Pointer<I> result;
  if (Internal::offers<I>(*object)) result = static_cast<I*>(object);
  object->release();
  return result;
}

// The accessor of the communication service "kest.Com" (uncounted; the service
// outlives every component).
class kestCom {
 public:
  // Looks up once, on the first call, and keeps that answer (also null) for good.
  static IComService* get();
  // The cached pointer; looks up again on every call while it is null.
  static IComService* tryGet();
  // Looks up on every call; never caches.
  static IComService* tryGetSafe();
};

namespace Internal {
namespace Comp {
namespace Platform {
IComService* handle();
}  // namespace Platform
}  // namespace Comp

// The policy of a weak reference: how it ends tracking at the communication service.
struct StdUnregister {
  static void track(IServiceRef* ref);
  static void untrack(IServiceRef* ref);
};
}  // namespace Internal

// A reference without a count to a service of interface I, filled by the communication
// service when a watched name (or a registry listener) reports a service and cleared
// when it goes away. One word: the address with two flag bits (bit 1: registered for
// tracking; bit 0: kept unchanged). Holders read it with lock(), which acquires the
// service for the time of their call.
template <class I, class Policy = Internal::StdUnregister>
class WeakServiceRef : public IServiceRef {
 public:
  WeakServiceRef() = default;
  ~WeakServiceRef() override { Policy::untrack(this); }
  WeakServiceRef(const WeakServiceRef&) = delete;
  WeakServiceRef& operator=(const WeakServiceRef&) = delete;

  void assign(KV::IAbstractService* service) override {
    uint32_t w = word_.load(std::memory_order_acquire);
    if (service != nullptr && address(w) == wordOf(service)) return;
    if (service != nullptr && (w & kTracked) == 0) {
      Policy::track(this);
      word_.fetch_or(kTracked, std::memory_order_acq_rel);
    }
    uint32_t keep = 0;
    if (service != nullptr && Internal::offers<I>(*service)) {
      if (service->acquire() > 0) keep = wordOf(service);
      service->release();
    }
    setAddress(keep);
  }

  void onService(KV::IAbstractService* service) override {
    if (service == nullptr) return;
    uint32_t w = word_.load(std::memory_order_acquire);
    if (address(w) == wordOf(service)) setAddress(0);
  }

  // The service counted for the caller's use, or empty.
  // The exchange that published the word orders the service's set-up before this use
  // (marked for the race checker, which does not see the atomic).
  Tavik::Pointer<I> lock() const {
    uint32_t a = address(word_.load(std::memory_order_acquire));
    zr_race_after(&word_);
    if (a < 4) return Tavik::Pointer<I>();
    return Tavik::Pointer<I>(static_cast<I*>(reinterpret_cast<KV::IAbstractService*>(static_cast<uintptr_t>(a))));
  }
  bool empty() const { return address(word_.load(std::memory_order_acquire)) < 4; }
  uint32_t word() const { return word_.load(std::memory_order_acquire); }

 private:
  static constexpr uint32_t kFlags = 3u, kTracked = 2u;
  static uint32_t address(uint32_t w) { return w & ~kFlags; }
  static uint32_t wordOf(KV::IAbstractService* s) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s));
  }
  void setAddress(uint32_t a) {
    zr_race_before(&word_);
    uint32_t w = word_.load(std::memory_order_relaxed);
    while (!word_.compare_exchange_weak(w, (w & kFlags) | a, std::memory_order_acq_rel)) {
    }
  }

  std::atomic<uint32_t> word_{0};
};
static_assert(sizeof(WeakServiceRef<IService>) == 8, "the interface and one word");

}  // namespace kest
