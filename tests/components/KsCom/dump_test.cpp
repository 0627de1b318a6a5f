// KsComDump through the loaded module: input checks and their statuses, a request
// followed to its end from the background, edges ignored while a request runs, each
// instance following its own request, and the instances' records freed when done.
#include <vector>
#include "kscom_fixture.hpp"
#include "zr/sim/heap.h"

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

// An instance's record lives while the block is enabled or its request runs; a
// disabled block whose request has ended leaves nothing behind, however many instance
// addresses have made requests.
TEST_F(Dump, RecordsOfDisabledInstancesAreFreed) {
  auto outstanding = [] {
    const zr_heap_stats s = zr_heap_get_stats();
    return static_cast<int64_t>(s.allocs) - static_cast<int64_t>(s.frees);
  };
  auto request = [&](KsComDump_typ& b) {
    cycle(b, true);
    ASSERT_TRUE(b.Busy);
    zr_com_pump_all(10);
    cycle(b, true);
    ASSERT_TRUE(b.Done);
  };
  KsComDump_typ first = block("USER", "first.xml");  // the library's table of records exists now
  request(first);
  first.Enable = 0;
  cycle(first, false);
  const int64_t before = outstanding();

  std::vector<KsComDump_typ> blocks(8, block("USER", "dump.xml"));
  for (KsComDump_typ& b : blocks) request(b);
  EXPECT_EQ(outstanding(), before + 8);  // enabled: each keeps its record for the next request
  for (KsComDump_typ& b : blocks) {
    b.Enable = 0;
    cycle(b, true);
    EXPECT_TRUE(b.Done);  // the outputs stay as they were
  }
  EXPECT_EQ(outstanding(), before);

  // Disabled while its request runs: the record is kept until the end is taken.
  KsComDump_typ late = block("USER", "late.xml");
  cycle(late, true);
  ASSERT_TRUE(late.Busy);
  late.Enable = 0;
  cycle(late, true);
  EXPECT_EQ(outstanding(), before + 1);
  zr_com_pump_all(10);
  cycle(late, true);
  EXPECT_TRUE(late.Done);
  EXPECT_EQ(outstanding(), before);
  cycle(late, true);
  EXPECT_FALSE(late.Active);
}

}  // namespace
}  // namespace kscomtest
