// The single-axis drive trace of a module object over the simulated drive's trace: the
// start sends the configured test data in order and closes their list, the status poll
// follows the drive until its recording is done, the upload fills the two buffers in
// turn as the motion library empties them until the last one holds the drive's block;
// the stop, a refused action and a drive's error answer, each with what it leaves.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "cmd/nc_action.h"
#include "data/nc_drive_trace.h"
#include "link/nc_modcmd.h"
#include "nc_drive_fixture.hpp"
#include "net/nc_net.h"
#include "zr/sim/drive_trace.h"

namespace {

class NcDriveTrace : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override {
    build();
    allocate_axis();
    ASSERT_EQ(zr_drive_trace_on(kBus, kNode, nullptr), 0u);
    mo = &m->first_ele[6];
    d = static_cast<uint8_t*>(mo->data);
    m->cycles_100ms = 2;
    d[MO_TRACE_ACTIVE] = 1;  // the cyclic communication runs (the cyclic task copies it)
    on_cycle = [this] {
      nc_cs_enter(l->cs_glvar);
      mod_command_execute(l, m, mo, d);
      nc_cs_leave(l->cs_glvar);
    };
  }
  void TearDown() override { zr_platform_reset(); }
  // Test data 0 and 3 by ParID, the trigger by ParID, 0.1 s recorded every 1 ms.
  void configure() {
    nc_put16(d, MO_TRC_PARID + 0, 110);
    nc_put16(d, MO_TRC_PARID + 6, 240);
    nc_put16(d, MO_TRC_TRIG_PARID, 111);
    d[MO_TRC_TRIG_EVENT] = 0;
    put_real(MO_TRC_REC_TIME, 0.1f);
    put_real(MO_TRC_SAMPLING, 0.001f);
    put_real(MO_TRC_DELAY, 0.0f);
    put_real(MO_TRC_THRESHOLD, 1.5f);
    put_real(MO_TRC_WINDOW, 0.5f);
  }
  void put_real(unsigned ofs, float v) { std::memcpy(d + ofs, &v, 4); }
  // The module object's command as the motion library gives it (again while the object
  // is busy), run to its end.
  unsigned short act(uint16_t action) {
    unsigned short r = ncaction_hw(mo, 304, action);
    for (int i = 0; i < 20 && r == NC_ACT_BUSY_CHANNEL; ++i) {
      cycle();
      r = ncaction_hw(mo, 304, action);
    }
    for (int i = 0; i < 200 && (mo->cmd_pending & 1u); ++i) cycle();
    EXPECT_EQ(mo->cmd_pending & 1u, 0u) << "the job ends";
    return r;
  }
  std::vector<ZR_DRIVE_LOG> writes() {
    std::vector<ZR_DRIVE_LOG> v;
    for (UDINT i = 0; i < zr_drive_log_count(kBus, kNode); ++i) {
      ZR_DRIVE_LOG e{};
      zr_drive_log_get(kBus, kNode, i, &e);
      if (e.transport == ZR_DRIVE_ACYCLIC && e.service == 1) v.push_back(e);
    }
    return v;
  }
  uint8_t* upload() { return static_cast<uint8_t*>(reinterpret_cast<NC_MODOBJ_DATA*>(d)->drvtrc_area); }
  NC_OBJ_ELE* mo = nullptr;
  uint8_t* d = nullptr;
};

