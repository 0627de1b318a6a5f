// How a platform service joins the communication service. A platform service is one
// object that lives as long as the process (libraries may cache it uncounted); it is
// registered in "kest.Com.Main" under its instance name at boot and again after every
// zr_platform_reset(), after its reset function has put it back into its boot state.
//
// Adding one (e.g. "kest.Com.XML" in platform/src/xml/):
//   class XmlService final : public zr::com::PlatformService<kest::IXmlService> {
//    public: XmlService() : PlatformService("kest.Com.XML") {}  ...  };
//   XmlService& xml() { static XmlService s; return s; }
//   void resetXml() { /* drop documents */ }
//   const bool published = zr::com::publish(&xml(), resetXml, 50);
// Lower `order` boots first. zr_com_withdraw(name) makes it absent for a test.
#pragma once
#include <atomic>
#include <type_traits>
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IService.hpp"

namespace zr::com {

// Registers `service` now (when the communication service has booted) and after every
// reset; `reset` (may be null) runs first each time. Returns true (for static init).
bool publish(kest::IService* service, void (*reset)(), int order);

// The IObject / IAbstractService / IService part of a platform service: a plain count
// (release never destroys, remove never destroys), the instance name, hasInterface
// for I, for the other forms of it that the service also answers (`Also`: the bases
// of I that carry an identifier of their own, e.g. IConfigServiceV1 over
// IConfigService) and for IService, the "BaseInfo" dump. Registration changes
// nothing in it.
template <class I, class... Also>
class PlatformService : public I {
 public:
  explicit PlatformService(const char* name) : name_(name) {}
  int32_t acquire() override { return count_.fetch_add(1) + 1; }
  int32_t release() override { return count_.fetch_sub(1) - 1; }
  uint32_t getClassification() const override { return 0x300001u; }
  const char* getInstanceName() const override { return name_; }
  bool hasInterface(const KV::IfIdentifierType& id) const override {
    static_assert((std::is_base_of<Also, I>::value && ...), "the other forms are bases of I");
    return id == I::id_ || id == kest::IService::id_ || ((id == Also::id_) || ...);
  }
  void dumpInfo(kest::IDataWriter& w) override {
    w.beginElement("BaseInfo");
    w.addAttribute("Name", name_);
    w.addAttributeUint("Classification", getClassification());
    w.addAttributeUint("UID", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    w.addAttributeInt("RefCount", count_.load());
    w.endElement();
  }
  using I::remove;  // an interface's own remove overloads stay visible
  int32_t remove() override { return count_.load(); }
  void onRegistration(const Tavik::Pointer<kest::IRegistry>&) override {}
  void onUnregistration(const Tavik::Pointer<kest::IRegistry>&) override {}

 private:
  const char* name_;
  std::atomic<int32_t> count_{0};
};

}  // namespace zr::com
