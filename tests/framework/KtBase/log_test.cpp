// Diagnostic logging: the event forms and their first argument, origin reduction,
// parents, formatted texts, the service coming and going, and the one warning 50000
// when the diagnostic service cannot be watched.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "kest/platform/ComEntry.hpp"
#include "kest/ExitList.hpp"
#include "kest/Log.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "zr/sim/syslog.h"

namespace {
// Drives the logging calls against a simulated platform and reads back what reached the diagnostic
// service. SetUp resets the platform and empties the record list, then a test logs through
// kest::Log and fetches records by zero-based index in the order they were sent. An event made by
// kest::Log::event becomes a record only on send, while formatted calls such as error and debug
// write theirs at once. Tests that leave the logger silenced or ended run in a child process and
// report through its exit code.
zr_diag_record record(uint32_t i) {
  zr_diag_record r{};
  // A missing record only marks the test as failed and execution goes on, so the zeroed record
  // keeps the caller from comparing uninitialised fields.
  EXPECT_TRUE(zr_diag_get(i, &r));
  return r;
}
}  // namespace

class Logging : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    // Counts and indexes in the tests are absolute, so index 0 must be the first record the test
    // itself sends.
    zr_diag_clear();
  }
};

TEST_F(Logging, FirstFormAttachesDashAndSends) {
  kest::Log::EventRef e = kest::Log::event(kest::Code::ERR_ACTIVATION, "KsVigil");
  ASSERT_TRUE(e);
  // The creating call has already put the dash in as argument 0, so this 5 becomes argument 1 and
  // the count is 2.
  e->attach(5ul);
  e.send();
  ASSERT_EQ(zr_diag_count(), 1u);
  zr_diag_record r = record(0);
  EXPECT_EQ(r.status, kest::Code::ERR_ACTIVATION);
  EXPECT_STREQ(r.source, "KsVigil");
  ASSERT_EQ(r.arg_count, 2u);
  EXPECT_EQ(r.args[0].kind, ZR_DIAG_ARG_TEXT);
  EXPECT_STREQ(r.args[0].text, "-");
  EXPECT_EQ(r.args[1].kind, ZR_DIAG_ARG_UINT);
  EXPECT_EQ(r.args[1].u, 5u);
}

TEST_F(Logging, RegistryForm) {
  Tavik::Pointer<kest::IRegistry> root(GetServiceRegistry());
  kest::Log::EventRef e = kest::Log::event(kest::Code::ERR_KSLINK_IN_USE, root);
  ASSERT_TRUE(e);
  e.send();
  zr_diag_record r = record(0);
  EXPECT_STREQ(r.registry, root->getInstanceName());
  // The record keeps the registry as a 32-bit word, so on a 64-bit host only the low half of the
  // pointer is compared.
  EXPECT_EQ(r.registry_word, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(root.get())));
  EXPECT_STREQ(r.args[0].text, "-");
}

TEST_F(Logging, OriginStatusIsReducedOnlyForFacilityZero) {
  // The facility is bits 16 to 27. 0xC0001234 has 0x000 there and keeps only its low 16 bits,
  // 0x1234 = 4660; 0xC0910005 has 0x091 = 145 and stays whole, a negative number once read as
  // signed.
  struct Case { uint32_t origin; int32_t attached; };
  const Case cases[] = {
      {0xC0001234u, 4660},                                // facility 0: the bare platform number
      {0xC0910005u, static_cast<int32_t>(0xC0910005u)},  // facility 145: whole
      {0x00000007u, 7},
  };
  for (const auto& c : cases) {
    // Without clearing, record(0) would still be the first case's event in the later passes.
    zr_diag_clear();
    // The cast through int32_t sign-extends the code where long has 64 bits, so the origin arrives
    // as the same negative status as with a 32-bit long.
    kest::Log::EventRef e = kest::Log::event(static_cast<long>(static_cast<int32_t>(c.origin)),
                                             kest::Code::ERR_ACTIVATION, "src");
    ASSERT_TRUE(e);
    e.send();
    zr_diag_record r = record(0);
    ASSERT_EQ(r.arg_count, 1u);
    EXPECT_EQ(r.args[0].kind, ZR_DIAG_ARG_INT);
    EXPECT_EQ(r.args[0].i, c.attached) << std::hex << c.origin;
  }
}