TEST_F(NcDriveTrace, StartPollAndUploadOfTheRecording) {
  configure();
  zr_drive_log_clear(kBus, kNode);
  ASSERT_EQ(act(260), 0u);
  // The list: test data 0 and 1 by ParID, closed by 140 = 2 and 135 = 0, then the
  // trigger, the times and the start.
  struct W { uint16_t par_id; uint32_t value; uint8_t length; };
  const float thr = 1.5f, win = 0.5f, smp = 0.001f, dly = 0.0f, rec = 0.1f;
  auto bits = [](float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; };
  const std::vector<W> expected = {{140, 0, 2}, {135, 110, 2}, {140, 1, 2}, {135, 240, 2}, {140, 2, 2},
                                   {135, 0, 2}, {131, 111, 2}, {132, 0, 1}, {133, bits(thr), 4},
                                   {134, bits(win), 4}, {142, bits(smp), 4}, {143, bits(dly), 4},
                                   {141, bits(rec), 4}, {1062, 0, 0}, {137, 260, 2}};
  const auto w = writes();
  ASSERT_EQ(w.size(), expected.size());
  for (size_t i = 0; i < w.size(); ++i) {
    EXPECT_EQ(w[i].par_id, expected[i].par_id) << i;
    EXPECT_EQ(w[i].length, expected[i].length) << i;
    uint32_t v = 0;
    std::memcpy(&v, w[i].data, expected[i].length);
    EXPECT_EQ(v, expected[i].value) << i;
  }
  EXPECT_EQ(mo->err_display ? mo->err_display->current.Number : 0u, 0u);
  EXPECT_NE(nc_get16(d, MO_REQUEST) & NC_MO_REQ_POLL, 0u) << "the status poll runs";
  EXPECT_EQ(*nc_trace_status_seen(m, 0), MO_TRC_STARTING);

  // The poll follows the drive until its recording is done, then stops.
  for (int i = 0; i < 400 && (nc_get16(d, MO_REQUEST) & NC_MO_REQ_POLL); ++i) cycle();
  EXPECT_EQ(nc_get16(d, MO_REQUEST) & NC_MO_REQ_POLL, 0u);
  EXPECT_EQ(d[MO_TRACE_STATE], ZR_TRACE_DONE);
  std::vector<uint8_t> block(zr_drive_trace_length(kBus, kNode, 0));
  ASSERT_GT(block.size(), 3u * NC_DRVTRC_SEGMENT) << "four segments";
  zr_drive_trace_block(kBus, kNode, 0, block.data(), static_cast<UDINT>(block.size()));

  // The upload: the motion library takes each marked buffer and frees it.
  ASSERT_EQ(act(338), 0u);
  EXPECT_EQ(nc_get32(upload(), TU_LENGTH), block.size());
  const NC_DRVTRC_CTRL* c = reinterpret_cast<NC_MODOBJ_DATA*>(d)->drvtrc_ctrl;
  std::vector<uint8_t> got;
  std::vector<uint8_t> states;
  unsigned current = 0;
  for (int i = 0; i < 400 && (states.empty() || states.back() != TB_LAST); ++i) {
    cycle();
    uint8_t* buf = static_cast<uint8_t*>(current ? c->buf1 : c->buf0);
    if (buf[TB_STATE] == 0) continue;
    states.push_back(buf[TB_STATE]);
    const uint16_t n = nc_get16(buf, TB_LENGTH);
    got.insert(got.end(), buf + TB_DATA, buf + TB_DATA + n);
    nc_put32(buf, 0, 0);  // emptied
    current ^= 1u;
  }
  EXPECT_EQ(states, (std::vector<uint8_t>{TB_FULL, TB_FULL, TB_FULL, TB_LAST}));
  EXPECT_EQ(got, block) << "the buffers hold the drive's block, in order";
  EXPECT_EQ(c->remaining, 0u);
}

// Test data given by data type and address are sent with 136 and 451, a trigger given so
// with 136 and 458; the list of ten test data is not closed.
TEST_F(NcDriveTrace, TestDataAndTriggerByAddress) {
  uint32_t cells[10] = {};
  for (unsigned i = 0; i < 10; ++i) {
    d[MO_TRC_TYPE + 8 * i] = 8;
    nc_put32(d, MO_TRC_ADR + 8 * i, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cells[i])));
  }
  nc_put16(d, MO_TRC_PARID + 2, 999);  // an address given wins over the ParID
  d[MO_TRC_TRIG_TYPE] = 5;
  nc_put32(d, MO_TRC_TRIG_ADR, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cells[0])));
  put_real(MO_TRC_REC_TIME, 0.01f);
  put_real(MO_TRC_SAMPLING, 0.001f);
  zr_drive_log_clear(kBus, kNode);
  ASSERT_EQ(act(260), 0u);
  std::vector<uint16_t> ids;
  for (const ZR_DRIVE_LOG& e : writes()) ids.push_back(static_cast<uint16_t>(e.par_id));
  std::vector<uint16_t> expected;
  for (unsigned i = 0; i < 10; ++i) expected.insert(expected.end(), {140, 136, 451});
  expected.insert(expected.end(), {136, 458, 132, 133, 134, 142, 143, 141, 1062, 137});
  EXPECT_EQ(ids, expected);
  const auto w = writes();
  ASSERT_EQ(w.size(), expected.size());
  uint32_t adr = 0;
  std::memcpy(&adr, w[5].data, 4);
  EXPECT_EQ(adr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cells[1])));
  EXPECT_EQ(w[30].data[0], 5u) << "the trigger's data type";
}

