// Test helper: whether the simulated system logger holds an entry with the text given.
#pragma once
#include <string>
#include "zr/sim/syslog.h"

namespace zrtest {
inline bool logged(const std::string& text) {
  for (uint32_t i = 0; i < zr_syslog_count(); ++i) {
    zr_syslog_entry e{};
    zr_syslog_get(i, &e);
    if (text == e.text) return true;
  }
  return false;
}
}  // namespace zrtest
