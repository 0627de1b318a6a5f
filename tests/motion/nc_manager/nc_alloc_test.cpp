// The NC allocation and access service over the scenario's NC list: request codes,
// objects, refusals, start-up and module errors, cyclic-data checks, access by name,
// and the platform's ncalloc reaching the manager through the anchor.
#include <gtest/gtest.h>
#include "startup/nc_alloc.h"
#include "config/nc_msg_text.h"
#include "nc_anchor.h"
#include "nc_errrec.h"
#include "startup/nc_list_init.h"
#include "nc_test_config.hpp"
#include "nc_trace.h"
#include "zr/nc.h"
#include "zr/sim/reset.h"

namespace {
// Runs each test on a freshly built list with two POWERLINK nodes: the real axis X1 on node 1,
// channel 0, and the virtual axis V2 on node 1, channel 1. Node 2 stays without named objects,
// which the tests of untaken objects need. Requests go to ncalloc_hw and ncaccess_hw directly with
// the list as argument; the later tests first hook the manager into the platform's anchor and then
// come in through ncalloc and ncaccess.
class NcAlloc : public ::testing::Test {
 protected:
  void TearDown() override { zr_platform_reset(); }  // frees the system memory of the list
  void SetUp() override {
    zr_platform_reset();
    c.plk_if("IF1", {1, 2});
    c.object("X1", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, 1, 0);
    c.object("V2", NC_OBJ_V_AXIS, NC_IFTYP_PLK, 0, 1, 1);
    l = nc_list_alloc(c.finish(), 0x5092, nullptr);
    ASSERT_NE(l, nullptr);
    m1 = l->first_module;
  }
  unsigned short alloc(uint16_t mod, uint16_t ch, uint16_t type, uint16_t idx) {
    // Presetting the result makes a written 0 visible: a refusal that left the address alone would
    // show 0xDEADBEEF, not the 0 the tests expect.
    adr = 0xDEADBEEF;
    return ncalloc_hw(mod, ch, type, idx, &adr, l);
  }
  // Addresses travel as 32-bit numbers in this interface, so the tests compare the low 32 bits and
  // turn results back into pointers. That holds as long as the program's pointers fit into 32
  // bits.
  static uint32_t A(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
  // A member and not a local of SetUp, because the list keeps pointing into the configuration for
  // as long as the test runs.
  TestConfig c;
  MC_NC_LIST* l = nullptr;
  NC_MOD* m1 = nullptr;
  uint32_t adr = 0;
};

TEST_F(NcAlloc, AxisOfTheScenario) {
  // The second argument carries the node in its low byte and the interface index in its high byte,
  // so 0x0001 is node 1 on interface 0. Type 1 with index 1 selects the first real axis, element
  // 0.
  EXPECT_EQ(alloc(0x8001, 0x0001, 1, 1), 0u);
  auto* ax = reinterpret_cast<ORV10AXIS_typ*>(static_cast<uintptr_t>(adr));
  ASSERT_NE(ax, nullptr);
  EXPECT_EQ(ax->element, &m1->first_ele[0]);
  EXPECT_EQ(ax->size, 1228u);
  EXPECT_EQ(m1->first_ele[0].enable_bits & 1u, 1u);
  EXPECT_EQ(m1->first_ele[0].cmd_enabled, 1u);
  EXPECT_EQ(m1->first_ele[6].enable_bits & 1u, 1u);  // the module object of the channel too
  EXPECT_EQ(m1->first_ele[0].in_use, 0u);  // named: not counted as taken without entry
  EXPECT_EQ(alloc(0x8001, 0x0001, 1, 0), 10703u);  // indexes are 1-based
  EXPECT_EQ(adr, 0u);
}

// The text export that code 0xFFF8 hands out is the formatter over the list's texts.
TEST_F(NcAlloc, TextExportFormatsTheErrorText) {
  ASSERT_EQ(alloc(0x8000, 0xFFFF, 0xFFFF, 0xFFF8), 0u);
  using Export = unsigned short (*)(MC_NC_LIST*, void*, unsigned short);
  auto fn = reinterpret_cast<Export>(static_cast<uintptr_t>(adr));
  // The built-in texts must be registered in the list before the export is called, as it takes the
  // text of error 32041 from there.
  nc_etx_register_builtin_list(l);
  char buf[80];
  MC_MSG_TEXT_REQ req{};
  req.err = {0, 32041, 0};
  req.format = 1;
  req.columns = 80;
  req.buf = buf;
  req.buf_len = sizeof buf;
  EXPECT_EQ(fn(l, &req, 0), 0u);
  EXPECT_EQ(req.status, 0u);
  EXPECT_EQ(req.lines, 1u);
  EXPECT_STREQ(buf, "The module orv10cfg does not exist");
  // The expected text takes 35 bytes with its terminator, so 39 would hold it. The refusal comes
  // from the fixed minimum of 40, and it shows in req.status while the function itself still
  // returns 0.
  req.buf_len = 39;
  EXPECT_EQ(fn(l, &req, 0), 0u);
  EXPECT_EQ(req.status, 2u) << "buffer shorter than 40 bytes";
}

TEST_F(NcAlloc, RequestTable) {
  // An expect of 0 goes with a refusal, which must clear the address. 0xFFFFFFFF marks a row whose
  // address can't be named here and just has to differ from 0.
  struct Row { uint16_t mod, ch, type, idx; unsigned short result; uint32_t expect; };
  // Object rows follow the element order of a module: real axes from 0, virtual axes from 3,
  // module objects from 6. Type 3 with index 3 is therefore element 6 + 2 = 8, and type 4 with
  // index 2 is element 3 + 1 = 4.
  const Row rows[] = {
      {0x8000, 0xFFFF, 0xFFFF, 0xFFFF, 0, A(l)},
      {0x8000, 0xFFFF, 0xFFF1, 1, 0, A(&l->sim)},
      {0x8000, 0xFFFF, 0xFFF0, 1, 0, A(&l->hxr[0])},
      {0x8000, 0xFFFF, 0xFFF0, 2, 0, A(&l->hxr[1])},
      {0x8000, 0xFFFF, 0xFFFF, 0xFFFE, 0, A(c.info.cfg)},
      {0x8000, 0xFFFF, 0xFFFF, 0xFFFB, 0, A(&l->nclink)},
      {0x8000, 0xFFFF, 0xFFFF, 0xFFF5, 0, A(reinterpret_cast<void*>(&EnterErrorRecord))},
      {0x8000, 0xFFFF, 0xFFFF, 0xFFF7, 0, A(reinterpret_cast<void*>(&NetTraceInfo_MC_FB))},
      {0x8000, 0xFFFF, 0xFFFF, 0xFFF8, 0, A(reinterpret_cast<void*>(&message_text_export))},
      {0x8000, 0xFFFF, 0xFFFF, 0xFFF4, 0, A(reinterpret_cast<void*>(&NetTraceInfo_pardat6B))},
      {0x8000, 0xFFFF, 0xFFFF, 0xFFF6, 0, A(l->cnc_list)},
      {0x8000, 0xFFFF, 0xFFFF, 0xFFF1, 0, A(&l->nwc_ctrl)},
      {0x8000, 0xFFFF, 0xFFFF, 0x1234, 10703, 0},
      {0x8000, 1, 11, 1, 0, A(l->multi_trace_data)},
      {0x8000, 1, 11, 2, 10703, 0},  // no second trace object
      {0x8000, 1, 12, 1, 0, A(l->net_global)},
      {0x8001, 0x0001, 272, 0, 0, A(&m1->frame_counter)},
      {0x8001, 0x0003, 1, 1, 10703, 0},  // no node 3
      {0x8001, 0x0101, 1, 1, 10703, 0},  // no interface 1
      {0x8081, 0x0001, 1, 1, 10703, 0},  // not an HXR node
      {0x8001, 0x0001, 3, 3, 0, A(m1->first_ele[8].data)},
      {0x8001, 0x0001, 4, 2, 0, A(m1->first_ele[4].data)},  // virtual axis named on channel 1
      {0x8001, 0x0001, 4, 1, 10703, 0},  // channel 0 has no virtual axis
      {0x8001, 0x0001, 7, 1, 10703, 0},
      {0x8FFF, 0xFFFF, 0xFFFF, 0xE000, 0, 0xFFFFFFFF},  // diagnostics entry: some address
  };
  for (const Row& r : rows) {
    // std::hex stays in force for the whole message, so the decimal type 272 of the table appears
    // as 110 in a failure.
    SCOPED_TRACE(testing::Message() << std::hex << r.mod << "/" << r.ch << "/" << r.type << "/" << r.idx);
    EXPECT_EQ(alloc(r.mod, r.ch, r.type, r.idx), r.result);
    if (r.expect == 0xFFFFFFFF) EXPECT_NE(adr, 0u);
    else EXPECT_EQ(adr, r.expect);
  }
}

TEST_F(NcAlloc, StartupAndModuleErrors) {
  // The error is planted in the finished list, so the requests meet complete data structures and
  // the refusal can come from the error number alone.
  l->startup_err = 32503;
  EXPECT_EQ(alloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF), 0u);  // the NC list stays available
  EXPECT_EQ(adr, A(l));
  EXPECT_EQ(alloc(0x8000, 1, 12, 1), 10600u);
  EXPECT_EQ(adr, A(l->net_global));  // written although refused
  EXPECT_EQ(alloc(0x8000, 1, 11, 1), 10600u);
  EXPECT_EQ(adr, A(l->multi_trace_data));
  // Each cause is taken back before the next is set; otherwise 10600 or 10712 could stem from an
  // earlier one.
  l->startup_err = 0;
  m1->err_number = 32230;
  EXPECT_EQ(alloc(0x8001, 0x0001, 1, 1), 10600u);
  m1->err_number = 0;
  m1->channel[0].present = 0;
  EXPECT_EQ(alloc(0x8001, 0x0001, 1, 1), 10712u);
}

TEST_F(NcAlloc, ObjectWithoutDeploymentEntryIsTakenIntoUseOnce) {
  // Node 2 has no deployment entry, so its third axis, element 2, begins out of service. The first
  // request activates it and counts it; the repeated one also answers 0 but leaves the module's
  // counter at 1.
  NC_MOD* m2 = m1->next;
  EXPECT_EQ(m2->first_ele[2].active, 0u);
  EXPECT_EQ(alloc(0x8001, 0x0002, 1, 3), 0u);
  EXPECT_EQ(m2->first_ele[2].in_use, 1u);
  EXPECT_EQ(m2->first_ele[2].active, 1u) << "in service for the motion library";
  EXPECT_EQ(m2->unchecked_in_use, 1u);
  EXPECT_EQ(alloc(0x8001, 0x0002, 1, 3), 0u);
  EXPECT_EQ(m2->unchecked_in_use, 1u);
}

TEST_F(NcAlloc, CyclicDataChecks) {
  uint8_t* rec = reinterpret_cast<uint8_t*>(&m1->cyc_par[0]);
  // Sets the room the length checks compare with: 16 bytes, so a length of 17 is refused further
  // down and 8 fits.
  rec[164] = 16;  // room to the drive
  // Type 256 needs active cyclic communication.
  EXPECT_EQ(alloc(0x8001, 0x0001, 256, 0x0108), 10710u);
  EXPECT_EQ(adr, A(rec + 56));
  m1->cyc_data[0].plcopen_reserved = 1;
  EXPECT_EQ(alloc(0x8001, 0x0001, 258, 0x0108), 10711u);
  m1->cyc_data[0].plcopen_reserved = 0;
  EXPECT_EQ(alloc(0x8001, 0x0001, 258, 0x0400 | 8), 10704u);  // selector 4
  EXPECT_EQ(alloc(0x8001, 0x0001, 258, 0x0100 | 17), 10709u);  // longer than the channel
  EXPECT_EQ(alloc(0x8001, 0x0001, 258, 0x0100), 10709u);       // length 0
  EXPECT_EQ(alloc(0x8001, 0x0001, 258, 0x4000), 10703u);       // channel selector 4
  EXPECT_EQ(alloc(0x8001, 0x0001, 258, 0x0208), 0u);           // recorded
  EXPECT_EQ(m1->cyc_data[0].to_selector, 2u);
  EXPECT_EQ(m1->cyc_data[0].to_len, 8u);
  // 10713 covers two situations: the recorded request repeated before completion, and a different
  // request while one is recorded. Completion turns the repetition into 1 but leaves the different
  // request refused.
  EXPECT_EQ(alloc(0x8001, 0x0001, 258, 0x0208), 10713u);  // same, not complete yet
  // The test sets the completion mark itself, since nothing cyclic runs here.
  m1->cyc_data[0].complete = 1;
  EXPECT_EQ(alloc(0x8001, 0x0001, 258, 0x0208), 1u);
  EXPECT_EQ(alloc(0x8001, 0x0001, 258, 0x0108), 10713u);  // different request
}

TEST_F(NcAlloc, AccessByName) {
  EXPECT_EQ(ncaccess_hw(0, "X1", &adr, l), 0u);
  EXPECT_EQ(adr, A(m1->first_ele[0].data));
  EXPECT_EQ(ncaccess_hw(0, "X", &adr, l), 10703u);   // same prefix, other length
  EXPECT_EQ(ncaccess_hw(0, "X12", &adr, l), 10703u);
  // With a module error the name is still found, but the allocation behind it is refused. The mode
  // without allocation skips that step and still delivers the address.
  m1->err_number = 32230;
  EXPECT_EQ(ncaccess_hw(0, "X1", &adr, l), 10600u);
  EXPECT_EQ(ncaccess_hw(NC_ACCESS_NO_ALLOC, "X1", &adr, l), 0u);  // mode 64: no allocation
  EXPECT_EQ(adr, A(m1->first_ele[0].data));
}

TEST_F(NcAlloc, PlatformCallReachesTheManager) {
  UDINT out = 0;
  // Before the manager's element is chained into the anchor, the platform has no function to hand
  // the request to and answers 10690.
  EXPECT_EQ(ncalloc(0x8001, 0x0001, 1, 1, &out), 10690u);
  chain_manager_element(l, reinterpret_cast<void*>(&ncalloc_hw), reinterpret_cast<void*>(&ncaccess_hw));
  EXPECT_EQ(ncalloc(0x8001, 0x0001, 1, 1, &out), 0u);
  EXPECT_EQ(out, A(m1->first_ele[0].data));
  EXPECT_EQ(ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &out), 0u);
  EXPECT_EQ(out, A(l));
  EXPECT_EQ(ncaccess(64, "V2", &out), 0u);
  EXPECT_EQ(out, A(m1->first_ele[4].data));
}
}  // namespace

