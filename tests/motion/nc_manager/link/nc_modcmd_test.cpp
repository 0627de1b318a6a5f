// A module object's commands on a booted manager: the high-priority job handed to the
// idle task (into the high-priority FIFO with one message 6 on its way, an upload as
// message 15, a full FIFO ending the job with 32076), the ordinary jobs of the drive's
// trace, and the request word.
#include "nc_boot_fixture.hpp"
#include "cmd/nc_action.h"
#include "link/nc_modcmd.h"
#include "nc_util.h"
#include "net/nc_net.h"
#include <vector>

class NcModCmd : public NcBootedFixture {
 protected:
  void SetUp() override {
    NcBootedFixture::SetUp();
    if (HasFatalFailure()) return;
    m = l->first_module;
    e = &m->first_ele[6];
    data = static_cast<uint8_t*>(e->data);
  }
  uint16_t jobError() const { return reinterpret_cast<const ErrorRecord*>(data + NC_MO_HP_ERR)->Number; }
  NC_MOD* m = nullptr;
  NC_OBJ_ELE* e = nullptr;
  uint8_t* data = nullptr;
};

TEST_F(NcModCmd, JobsGoIntoTheHighPriorityFifoUntilItIsFull) {
  e->hp_state = 413;  // an axis setup to save
  const unsigned capacity = 3u * l->module_count;
  for (unsigned i = 0; i < capacity; ++i) {
    e->hp_end = 0;
    transfer_hprio_mod_cmd_to_nc_idle_task(l, m, e, data);
    ASSERT_EQ(e->hp_end, NC_HP_END_HANDED) << i;
  }
  EXPECT_EQ(l->hprio_posted, 1u) << "one message 6 on its way";
  void* entry = nullptr;
  uint16_t next = 0;
  ASSERT_EQ(nc_fifo_get_p_rd_data(l->idle_fifo, &entry, &next), 0u);
  const auto* msg = static_cast<const NC_IDLE_MSG*>(entry);
  EXPECT_EQ(msg->code, 6u);
  EXPECT_EQ(msg->arg2, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e)));
  e->hp_end = 0;
  transfer_hprio_mod_cmd_to_nc_idle_task(l, m, e, data);
  EXPECT_EQ(e->hp_end, NC_HP_END_ENDED);
  EXPECT_EQ(jobError(), 32076u);
}

TEST_F(NcModCmd, UploadGoesAsItsOwnMessage) {
  uint8_t xfer[24] = {6};
  nc_put32(data, MO_XFER, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(xfer)));
  e->hp_state = 606;
  transfer_hprio_mod_cmd_to_nc_idle_task(l, m, e, data);
  EXPECT_EQ(e->hp_end, NC_HP_END_HANDED);
  EXPECT_EQ(l->hprio_posted, 0u) << "not through the high-priority FIFO";
  void* entry = nullptr;
  uint16_t next = 0;
  EXPECT_EQ(nc_fifo_get_p_rd_data(l->idle_fifo, &entry, &next), 1u);
}

// ---- mod_command_execute ----

namespace {
// What the network initialisation of a drive that answers does (this scenario has none).
void enableCommands(NC_OBJ_ELE* x) {
  x->cmd_enabled = 1;
  x->cmd_busy = x->hp_busy = 0;
}
// The object's errors: the current one, then those waiting in its FIFO.
std::vector<uint16_t> errorNumbers(const NC_OBJ_ELE* x) {
  std::vector<uint16_t> v;
  const NC_ERR_DISPLAY* d = x->err_display;
  if (d && (d->counts[0] || d->counts[1] || d->counts[2])) v.push_back(d->current.Number);
  const NC_FIFO_HDR& h = x->err_fifo.hdr;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&h);
  for (uint16_t p = h.rd; p != h.wr;) {
    v.push_back(reinterpret_cast<const NC_ERR_FIFO_ENTRY*>(base + p)->rec.Number);
    p = static_cast<uint16_t>(p + h.entry_size);
    if (p >= h.end) p = NC_FIFO_HDR_SIZE;
  }
  return v;
}
}  // namespace

