// Error records and the network trace: FIFO and display record of an object, classes,
// the motion library's entry with its refusals, entries into all named objects, the
// trace entries of the manager's own numbers and the ring's wrap.
#include <gtest/gtest.h>
#include "nc_errrec.h"
#include "startup/nc_list_init.h"
#include "nc_test_config.hpp"
#include "nc_trace.h"
#include "zr/sim/clock.h"
#include "zr/sim/reset.h"

namespace {
// Gives each test one node whose channel 0 has both a real axis (element 0) and a virtual one
// (element 3), with an empty trace ring. Errors come in through EnterErrorRecord, which starts
// from the axis structure, or through write_err_rec, which takes the element. Tests then read the
// results from the display record, the error FIFO and the ring, so the state that SetUp leaves
// behind is what their positions count from.
class NcErr : public ::testing::Test {
 protected:
  void TearDown() override { zr_platform_reset(); }  // frees the system memory of the list
  void SetUp() override {
    zr_platform_reset();
    c.plk_if("IF1", {1});
    c.object("X1", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, 1, 0);
    c.object("V1", NC_OBJ_V_AXIS, NC_IFTYP_PLK, 0, 1, 0);
    // The ring size is a member so that a derived fixture can change it before this build.
    l = nc_list_alloc(c.finish(trace_entries), 0x5092, nullptr);
    ASSERT_NE(l, nullptr);
    m = l->first_module;
    ele = &m->first_ele[0];
    ax = static_cast<ORV10AXIS_typ*>(ele->data);
    // The list is built with the start-up marker as its first trace entry, its place
    // remembered; these tests read the ring from an empty start.
    ASSERT_EQ(ring_count(), 1u);
    uint16_t ev = 0;
    std::memcpy(&ev, ring(0).data, 2);
    ASSERT_EQ(ev, NC_EV_STARTUP);
    ASSERT_EQ(ring(0).id, m->trace_id[0]);
    ASSERT_EQ(p_netdat_NoNetTrace, &ring(0));
    // The remembered address points at entry 0, which the tests overwrite once the write index is
    // back at 0.
    p_netdat_NoNetTrace = nullptr;
    l->trace_short->wr = 0;
  }
  // This is the write index, which equals the number of entries until the ring wraps. After a wrap
  // it is just a position.
  uint32_t ring_count() const { return l->trace_short->wr; }
  const NET_TRACE_ENTRY& ring(uint32_t i) const { return m->trace_ring[i]; }
  uint32_t trace_entries = 1000;
  TestConfig c;
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
  NC_OBJ_ELE* ele = nullptr;
  ORV10AXIS_typ* ax = nullptr;
};

TEST_F(NcErr, TwentyTwoUnacknowledgedErrors) {
  for (uint16_t i = 1; i <= 22; ++i) {
    const ErrorRecord r{0, static_cast<uint16_t>(1000 + i), i};
    // Even the 22nd record is answered with 0: an error lost to a full FIFO isn't reported to the
    // caller, only in the FIFO's flags.
    ASSERT_EQ(EnterErrorRecord(l, ax, &r), 0u);
    if (i == 1) {
      EXPECT_EQ(ax->err.current.Number, 1001u);  // current at once
      EXPECT_EQ(ele->err_fifo.hdr.rd, ele->err_fifo.hdr.wr);  // and the FIFO stays empty
      EXPECT_EQ(ele->err_fifo.hdr.flags, 0u);
    }
  }
  const NC_FIFO_HDR& f = ele->err_fifo.hdr;
  EXPECT_EQ(ax->err.current.Number, 1001u);
  EXPECT_EQ(ax->err.current.Info, 1u);
  // Of 22 errors one is current, 20 wait in the FIFO and one is lost, which makes 1 + 20 = 21
  // counted.
  EXPECT_EQ(ax->err.counts[0], 21u);  // the lost one is not counted
  EXPECT_TRUE(f.flags & NC_FIFO_FULL);
  EXPECT_TRUE(f.flags & NC_FIFO_OVERFLOW);
  // The twenty waiting ones are 1002..1021, oldest first.
  uint16_t pos = f.rd;
  for (uint16_t i = 2; i <= 21; ++i) {
    auto* e = reinterpret_cast<const NC_ERR_FIFO_ENTRY*>(reinterpret_cast<const uint8_t*>(&f) + pos);
    EXPECT_EQ(e->rec.Number, 1000u + i);
    // Positions are byte offsets from the FIFO header: entries start at 12 and take 16 bytes. With
    // 20 entries the end is 12 + 20 * 16 = 332, so after the entry at 316 the next position goes
    // back to 12.
    pos = static_cast<uint16_t>(pos + 16 >= f.end ? 12 : pos + 16);
  }
  const ErrorRecord later{0, 1099, 0};
  write_err_rec(ele, &later);  // lost as well
  EXPECT_EQ(ax->err.counts[0], 21u);
}

TEST_F(NcErr, ClassesOfErrorNumbers) {
  struct Case { uint16_t number; unsigned cls; };
  // The numbers sit at the borders: 29200 and 29699 are still class 2 and 29700 is class 0 again,
  // while 32768 is already class 1.
  for (Case k : {Case{29210, 2}, Case{29200, 2}, Case{29699, 2}, Case{29700, 0}, Case{32189, 0},
                 Case{64013, 1}, Case{38000, 1}, Case{32768, 1}, Case{1002, 0}})
    EXPECT_EQ(nc_err_class(k.number), k.cls) << k.number;
  // One number of each class; the class is the index into the counters, so each of the three must
  // go up by exactly one.
  for (uint16_t n : {29210, 32189, 64013}) {
    const ErrorRecord r{0, n, 0};
    write_err_rec(ele, &r);
  }
  EXPECT_EQ(ax->err.counts[0], 1u);
  EXPECT_EQ(ax->err.counts[1], 1u);
  EXPECT_EQ(ax->err.counts[2], 1u);
  EXPECT_EQ(ax->err.current.Number, 29210u);  // the first one stays current
}

TEST_F(NcErr, EntryRefusals) {
  const ErrorRecord ok{7, 29210, 5}, zero{0, 0, 0};
  EXPECT_EQ(EnterErrorRecord(l, nullptr, &ok), 10721u);
  // As large as an axis structure and zeroed, so its first field, the pointer to the element, is
  // null. That gives 10731, whereas a pointer to an element that fails the self check gives 10721.
  alignas(4) uint8_t fake[1228] = {};
  EXPECT_EQ(EnterErrorRecord(l, fake, &ok), 10731u);  // no element
  NC_OBJ_ELE bogus = *ele;  // a copy: its self reference points elsewhere
  *reinterpret_cast<NC_OBJ_ELE**>(fake) = &bogus;
  EXPECT_EQ(EnterErrorRecord(l, fake, &ok), 10721u);
  EXPECT_EQ(EnterErrorRecord(l, ax, nullptr), 10729u);
  EXPECT_EQ(EnterErrorRecord(l, ax, &zero), 10730u);
  // 29210 is class 2, so this counter would show an entry made in spite of a refusal.
  EXPECT_EQ(ax->err.counts[2], 0u);  // nothing entered
  NC_ERR_DISPLAY* d = ele->err_display;
  ele->err_display = nullptr;
  EXPECT_EQ(EnterErrorRecord(l, ax, &ok), 10724u);
  // The display record is put back so the same call with the same record now succeeds, which ties
  // 10724 to the missing display record.
  ele->err_display = d;
  EXPECT_EQ(EnterErrorRecord(l, ax, &ok), 0u);
  EXPECT_EQ(ax->err.current.ParID, 7u);
}

TEST_F(NcErr, OnlyTheManagersNumbersAreTraced) {
  // A fixed simulated time makes the entry's time stamp predictable.
  zr_clock_set_us(123456);
  const uint32_t before = ring_count();
  const ErrorRecord drive{0, 1002, 0}, own{0, 32189, 0x11223344}, info{0, 64013, 2};
  write_err_rec(ele, &drive);
  EXPECT_EQ(ring_count(), before);
  write_err_rec(ele, &own);
  ASSERT_EQ(ring_count(), before + 1);
  const NET_TRACE_ENTRY& e = ring(before);
  EXPECT_EQ(e.id, m->trace_id[13]);  // +760
  EXPECT_EQ(e.id, 1000000u + 6254u + 1u);
  EXPECT_EQ(e.time, 123456u);
  uint16_t ev, nr;
  uint32_t inf;
  // The entry's data are plain bytes: event at 0, error number at 2, additional information at 4.
  // Copying them avoids any demand on alignment.
  std::memcpy(&ev, e.data, 2);
  std::memcpy(&nr, e.data + 2, 2);
  std::memcpy(&inf, e.data + 4, 4);
  EXPECT_EQ(ev, 183u);
  EXPECT_EQ(nr, 32189u);
  EXPECT_EQ(inf, 0x11223344u);
  EXPECT_EQ(e.obj_type, 1u);
  write_err_rec(ele, &info);
  EXPECT_EQ(ring_count(), before + 2);
}

TEST_F(NcErr, IntoAllNamedObjectsOnceWithOneTraceEntry) {
  const ErrorRecord r{0, 32230, 9};
  const uint32_t before = ring_count();
  // X1 and V1 are the two named objects, elements 0 and 3, and both receive the error. Element 1
  // has no name and is passed over, and the ring gets a single entry for both.
  EXPECT_EQ(write_err_rec_all(m, &r, 1, 1), 0u);
  EXPECT_EQ(static_cast<ORV10AXIS_typ*>(m->first_ele[0].data)->err.current.Number, 32230u);
  EXPECT_EQ(static_cast<ORV10AXIS_typ*>(m->first_ele[3].data)->err.current.Number, 32230u);
  EXPECT_EQ(static_cast<ORV10AXIS_typ*>(m->first_ele[1].data)->err.counts[0], 0u);  // unnamed
  EXPECT_EQ(ring_count(), before + 1);  // once, not per object
  // Both marks of the running pass must be back at 0, or the module would stay in the state of
  // entering.
  EXPECT_EQ(m->errall_done, 0u);
  EXPECT_EQ(m->entering_all, 0u);
}

TEST_F(NcErr, NetworkCouplingEncoderErrorStopsTheSendingObject) {
  const ErrorRecord r{0, 1008, 3};
  write_err_rec(ele, &r);
  // Info counts sending objects from 1, so 3 marks stop[2].
  EXPECT_EQ(m->nwc[0].stop[2], 1u);
  EXPECT_EQ(m->nwc[0].stop[0], 0u);
  const ErrorRecord bad{0, 1008, 9};
  write_err_rec(ele, &bad);  // no such sending object: no mark, no stray write
  // Looks at the neighbouring channel's record, where a mark written too far could land.
  EXPECT_EQ(m->nwc[1].stop[0], 0u);
}

TEST_F(NcErr, FunctionBlockTraceFollowsTheSwitch) {
  const uint32_t before = ring_count();
  NetTraceInfo_MC_FB(l, ax, 0, 0xFFD7, 42, 1, 2);
  ASSERT_EQ(ring_count(), before + 1);
  EXPECT_EQ(ring(before).id, m->trace_id[12]);  // object entry +756
  // With 2 in the third argument the entry carries the general id 6000 instead of the object's
  // own.
  NetTraceInfo_MC_FB(l, ax, 2, 0xFFD7, 42, 1, 2);
  EXPECT_EQ(ring(before + 1).id, 6000u);
  l->fb_trace = 0;
  NetTraceInfo_MC_FB(l, ax, 0, 0xFFD7, 42, 1, 2);
  EXPECT_EQ(ring_count(), before + 2);
  const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
  NetTraceInfo_pardat6B(ax, 0, 0, 0, 65455, six);
  // The switched-off call left position before + 2 free, and the parameter entry fills it: the
  // fb_trace switch doesn't silence NetTraceInfo_pardat6B.
  EXPECT_EQ(ring(before + 2).data[7], 6u);
}

class NcTraceWrap : public NcErr {
 protected:
  void SetUp() override {
    // Must precede the base SetUp, which builds the ring with this size.
    trace_entries = 4;
    NcErr::SetUp();
  }
};

TEST_F(NcTraceWrap, RingWrapsAtTheRetainedStart) {
  l->trace_short->retained = 2;
  // Values 100 to 103 fill entries 0 to 3. The ring then goes on at entry 2, the retained start,
  // so 104 and 105 replace 102 and 103 while 100 and 101 stay. After entry 3 the index returns to
  // 2 again.
  for (uint16_t i = 0; i < 6; ++i) write_info_net_trace(m, 1, 0, static_cast<uint16_t>(100 + i), 0, 0, 0);
  uint16_t ev;
  std::memcpy(&ev, ring(0).data, 2);
  EXPECT_EQ(ev, 100u);  // kept
  std::memcpy(&ev, ring(2).data, 2);
  EXPECT_EQ(ev, 104u);
  std::memcpy(&ev, ring(3).data, 2);
  EXPECT_EQ(ev, 105u);
  EXPECT_EQ(l->trace_wrapped, 1u);
  EXPECT_EQ(l->trace_short->wr, 2u);
}
}  // namespace

