// Test helpers: whether the simulated system logger holds an entry with the text given,
// and the text of its newest entry, checked to be one of the NC manager's errors.
#pragma once
#include <gtest/gtest.h>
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
// The newest entry's text; it must be an error of the NC manager (number 10560, class 1).
inline std::string newest_nc_error() {
  zr_syslog_entry e{};
  const uint32_t n = zr_syslog_count();
  if (n) zr_syslog_get(n - 1, &e);
  EXPECT_EQ(e.number, 10560u);
  EXPECT_EQ(e.cls, 1u);
  return e.text;
}
}  // namespace zrtest