TEST_F(NcModCmd, FullHighPriorityFifoEndsTheJobAndTellsTheCaller) {
  NC_OBJ_ELE* axis = &m->first_ele[e->index];
  void* slot = nullptr;
  uint16_t next = 0;
  while (nc_fifo_get_p_wr_data(l->idle_fifo, &slot, &next) == 0) l->idle_fifo->wr = next;
  e->hp_busy = 1;
  e->hp_state = 413;  // the axis setup's save
  e->hp_end = 0;
  e->hp_pending = 1;
  nc_put32(data, MO_XFER_ELE, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(axis)));
  static_cast<uint8_t*>(axis->data)[AX_SETUP_STATE] = 3;
  mod_command_execute(l, m, e, data);
  EXPECT_EQ(errorNumbers(axis), std::vector<uint16_t>{32076}) << "entered for the requesting axis";
  EXPECT_EQ(static_cast<uint8_t*>(axis->data)[813], 1u) << "the setup's save-error byte";
  EXPECT_EQ(static_cast<uint8_t*>(axis->data)[AX_SETUP_STATE], 0u);
  EXPECT_EQ(e->hp_busy, 0u);
  EXPECT_EQ(e->hp_pending, 0u);
  EXPECT_EQ(e->hp_end, 0u);
  EXPECT_EQ(jobError(), 0u) << "the job's record is reset";
  EXPECT_EQ(nc_get32(data, MO_XFER_ELE), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e)));
}

// A data-block transfer while the module object is busy only marks the request word; it
// starts with the next call once the object is free.
TEST_F(NcModCmd, TransferWaitsInTheRequestWordWhileTheObjectIsBusy) {
  const struct { unsigned element; uint16_t bit; } cases[] = {{0, 0x100}, {3, 0x200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bit);
    NC_OBJ_ELE* axis = &m->first_ele[c.element + e->index];
    enableCommands(axis);
    uint8_t rec[40] = {};
    static_cast<ORV10AXIS_typ*>(axis->data)->par_pointer = rec;
    static_cast<uint8_t*>(axis->axis_state)[AS_XFER_MODE] = 0;
    e->hp_busy = 1;
    ASSERT_EQ(ncaction_hw(axis, 162, 339 | 0x800), 0u);
    EXPECT_EQ(nc_get16(data, MO_REQUEST), c.bit);
    EXPECT_EQ(e->hp_pending, 0u);
    mod_command_execute(l, m, e, data);
    EXPECT_EQ(nc_get16(data, MO_REQUEST), c.bit) << "still busy";
    e->hp_busy = 0;
    mod_command_execute(l, m, e, data);
    EXPECT_EQ(nc_get16(data, MO_REQUEST), 0u);
    EXPECT_EQ(e->hp_state, 606u);
    EXPECT_EQ(e->hp_pending & 1u, 1u);
    EXPECT_EQ(e->hp_busy, 1u);
    EXPECT_EQ(e->hp_end, NC_HP_END_HANDED) << "handed to the idle task";
    EXPECT_EQ(nc_get32(data, MO_XFER_ELE), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(axis)));
    EXPECT_EQ(nc_get32(data, MO_XFER),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(static_cast<uint8_t*>(axis->axis_state) + AS_XFER_MODE)));
    // The idle task ends it; the next call reports and frees the object.
    e->hp_end = NC_HP_END_ENDED;
    mod_command_execute(l, m, e, data);
    EXPECT_EQ(e->hp_busy, 0u);
    EXPECT_EQ(e->hp_pending, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(axis->axis_state)[AS_XFER_MODE], 0u) << "the transfer mode is cleared";
    l->hprio_posted = 0;
  }
}

