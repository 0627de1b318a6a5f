// What the screen benchmarks share: the alarm library's static build set up on a fresh
// platform, a core block KsVigilCore active on "Line1" with `alarms` alarms defined (a
// message and an additional information each) and set, and the
// blocks' cycles with the background and the events run between them.
#pragma once
#include <string>
#include "KsVigil.h"
#include "KsVigilInternal.hpp"
#include "com_access.hpp"
#include "kest/platform/IEventService.hpp"
#include "registry_link.hpp"
#include "session/AlarmSession.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace vigilscreensbench {

class CoreOnLine1 {
 public:
  explicit CoreOnLine1(int alarms) {
    zr_platform_reset();
    ksvigil::setupLibrary(zrtest::com(), nullptr);
    kest::KsAlarm::AlarmSession::setEvents(zrtest::findAs<kest::IEventService>("kest.Com.Event").get());
    std::string definitions = "[Line1/kest.Vigil.Core.Configuration]\n";
    for (int i = 0; i < alarms; ++i) {
      const std::string at = "\\x5B" + std::to_string(i) + "]/";
      definitions += at + "Name : STRING = A" + std::to_string(i) + "\n";
      definitions += at + "Message : STRING = Temperature of zone " + std::to_string(i) + " too high\n";
      definitions += at + "AdditionalInformation1 : STRING = Check the cooling circuit\n";
    }
    zr_config_load_text(definitions.c_str());
    line1_ = zrtest::makeRegistry("Line1");
    link = zrtest::linkTo(line1_.get());
    core_.KsLink = &link;
    core_.Enable = 1;
    for (int i = 0; i < 10 && !core_.Active; ++i) cycle();
    for (int i = 0; i < alarms; ++i) KsVigilSet(&link, ("A" + std::to_string(i)).c_str());
    zr_com_pump_all(100);
  }
  ~CoreOnLine1() {
    core_.Enable = 0;
    for (int i = 0; i < 10 && core_.Internal[1] != 0; ++i) cycle();
    ksvigil::exitLibrary(zrtest::com());
    kest::KsAlarm::AlarmSession::setEvents(nullptr);
    zr_platform_reset();
  }
  CoreOnLine1(const CoreOnLine1&) = delete;
  CoreOnLine1& operator=(const CoreOnLine1&) = delete;

  bool active() const { return core_.Active != 0; }
  void cycle() {
    KsVigilCore(&core_);
    zr_com_pump_all(100);
  }

  KsComIdentType link{};

 private:
  Tavik::Pointer<kest::IRegistry> line1_;
  KsVigilCore_typ core_{};
};

}  // namespace vigilscreensbench