TEST_F(Logging, ParentFormLinksAndEmptyParentIsTheFirstForm) {
  kest::Log::EventRef parent = kest::Log::event(kest::Code::ERR_CONFIG_LOAD, "a");
  ASSERT_TRUE(parent);
  // The parent goes first so that it is record 0 and has a record id with which the child's
  // parent_record_id can be compared.
  parent.send();
  kest::Log::EventRef child = kest::Log::event(parent, kest::Code::ERR_ACTIVATION, "b");
  ASSERT_TRUE(child);
  child.send();
  kest::Log::EventRef orphan = kest::Log::event(kest::Log::EventRef(), kest::Code::ERR_ACTIVATION, "c");
  ASSERT_TRUE(orphan);
  orphan.send();
  ASSERT_EQ(zr_diag_count(), 3u);
  zr_diag_record c = record(1);
  EXPECT_EQ(c.args[0].kind, ZR_DIAG_ARG_INT);
  EXPECT_EQ(c.args[0].i, kest::Code::ERR_CONFIG_LOAD);
  EXPECT_EQ(c.parent_record_id, record(0).record_id);
  EXPECT_EQ(c.parent_status, kest::Code::ERR_CONFIG_LOAD);
  zr_diag_record o = record(2);
  EXPECT_STREQ(o.args[0].text, "-");
  EXPECT_EQ(o.parent_record_id, 0u);
}

TEST_F(Logging, ResultCarriesTheCauseUpwards) {
  kest::Log::Result first(kest::Code::ERR_CONFIG_LOAD, kest::Log::event(kest::Code::ERR_CONFIG_LOAD, "cfg"));
  first.event().send();
  // replaceWith returns a new Result whose event is a child of the held one but is not sent yet;
  // the caller has to send it.
  kest::Log::Result second = first.replaceWith(kest::Code::ERR_ACTIVATION);
  EXPECT_EQ(second.status().word(), kest::Code::ERR_ACTIVATION);
  ASSERT_TRUE(second.event());
  second.event().send();
  zr_diag_record r = record(1);
  EXPECT_STREQ(r.source, "cfg");  // on behalf of the first event's source
  EXPECT_EQ(r.parent_status, kest::Code::ERR_CONFIG_LOAD);

  // With a status but no event there is no parent to link and no source to inherit, so the source
  // is empty and the old status follows the facility rule for origins: 0xC0001234 becomes 4660.
  kest::Log::Result bare(static_cast<int32_t>(0xC0001234u));
  kest::Log::Result replaced = bare.replaceWith(kest::Code::ERR_ACTIVATION);
  replaced.event().send();
  zr_diag_record b = record(2);
  EXPECT_STREQ(b.source, "");
  EXPECT_EQ(b.args[0].i, 4660);  // the old status as origin
  kest::Log::Result none;
  kest::Log::EventRef follow = none.log(kest::Code::ERR_PAR_NULL);
  ASSERT_TRUE(follow);
  EXPECT_STREQ(follow->enteredBy(), "");
}

TEST_F(Logging, FormattedFormsCutAt255) {
  const std::string longText(300, 'x');
  kest::Log::error(Tavik::Pointer<kest::IRegistry>(), "fmt", kest::Code::ERR_ACTIVATION, "%s", longText.c_str());
  kest::Log::debug(nullptr, "v=%d", 12);
  ASSERT_EQ(zr_diag_count(), 2u);
  zr_diag_record e = record(0);
  // The formatted text is the only argument; no dash goes before it, unlike the first form of
  // event.
  ASSERT_EQ(e.arg_count, 1u);
  EXPECT_EQ(std::string(e.args[0].text), longText.substr(0, 255));
  zr_diag_record d = record(1);
  EXPECT_EQ(d.status, kest::Code::DEBUG_TEXT);
  EXPECT_STREQ(d.source, "");
  EXPECT_STREQ(d.args[0].text, "v=12");
}