// The drive trace's jobs: handed over as message 3, and their failures reported.
TEST_F(NcModCmd, OrdinaryJobEndsWithItsError) {
  auto* up = static_cast<uint8_t*>(static_cast<NC_MODOBJ_DATA*>(e->data)->drvtrc_area);
  ASSERT_NE(up, nullptr);
  const struct { uint16_t state, number; } cases[] = {{600, 32049}, {603, 32050}, {605, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    data[MO_TRACE_STATE] = 20;
    nc_put16(up, 6, 0);
    e->cmd_busy = 1;
    e->cmd_state = c.state;
    e->cmd_end = 0;
    e->cmd_pending = 1;
    mod_command_execute(l, m, e, data);
    EXPECT_EQ(e->cmd_end, NC_HP_END_HANDED);
    auto* err = reinterpret_cast<ErrorRecord*>(data + MO_JOB_ERR);
    err->Number = c.number;
    e->cmd_end = NC_HP_END_ENDED;
    mod_command_execute(l, m, e, data);
    EXPECT_EQ(e->cmd_busy, 0u);
    EXPECT_EQ(e->cmd_pending, 0u);
    EXPECT_EQ(err->Number, 0u);
    EXPECT_EQ(data[MO_TRACE_STATE], c.state == 600 ? 0u : 20u) << "a failed start clears the trace state";
    EXPECT_EQ(nc_get16(up, 6), c.state == 603 ? c.number : 0u) << "a failed upload tells the upload record";
    const auto v = errorNumbers(e);
    EXPECT_EQ(c.number != 0 && !v.empty() && v.back() == c.number, c.number != 0);
  }
}

TEST_F(NcModCmd, RequestWordPollsUploadsAndClearsTheTraceBits) {
  auto* up = static_cast<uint8_t*>(static_cast<NC_MODOBJ_DATA*>(e->data)->drvtrc_area);
  ASSERT_NE(up, nullptr);
  // An upload without an active trace: 32189 in the upload record, the bit cleared.
  data[MO_TRACE_ACTIVE] = 0;
  nc_put16(data, MO_REQUEST, NC_MO_REQ_UPLOAD);
  mod_command_execute(l, m, e, data);
  EXPECT_EQ(nc_get16(data, MO_REQUEST), 0u);
  EXPECT_EQ(nc_get16(up, 6), 32189u);
  EXPECT_EQ(e->cmd_pending, 0u);
  auto* entry = static_cast<uint8_t*>(l->drvtrc.current ? l->drvtrc.buf1 : l->drvtrc.buf0);
  EXPECT_EQ(entry[0], 0u);
  EXPECT_EQ(entry[1], 128u) << "the upload's entry is marked ended";
  // Not before the entry is free again; then, with the trace active: state 603.
  data[MO_TRACE_ACTIVE] = 1;
  nc_put16(data, MO_REQUEST, NC_MO_REQ_UPLOAD);
  mod_command_execute(l, m, e, data);
  EXPECT_EQ(nc_get16(data, MO_REQUEST), NC_MO_REQ_UPLOAD);
  EXPECT_EQ(e->cmd_pending, 0u);
  nc_put32(entry, 0, 0);
  data[MO_TRACE_ACTIVE] = 1;
  nc_put16(data, MO_REQUEST, NC_MO_REQ_UPLOAD);
  e->cmd_busy = 0;
  mod_command_execute(l, m, e, data);
  EXPECT_EQ(nc_get16(data, MO_REQUEST), 0u);
  EXPECT_EQ(e->cmd_state, 603u);
  EXPECT_EQ(e->cmd_pending & 1u, 1u);
  e->cmd_pending = 0;
  e->cmd_busy = 0;
  // The status poll: counted down, then state 605, the countdown reloaded.
  nc_put16(data, MO_REQUEST, NC_MO_REQ_POLL);
  nc_put16(data, MO_POLL_COUNT, 2);
  for (int i = 0; i < 2; ++i) mod_command_execute(l, m, e, data);
  EXPECT_EQ(e->cmd_pending, 0u);
  mod_command_execute(l, m, e, data);
  EXPECT_EQ(e->cmd_state, 605u);
  EXPECT_EQ(e->cmd_pending & 1u, 1u);
  EXPECT_EQ(nc_get16(data, MO_POLL_COUNT), m->cycles_100ms);
  EXPECT_EQ(nc_get16(data, MO_REQUEST), NC_MO_REQ_POLL) << "the poll stays requested";
  e->cmd_pending = 0;
  e->cmd_busy = 0;
  // Bit 2: bits 6 and 7 of the channel's service bytes.
  NC_CYC_PAR_REQ* c = nc_cyc_par(m, e->index);
  c->service_base = 0xC3;
  c->req[10] = 0xC1;
  nc_put16(data, MO_REQUEST, NC_MO_REQ_CLEAR_TRACE);
  mod_command_execute(l, m, e, data);
  EXPECT_EQ(c->service_base, 0x03u);
  EXPECT_EQ(c->req[10], 0x01u);
  EXPECT_EQ(nc_get16(data, MO_REQUEST), 0u);
}