namespace {
TEST_F(NcAlloc, ManagerElementIsAppendedToTheAnchorChain) {
  alignas(4) static uint8_t foreign[64];
  // The array is static and keeps its contents when the test is repeated in one process, so it is
  // cleared each time.
  std::memset(foreign, 0, sizeof foreign);
  foreign[0] = 2;
  foreign[1] = 7;
  void* fp = foreign;
  // Makes the foreign element the head of the chain, so the manager has to append its own behind
  // it. Four bytes are copied, the size of a pointer in the anchor.
  std::memcpy(static_cast<uint8_t*>(GetRpsAnchorAddress(0)) + ZR_ANCHOR_OFS_CHAIN, &fp, 4);
  nc_list_ele* e = nullptr;
  ASSERT_EQ(nc_list_ele_create(&e), 0u);
  void* next;
  // The link to the next element sits at byte 10, which isn't aligned for a pointer, hence the
  // copy.
  std::memcpy(&next, foreign + 10, 4);
  EXPECT_EQ(next, e);
  EXPECT_EQ(e->revision, 2u);
  EXPECT_EQ(e->type, 128u);
  nc_list_ele* again = nullptr;
  ASSERT_EQ(nc_list_ele_create(&again), 0u);  // found, not created twice
  EXPECT_EQ(again, e);
  UDINT out = 0;
  // Creating the element isn't enough: until nc_list_ele_enter stores the list, ncalloc answers
  // 10690 and get_p_nc_list 10530.
  EXPECT_EQ(ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &out), 10690u);  // no entry yet
  MC_NC_LIST* found = nullptr;
  EXPECT_EQ(get_p_nc_list(&found), 10530u);
  nc_list_ele_enter(e, l);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(e);
  // Put together byte by byte, so the check proves the stored byte order and position whatever the
  // compiler's layout of the structure.
  const uint32_t le = b[2] | b[3] << 8 | b[4] << 16 | static_cast<uint32_t>(b[5]) << 24;
  EXPECT_EQ(le, A(l));  // +2..+5, little-endian, unaligned
  EXPECT_EQ(get_p_nc_list(&found), 0u);
  EXPECT_EQ(found, l);
  EXPECT_EQ(ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &out), 0u);
  EXPECT_EQ(out, A(l));
  reset_nc_list_ele(e);
  EXPECT_EQ(ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &out), 10690u);
  // Revision 2 was accepted above; with 3 at the head even the search for the existing element
  // ends in 10501.
  foreign[0] = 3;  // a chain of another revision
  EXPECT_EQ(nc_list_ele_create(&again), 10501u);
}
}  // namespace