namespace {
uint8_t g_frame[12];
uint32_t g_handle, g_len;
uint16_t fake_acyc_write(uint32_t handle, void* frame, uint32_t length, uint32_t* sent) {
  g_handle = handle;
  g_len = length;
  std::memcpy(g_frame, frame, 12);
  *sent = length;
  return 0;
}

TEST_F(NcErr, ManagerErrorsGoOutOnTheErrorOutputChannel) {
  alignas(4) uint8_t functions[64] = {};
  auto* fn = &fake_acyc_write;
  // The write function is looked up at byte 36 of the interface's function table, so the fake's
  // address goes there.
  std::memcpy(functions + 36, &fn, sizeof fn);
  m->if_functions = functions;
  m->err_out_handle = 77;
  m->acyc_sequence = 5;
  // Reset because the global keeps its value between tests, and the first check relies on 0
  // meaning that nothing was sent.
  g_len = 0;
  const ErrorRecord drive{0, 7402, 0};
  write_err_rec(ele, &drive);
  EXPECT_EQ(g_len, 0u);  // not the manager's number: not sent
  const ErrorRecord own{0, 32189, 0x01020304};
  write_err_rec(&m->first_ele[3], &own);
  EXPECT_EQ(g_handle, 77u);
  EXPECT_EQ(g_len, 12u);
  // Values are little-endian: 0xBD, 0x7D is 0x7DBD = 32189, the error number, and 4, 3, 2, 1 is
  // the information 0x01020304.
  const uint8_t expect[12] = {4, 0, 0xFF, 0xFF, 0xBD, 0x7D, 4, 3, 2, 1, 1, 0};
  EXPECT_EQ(std::memcmp(g_frame, expect, 12), 0);
}
}  // namespace