// A drive's error answer to the upload's length read goes into the object and the upload
// record; one to a segment read leaves the buffer unmarked.
TEST_F(NcDriveTrace, UploadErrors) {
  zr_drive_error(kBus, kNode, NC_PAR_TRC_DATA, 12, 0, FALSE);
  ASSERT_EQ(act(338), 0u);
  ASSERT_NE(mo->err_display, nullptr);
  EXPECT_EQ(mo->err_display->current.Number, 12u);
  EXPECT_EQ(nc_get16(upload(), TU_ERROR), 12u);
  EXPECT_EQ(nc_get16(d, MO_REQUEST) & NC_MO_REQ_UPLOAD, 0u) << "no upload follows";

  upload()[TU_ACTIVE] = 0;
  std::memset(mo->err_display->counts, 0, sizeof mo->err_display->counts);  // acknowledged
  mo->err_fifo.hdr.rd = mo->err_fifo.hdr.wr;
  configure();
  ASSERT_EQ(act(260), 0u);
  zr_drive_trace_fire(kBus, kNode, 0);
  for (int i = 0; i < 400 && (nc_get16(d, MO_REQUEST) & NC_MO_REQ_POLL); ++i) cycle();
  ASSERT_EQ(d[MO_TRACE_STATE], ZR_TRACE_DONE);
  zr_drive_error(kBus, kNode, NC_NET_PARID_SEG_READ, 13, 0, FALSE);
  ASSERT_EQ(act(338), 0u);
  const NC_DRVTRC_CTRL* c = reinterpret_cast<NC_MODOBJ_DATA*>(d)->drvtrc_ctrl;
  for (int i = 0; i < 20 && mo->err_display->current.Number != 13u; ++i) cycle();
  EXPECT_EQ(mo->err_display->current.Number, 13u);
  EXPECT_EQ(static_cast<uint8_t*>(c->buf0)[TB_STATE], 0u) << "unmarked";
}

// The stop; an action the object refuses (a start while a trace runs); a drive's error
// answer to the start's list: the error goes into the object and the trace state is
// cleared.
TEST_F(NcDriveTrace, StopRefusalAndDriveError) {
  zr_drive_log_clear(kBus, kNode);
  ASSERT_EQ(act(261), 0u);
  const auto w = writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].par_id, NC_PAR_TRC_COMMAND);
  EXPECT_EQ(w[0].data[0] | w[0].data[1] << 8, NC_TRC_CMD_STOP);

  d[MO_TRACE_STATE] = ZR_TRACE_RECORDING;
  ASSERT_EQ(act(260), 0u);
  ASSERT_NE(mo->err_display, nullptr);
  EXPECT_EQ(mo->err_display->current.Number, mo->cmd_param);
  EXPECT_NE(mo->cmd_param, 0u);
  EXPECT_EQ(nc_get16(upload(), TU_ERROR), mo->cmd_param);
  EXPECT_EQ(d[MO_TRACE_STATE], ZR_TRACE_RECORDING) << "the running trace is left alone";

  std::memset(mo->err_display->counts, 0, sizeof mo->err_display->counts);
  mo->err_fifo.hdr.rd = mo->err_fifo.hdr.wr;
  d[MO_TRACE_STATE] = 0;
  configure();
  zr_drive_error(kBus, kNode, NC_PAR_TRC_SAMPLING, 7, 3, TRUE);
  ASSERT_EQ(act(260), 0u);
  EXPECT_EQ(mo->err_display->current.Number, 7u);
  EXPECT_EQ(mo->err_display->current.ParID, NC_PAR_TRC_SAMPLING);
  EXPECT_EQ(d[MO_TRACE_STATE], 0u) << "cleared";
  EXPECT_EQ(nc_get16(d, MO_REQUEST) & NC_MO_REQ_POLL, 0u) << "no poll";
}

}  // namespace
