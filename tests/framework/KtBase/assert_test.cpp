// Assertions: warning 9109 "file:line:text" with the line as information, the
// failing forms stop the program, and the context checks.
#include <gtest/gtest.h>
#include "kest/Assert.hpp"
#include "zr/sim/rtk.h"
#include "zr/sim/reset.h"
#include "zr/sim/syslog.h"

// The platform is reset before each test, so the log starts empty and its count tells how many
// warnings the test caused. Forms that return are checked through the newest log entry. Forms that
// stop the program run in the child process of EXPECT_DEATH, whose log the parent cannot read, so
// echoed output is matched instead.
class Assertions : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  static zr_syslog_entry last() {
    zr_syslog_entry e{};
    // Needs at least one entry, since the index is the count minus one.
    zr_syslog_get(zr_syslog_count() - 1, &e);
    return e;
  }
};

TEST_F(Assertions, LogWritesWarning9109) {
  kest::Assert::log("x", "a", 12);
  ASSERT_EQ(zr_syslog_count(), 1u);
  zr_syslog_entry e = last();
  EXPECT_EQ(e.kind, ZR_LOG_WARNING);
  EXPECT_EQ(e.number, 9109u);
  EXPECT_EQ(e.info, 12u);
  EXPECT_STREQ(e.text, "a:12:x");
  // A null text or a null file name logs nothing, so the count stays at 1.
  kest::Assert::log(nullptr, "a", 1);
  kest::Assert::log("x", nullptr, 1);
  EXPECT_EQ(zr_syslog_count(), 1u);
}

TEST_F(Assertions, ContextChecks) {
  kest::Assert::failIfNotIdleContext("f.cpp", 3);  // background: returns silently
  kest::Assert::logIfNotIdleContext("f.cpp", 4);
  EXPECT_EQ(zr_syslog_count(), 0u);
  zr_set_cyclic_context(TRUE);
  kest::Assert::failIfNotCyclicContext("f.cpp", 5);
  // The one call here that does not fit the cyclic context, hence exactly one entry below.
  kest::Assert::logIfNotIdleContext("f.cpp", 6);
  zr_set_cyclic_context(FALSE);
  ASSERT_EQ(zr_syslog_count(), 1u);
  EXPECT_STREQ(last().text, "f.cpp:6:Expected call from idle context but was from cyclic context");
}

using AssertionsDeathTest = Assertions;

TEST_F(AssertionsDeathTest, FailingFormsStop) {
  // The echo is switched on inside the statement so that it takes effect in the child.
  EXPECT_DEATH(
      {
        zr_syslog_set_echo(TRUE);
        kest::Assert::fail("broken", "m.cpp", 77);
      },
      "warning 9109 info=77: m.cpp:77:broken");
  EXPECT_DEATH(
      {
        zr_syslog_set_echo(TRUE);
        kest::Assert::failIfNotCyclicContext("m.cpp", 8);
      },
      "m.cpp:8:Expected call from cyclic context but was from idle context");
  EXPECT_DEATH(
      {
        zr_syslog_set_echo(TRUE);
        zr_set_cyclic_context(TRUE);
        kest::Assert::failIfNotIdleContext("m.cpp", 9);
      },
      "m.cpp:9:Expected call from idle context");
  EXPECT_DEATH(
      {
        zr_syslog_set_echo(TRUE);
        kest_assert_func("h.cpp", 10, "fn", "p != 0");
      },
      "h.cpp:10:p != 0");
}
