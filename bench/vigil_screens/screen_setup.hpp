// What the screen benchmarks share: the alarm library's static build set up on a fresh
// platform, a core block KsVigilCore active on "Line1" with `alarms` alarms defined (a
// message and an additional information each) and set, and the
// blocks' cycles with the background and the events run between them; and the plain
// text writes of the floors' pages (a text copied up to its room, UTF-8 into UTF-16).
#pragma once
#include <cstdint>
#include <cstring>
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

// UTF-8 into a UTF-16 field of `units` units (the last one the terminating 0).
inline void toUtf16(UINT* to, size_t units, const char* text) {
  size_t n = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s != 0 && n + 1 < units) {
    uint32_t c = *s++;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) c &= 0x3Fu >> extra;
    for (; extra > 0 && (*s & 0xC0) == 0x80; --extra) c = (c << 6) | (*s++ & 0x3Fu);
    if (c >= 0x10000) {
      if (n + 2 >= units) break;
      to[n++] = static_cast<UINT>(0xD800 + ((c - 0x10000) >> 10));
      to[n++] = static_cast<UINT>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      to[n++] = static_cast<UINT>(c);
    }
  }
  to[n] = 0;
}

template <size_t N>
void copyText(char (&to)[N], const char* text) {
  const size_t n = strnlen(text, N - 1);
  std::memcpy(to, text, n);
  to[n] = '\0';
}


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