namespace {
uint32_t fake_timestamp() { return 777u; }
void fake_clock(uint32_t* a, uint32_t* b) { *a = 11; *b = 22; }

// Entering the two functions in the list makes them the source of the stamps: 777 for the trace
// entry and the pair 11, 22 for the FIFO entry.
TEST_F(NcErr, OperatingSystemTimeFunctionsStampEntriesWhenFound) {
  auto* ts = &fake_timestamp;
  auto* clk = &fake_clock;
  l->zr_funct.pSiosGetTimeStamp = ts;
  l->zr_funct.pSiosClockGetTime = clk;
  const ErrorRecord own{0, 32189, 0};
  write_err_rec(ele, &own);
  EXPECT_EQ(ring(0).time, 777u);
  EXPECT_EQ(l->trace_newest_us, 777u);
  // The first error becomes current at once and the FIFO counts as empty, yet its record was
  // written to the first slot, directly behind the 12-byte header, where the time can still be
  // read.
  const auto* e = reinterpret_cast<const NC_ERR_FIFO_ENTRY*>(
      reinterpret_cast<const uint8_t*>(&ele->err_fifo.hdr) + 12);
  EXPECT_EQ(e->time[0], 11u);
  EXPECT_EQ(e->time[1], 22u);
}
}  // namespace
