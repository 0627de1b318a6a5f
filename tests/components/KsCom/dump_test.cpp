// KsComDump through the loaded module: input checks and their statuses, a request
// followed to its end from the background, edges ignored while a request runs, and
// each instance following its own request.
#include "kscom_fixture.hpp"

namespace kscomtest {
namespace {


class Dump : public KsComModule {
 protected:
  KsComDump_typ block(const char* device, const char* file) {
    KsComDump_typ b{};
    std::strncpy(b.DeviceName, device, sizeof b.DeviceName - 1);
    std::strncpy(b.FileName, file, sizeof b.FileName - 1);
    b.Enable = 1;
    return b;
  }
  void cycle(KsComDump_typ& b, bool execute) {
    b.Execute = execute;
    e_.dump(&b);
  }
};

TEST_F(Dump, RequestStatuses) {
  struct Case {
    const char* what;
    const char* device;
    const char* file;
    const char* fault;
    int32_t status;
    bool busy;
  };
  const Case cases[] = {
      {"accepted", "USER", "dump.xml", nullptr, 0, true},
      {"empty device", "", "dump.xml", nullptr, ksCOM_ERR_INVALID_FILE_DEV, false},
      {"empty file", "USER", "", nullptr, ksCOM_ERR_INVALID_FILE_NAME, false},
      {"empty device and file", "", "", nullptr, ksCOM_ERR_INVALID_FILE_DEV, false},
      {"refused by the communication service", "USER", "dump.xml", "com.dump", ZR_COM_ERR_REFUSED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fault != nullptr) zr_fault_arm(c.fault, 1);
    KsComDump_typ b = block(c.device, c.file);
    cycle(b, true);
    EXPECT_EQ(b.StatusID, c.status);
    EXPECT_EQ(b.Error != 0, c.status != 0);
    EXPECT_EQ(b.Busy != 0, c.busy);
    EXPECT_TRUE(b.Active);
    EXPECT_FALSE(b.Done);
    zr_com_pump_all(10);
    zr_fault_clear_all();
  }
}

TEST_F(Dump, RequestEndsDoneAndExecuteFallingClearsTheOutputs) {
  KsComDump_typ b = block("USER", "dump.xml");
  cycle(b, true);
  ASSERT_TRUE(b.Busy);
  cycle(b, true);  // the background has not run yet
  EXPECT_TRUE(b.Busy);
  EXPECT_FALSE(b.Done);
  EXPECT_EQ(zr_com_dump_count(), 1u);
  zr_com_pump_all(10);
  cycle(b, true);
  EXPECT_FALSE(b.Busy);
  EXPECT_TRUE(b.Done);
  cycle(b, true);  // held: stays done, no new request
  EXPECT_TRUE(b.Done);
  EXPECT_EQ(zr_com_dump_count(), 1u);
  cycle(b, false);
  EXPECT_FALSE(b.Done);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(b.StatusID, 0);
}

TEST_F(Dump, EdgesWithoutEnableOrWhileBusyAreIgnored) {
  KsComDump_typ b = block("USER", "dump.xml");
  b.Enable = 0;
  cycle(b, true);
  EXPECT_FALSE(b.Busy);
  EXPECT_FALSE(b.Active);
  b.Enable = 1;
  cycle(b, true);  // no new edge
  EXPECT_FALSE(b.Busy);
  cycle(b, false);
  cycle(b, true);
  ASSERT_TRUE(b.Busy);
  cycle(b, false);
  cycle(b, true);  // an edge while the request runs
  EXPECT_EQ(zr_com_dump_count(), 1u);
  // Enable falling does not cancel: Active stays while the request runs.
  b.Enable = 0;
  cycle(b, true);
  EXPECT_TRUE(b.Active);
  zr_com_pump_all(10);
  cycle(b, true);
  EXPECT_TRUE(b.Done);
  cycle(b, true);
  EXPECT_FALSE(b.Active);
}

TEST_F(Dump, EachInstanceFollowsItsOwnRequest) {
  KsComDump_typ a = block("USER", "a.xml");
  KsComDump_typ b = block("USER", "b.xml");
  cycle(a, true);
  ASSERT_TRUE(a.Busy);
  zr_com_pump_all(10);  // a's request has ended; a has not looked yet
  // A second instance's request (here refused) must not reset the first one's result.
  zr_fault_arm("com.dump", 1);
  cycle(b, true);
  EXPECT_TRUE(b.Error);
  cycle(a, true);
  EXPECT_TRUE(a.Done);
  EXPECT_FALSE(a.Busy);

  // Two running requests end one by one for their own instance.
  cycle(a, false);
  cycle(b, false);
  cycle(a, true);
  cycle(b, true);
  ASSERT_TRUE(a.Busy && b.Busy);
  zr_com_pump_background();
  cycle(a, true);
  cycle(b, true);
  EXPECT_TRUE(a.Done);
  EXPECT_TRUE(b.Done);
}

}  // namespace
}  // namespace kscomtest
