// "kest.Com.Transfer": keeps the components' process-variable references current.
// A registered reference is resolved against the table of named variables at once and
// again whenever the table changes for its variable: update with type, address, size,
// element count and first index when the name resolves, setInvalid when it does not;
// zr_pv_refresh suspends the references of a variable before it updates them again,
// as a controller does while it replaces the variable's module.
#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>
#include "guard.hpp"
#include "../com/platform_service.hpp"
#include "../pv/pv_internal.h"
#include "zr/sim/fault.h"
#include "zr/sim/pv.h"

namespace {

class TransferService final : public zr::com::PlatformService<kest::ITransferService> {
 public:
  TransferService() : PlatformService("kest.Com.Transfer") {}

  int32_t registerReference(kest::IPvReference* reference) override {
    if (zr_fault_hit("transfer.register")) return FAULT;
    if (!reference) return REFERENCE_NULL;
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (std::find(refs_.begin(), refs_.end(), reference) != refs_.end()) return ALREADY;
    if (!zr::guarded(false, [&] { refs_.push_back(reference); return true; })) return FAULT;  // out of memory
    resolve(*reference);
    return 0;
  }

  int32_t unregisterReference(kest::IPvReference* reference) override {
    if (zr_fault_hit("transfer.unregister")) return FAULT;
    if (!reference) return REFERENCE_NULL;
    std::lock_guard<std::recursive_mutex> g(lock_);
    auto it = std::find(refs_.begin(), refs_.end(), reference);
    if (it != refs_.end()) refs_.erase(it);  // an unknown reference is no error
    return 0;
  }

  // The table changed for the variable `root` ("" for all): resolve its references.
  void changed(const std::string& root, bool suspendFirst) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    std::vector<kest::IPvReference*> copy = refs_;  // a callback may (un)register
    for (kest::IPvReference* r : copy) {
      if (std::find(refs_.begin(), refs_.end(), r) == refs_.end()) continue;
      if (!root.empty() && rootOf(r->name()) != root) continue;
      if (suspendFirst) r->suspend();
      resolve(*r);
    }
  }

  void reset() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    std::vector<kest::IPvReference*>().swap(refs_);  // its memory too: a reset platform holds none
  }

 private:
  static std::string_view rootOf(const char* name) {
    std::string_view n = name ? name : "";
    return n.substr(0, n.find_first_of(".["));
  }

  static void resolve(kest::IPvReference& r) {
    zr::pv::Resolved at;
    if (zr::pv::resolve(r.name(), at) != 0 || at.null_reference) {
      r.setInvalid();
      return;
    }
    UDINT iec = 0, length = 0, dimension = 0;
    zr::pv::describe(at.type, iec, length, dimension);
    const bool array = at.type->kind == zr_pv_type::Kind::Array;
    r.update(static_cast<IEC_TYPE>(iec), reinterpret_cast<void*>(at.address), length,
             array ? dimension : 1, array ? at.type->first : 0);
  }

  std::recursive_mutex lock_;
  std::vector<kest::IPvReference*> refs_;
};

TransferService& service() {
  static TransferService s;
  return s;
}

void onTableChange(const std::string& name, bool refresh) { service().changed(name, refresh); }
void resetTransfer() { service().reset(); }

struct Boot {
  Boot() { zr::pv::set_change_listener(&onTableChange); }
} g_boot;

const bool g_published = zr::com::publish(&service(), &resetTransfer, 60);

}  // namespace