TEST_F(Logging, NoServiceNoEventsUntilItIsRegistered) {
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Diag"));
  kest::Log::EventRef e = kest::Log::event(kest::Code::ERR_ACTIVATION, "x");
  EXPECT_FALSE(e);
  e.send();  // does nothing
  kest::Log::info(Tavik::Pointer<kest::IRegistry>(), "x", 0x40900001, "text");
  EXPECT_EQ(zr_diag_count(), 0u);
  // Nothing rebinds the logger by hand after this, so the next call must find the returned service
  // by itself.
  ASSERT_TRUE(zr_com_republish("kest.Com.Diag"));
  kest::Log::EventRef later = kest::Log::event(kest::Code::ERR_ACTIVATION, "x");
  EXPECT_TRUE(later);
}

TEST_F(Logging, RefusedCreationGivesEmptyEvent) {
  // Armed for one refusal: the first creation gives an empty event and the second works, so a
  // refusal, unlike a failed watch, is not remembered.
  zr_fault_arm("diag.createEvent", 1);
  EXPECT_FALSE(kest::Log::event(kest::Code::ERR_ACTIVATION, "x"));
  EXPECT_TRUE(kest::Log::event(kest::Code::ERR_ACTIVATION, "x"));
}

TEST_F(Logging, EventsAreReleased) {
  uint32_t before = zr_diag_live_events();
  {
    kest::Log::EventRef e = kest::Log::event(kest::Code::ERR_ACTIVATION, "x");
    // Both references share one event, which may go only when the two have left the scope.
    kest::Log::EventRef copy = e;
    e.send();
  }
  kest::Log::warning(Tavik::Pointer<kest::IRegistry>(), "w", static_cast<int32_t>(0x80900001u), "%d", 1);
  zr_com_pump_all(10);  // the diagnostic service forwards sent events through event delivery
  EXPECT_EQ(zr_diag_live_events(), before);
}

// The logger is bound once per library: these run in processes of their own.
using LoggingDeathTest = Logging;

TEST_F(LoggingDeathTest, WatchFailingOnceWarnsOnceAndSilencesLogging) {
  // The threadsafe style starts the test program anew for the child, so its logger is not already
  // bound by earlier tests as it would be after a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each failed check sets its own bit, so the exit code tells which ones failed: 12 is 4 + 8, a
  // wrong number or info together with a wrong text.
  EXPECT_EXIT(
      {
        int failures = 0;
        zr_fault_arm("com.watch", 1);
        if (kest::Log::event(kest::Code::ERR_ACTIVATION, "x")) failures |= 1;
        zr_syslog_entry w{};
        if (zr_syslog_count() != 1 || !zr_syslog_get(0, &w)) failures |= 2;
        if (w.number != 50000 || w.info != static_cast<UDINT>(ZR_COM_ERR_REFUSED)) failures |= 4;
        if (std::string(w.text) !=
            "Log: No diagnostic logger service found. All subsequent logging will be skipped.")
          failures |= 8;
        // The watch would work now, but the logger stays silent and warns no more.
        if (kest::Log::event(kest::Code::ERR_ACTIVATION, "x")) failures |= 16;
        kest::Log::debug("x", "y");
        if (zr_syslog_count() != 1 || zr_diag_count() != 0) failures |= 32;
        std::_Exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LoggingDeathTest, ExitListEndsTheLoggerAndALaterCallBindsAgain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The order matters: the first event binds a working logger, kest_finalize ends it, and only
  // then is the fault armed. The single warning therefore shows that the second event made a new
  // logger and tried the watch again.
  EXPECT_EXIT(
      {
        int failures = 0;
        if (!kest::Log::event(kest::Code::ERR_ACTIVATION, "x")) failures |= 1;
        kest_finalize();
        zr_fault_arm("com.watch", 1);  // the new logger's watch fails
        if (kest::Log::event(kest::Code::ERR_ACTIVATION, "x")) failures |= 2;
        if (zr_syslog_count() != 1) failures |= 4;
        std::_Exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}
