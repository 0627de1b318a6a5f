// The command link on a booted manager, driven as the tool drives it: the tool writes its
// words into the objects' records, and the manager's own tasks (the link task in class 3,
// the idle task, the cyclic task in class 1) serve them cycle by cycle.
#include <cstring>
#include <string>
#include "nc_boot_fixture.hpp"
#include "cmd/nc_action.h"
#include "link/nc_link.h"
#include "nc_util.h"
#include "zr/sim/fault.h"
#include "zr/sim/task.h"
#include "zr/sm.h"
#include <vector>

class NcLink : public NcBootedFixture {
 protected:
  void SetUp() override {
    NcBootedFixture::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 200 && l->cycle_state != 100; ++i) cycle();
    ASSERT_EQ(l->cycle_state, 100u) << "the basis initialisation ends";
    x1 = &l->first_module->first_ele[namedChannel(l->first_module)];
  }
  // One cycle of the manager's class and of the link task's class.
  void cycle() {
    zr_taskclass_step(1);
    zr_taskclass_step(3);
  }
  void cycles(int n) {
    for (int i = 0; i < n; ++i) cycle();
  }
  // Cycles until `ticks` system ticks have passed.
  void ticks(uint32_t n) {
    const uint32_t start = l->sys_tick;
    while (l->sys_tick - start < n) cycle();
  }
  static uint8_t* data(NC_OBJ_ELE* e) { return static_cast<uint8_t*>(e->data); }
  static uint16_t u16(const uint8_t* d, unsigned o) { return nc_get16(d, o); }
  static void command(uint8_t* ax, uint16_t cmd, bool no_copy = false, bool keep_moving = false) {
    ax[LX_NO_COPY] = no_copy;
    ax[LX_KEEP_MOVING] = keep_moving;
    nc_put16(ax, LX_COMMAND, cmd);
  }
  // What the network initialisation of a drive that answers does: the object's commands
  // enabled, its busy flags free (this scenario has no drives).
  static void enableCommands(NC_OBJ_ELE* e) {
    e->cmd_enabled = 1;
    e->cmd_busy = e->hp_busy = 0;
  }
  bool inSlot(const void* p) const {
    const uint8_t* s = &nclink_work(l)->slot[0][0];
    return p >= s && p < s + sizeof nclink_work(l)->slot;
  }
  NC_OBJ_ELE* x1 = nullptr;
};

TEST_F(NcLink, TableListsEveryObjectButTheNetworkGlobals) {
  const NC_LINK_TABLE_HDR* h = nclink_table(l);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(l->nclink.mark[0], 0xBA98u);
  EXPECT_EQ(l->nclink.mark[1], 0xFEDCu);
  EXPECT_EQ(l->nclink.error, 0u);
  EXPECT_EQ(h->version, 0x5092u);
  EXPECT_EQ(h->startup_err, 0u);
  EXPECT_EQ(h->entries, l->element_count) << "9 per module and the trace object";
  const auto* t = reinterpret_cast<const NC_LINK_ENTRY*>(reinterpret_cast<const uint8_t*>(h) + NC_LINK_HDR_SIZE);
  for (unsigned i = 0; i < h->entries; ++i) {
    const NC_OBJ_ELE& e = l->first_element[i];
    ASSERT_NE(e.obj_type, NC_OBJ_NET_GLOBAL);
    EXPECT_EQ(nc_get32(&e, LE_ENTRY), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&t[i]))) << i;
    EXPECT_EQ(t[i].obj_type, e.obj_type) << i;
    EXPECT_EQ(t[i].data, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e.data))) << i;
  }
  const NC_LINK_ENTRY& x = *reinterpret_cast<const NC_LINK_ENTRY*>(static_cast<uintptr_t>(nc_get32(x1, LE_ENTRY)));
  EXPECT_EQ(x.obj_type, NC_OBJ_AXIS);
  EXPECT_EQ(x.node, 1u);
  EXPECT_EQ(x.if_index, 0u);
  EXPECT_EQ(x.mod_kind, NC_MOD_KIND_PLK);
  EXPECT_EQ(std::string(x.name, strnlen(x.name, sizeof x.name)), "X1");
  const auto* w = nclink_work(l);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 4, 0u);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(w) + sizeof(NC_LINK_WORK),
            reinterpret_cast<const uint8_t*>(h) + NC_LINK_ENTRY_SIZE * h->entries + NC_LINK_ALLOC_EXTRA);
}

TEST_F(NcLink, ExclusiveModeOnACopyAndBack) {
  uint8_t* app = data(x1);
  // Not in exclusive mode: the tool's action is refused.
  nc_put16(app, LX_SUBJECT, 1);
  nc_put16(app, LX_ACTION, 257);
  nc_put16(app, LX_REQUEST, 1);
  cycles(3);
  EXPECT_EQ(u16(app, LX_RESULT), NC_LINK_ERR_NOT_EXCL);
  EXPECT_EQ(u16(app, LX_REQUEST), 0u);

  command(app, 1);
  cycles(6);
  uint8_t* copy = data(x1);
  ASSERT_TRUE(inSlot(copy)) << "the element works on a copy";
  EXPECT_EQ(x1->link_data, app);
  EXPECT_EQ(x1->busy & LE_HELD, LE_HELD) << "the motion library's actions answer 1";
  EXPECT_EQ(x1->link_switch, 0u);
  EXPECT_EQ(l->first_module->link_switches, 0u);
  EXPECT_EQ(u16(copy, LX_STATUS), LX_STATUS_ON);
  EXPECT_EQ(u16(copy, LX_COMMAND), 0u);
  EXPECT_EQ(nc_get32(copy, LX_WORKING), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(copy)));
  EXPECT_EQ(u16(app, LX_STATUS), LX_STATUS_SWITCHING) << "the application sees its axis held";
  EXPECT_EQ(x1->err_display, reinterpret_cast<NC_ERR_DISPLAY*>(copy + 1116));
  EXPECT_EQ(x1->par_record, copy + 180);
  EXPECT_NE(logged("X1: NC Test Exclusive Mode ON"), nullptr) << logText();

  // An action of the tool on the copy.
  nc_put16(copy, LX_SUBJECT, 1);
  nc_put16(copy, LX_ACTION, 257);
  nc_put16(copy, LX_REQUEST, 1);
  cycles(3);
  EXPECT_EQ(u16(copy, LX_REQUEST), 0u);
  EXPECT_EQ(u16(copy, LX_RESULT), 0u) << "the acknowledgement of the errors";

  // Off: the status goes back into the application's structure.
  copy[1116] = 1;  // an error shown on the copy
  command(copy, 2);
  cycles(6);
  EXPECT_EQ(data(x1), app);
  EXPECT_EQ(x1->busy & LE_HELD, 0u);
  EXPECT_EQ(u16(app, LX_STATUS), LX_STATUS_OFF);
  EXPECT_EQ(u16(app, LX_COMMAND), 0u);
  EXPECT_EQ(app[1116], 1u) << "the error display came back";
  EXPECT_EQ(x1->par_record, app + 180);
  for (uint16_t used : nclink_work(l)->slot_used) EXPECT_EQ(used, 0u) << "the slot is free again";
  EXPECT_NE(logged("X1: NC Test Exclusive Mode OFF"), nullptr) << logText();
}

TEST_F(NcLink, EleventhAxisGetsNoSlot) {
  std::vector<NC_OBJ_ELE*> axes;
  for (NC_MOD* m = l->first_module; m; m = m->next)
    for (unsigned k = 0; k < 6; ++k) axes.push_back(&m->first_ele[k]);
  ASSERT_GE(axes.size(), 11u);
  axes.resize(11);
  for (NC_OBJ_ELE* e : axes) command(data(e), 1);
  cycles(60);
  unsigned on = 0, refused = 0;
  for (NC_OBJ_ELE* e : axes) {
    const uint8_t* d = data(e);
    if (inSlot(d) && u16(d, LX_STATUS) == LX_STATUS_ON) ++on;
    if (!inSlot(d) && u16(d, LX_STATUS) == NC_LINK_ERR_NO_SLOT && u16(d, LX_COMMAND) == 0xFFFFu) ++refused;
  }
  EXPECT_EQ(on, 10u);
  EXPECT_EQ(refused, 1u);
  EXPECT_NE(logged("IF1.ST1_VAxis1: NC Test Exclusive Mode ON"), nullptr) << "an unnamed axis by its node";
}

// Before the basis initialisation ends the link task switches axes itself and serves no
// actions.
class NcLinkDuringBasisInit : public NcBootedFixture {};

TEST_F(NcLinkDuringBasisInit, LinkTaskSwitchesAxesWithoutTheIdleTask) {
  ASSERT_LT(l->cycle_state, 100u);
  NC_OBJ_ELE* x1 = &l->first_module->first_ele[0];
  uint8_t* ax = static_cast<uint8_t*>(x1->data);
  ax[LX_NO_COPY] = 1;
  nc_put16(ax, LX_COMMAND, 1);
  nc_put16(ax, LX_REQUEST, 1);
  nc_put16(ax, LX_SUBJECT, 1);
  nc_put16(ax, LX_ACTION, 257);
  zr_taskclass_step(3);
  EXPECT_EQ(nc_get16(ax, LX_STATUS), LX_STATUS_SWITCHING);
  EXPECT_EQ(nclink_work(l)->passed, 0u) << "nothing handed to the idle task";
  EXPECT_EQ(nc_get16(ax, LX_REQUEST), 1u) << "no actions yet";
}

// Without a copy: on after 4.01 s; the off command stops a moving axis with (3, 261)
// unless it is to keep moving, and hands the axis back once it stands and 4.01 s passed.
TEST_F(NcLink, OffCommandStopsAMovingAxis) {
  enableCommands(x1);
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep moving" : "stop");
    uint8_t* ax = data(x1);
    auto* a = reinterpret_cast<ORV10AXIS_typ*>(ax);
    command(ax, 1, true);
    cycles(2);
    EXPECT_EQ(u16(ax, LX_STATUS), LX_STATUS_SWITCHING);
    ticks(NC_LINK_SWITCH_TICKS + 2);
    EXPECT_EQ(u16(ax, LX_STATUS), LX_STATUS_ON);
    EXPECT_EQ(u16(ax, LX_COMMAND), 0u);
    EXPECT_EQ(data(x1), ax) << "no copy";

    a->move_kind = 1;
    a->move_subject = 0;
    command(ax, 2, true, keep);
    cycles(2);
    EXPECT_EQ(u16(ax, LX_STATUS), LX_STATUS_SWITCHING);
    EXPECT_EQ(a->move_kind == 261 && a->move_subject == 261, !keep) << "the stop (3, 261)";
    if (!keep) {
      ticks(NC_LINK_SWITCH_TICKS + 2);
      EXPECT_EQ(u16(ax, LX_STATUS), LX_STATUS_SWITCHING) << "waits for the axis to stand";
      a->move_kind = 0;
    }
    ticks(NC_LINK_SWITCH_TICKS + 2);
    EXPECT_EQ(u16(ax, LX_STATUS), LX_STATUS_OFF);
    EXPECT_EQ(u16(ax, LX_COMMAND), 0u);
    a->move_kind = 0;
  }
}

// Module and trace objects: the action entry's answer, and the tool told to wait.
TEST_F(NcLink, ObjectRequestsGoToTheActionEntry) {
  NC_OBJ_ELE* mo = &l->first_module->first_ele[6];
  const struct { NC_OBJ_ELE* e; unsigned ofs; uint16_t subject, action, result; } cases[] = {
      {mo, LM_MODULE_OBJECT, 304, 261, 0},
      {mo, LM_MODULE_OBJECT, 304, 999, NC_ACT_ACTION},
      {l->multi_trace_ele, LM_TRACE_OBJECT, 304, 999, NC_ACT_ACTION},
      {l->multi_trace_ele, LM_TRACE_OBJECT, 305, 341, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject * 1000 + c.action);
    uint8_t* r = data(c.e) + c.ofs;
    c.e->cmd_busy = 0;
    nc_put16(r, LM_SUBJECT, c.subject);
    nc_put16(r, LM_ACTION, c.action);
    nc_put16(r, LM_REQUEST, 1);
    cycles(3);
    EXPECT_EQ(u16(r, LM_RESULT), c.result);
    EXPECT_EQ(u16(r, LM_REQUEST), 0u);
  }
  // A busy object: the tool is told to try again and the link keeps asking.
  enableCommands(mo);
  mo->cmd_busy = 1;
  uint8_t* r = data(mo) + LM_MODULE_OBJECT;
  nc_put16(r, LM_SUBJECT, 304);
  nc_put16(r, LM_ACTION, 261);
  nc_put16(r, LM_REQUEST, 1);
  cycles(3);
  EXPECT_EQ(u16(r, LM_RESULT), 1u);
  EXPECT_EQ(u16(r, LM_REQUEST), 0xFFFFu);
  mo->cmd_busy = 0;
  cycles(3);
  EXPECT_EQ(u16(r, LM_RESULT), 0u);
  EXPECT_EQ(u16(r, LM_REQUEST), 0u);
}

// The link's own failures: in its record (no objects, no memory for the table, with the
// memory's status) and in the table's header (the idle task's queue refused).
TEST_F(NcLink, FailuresAreReportedInTheRecordAndTheTable) {
  std::vector<uint8_t> block(sizeof(MC_NC_LIST));
  auto* none = reinterpret_cast<MC_NC_LIST*>(block.data());
  nclink_init(none);
  EXPECT_EQ(none->nclink.error, NC_LINK_ERR_NO_OBJECTS);
  EXPECT_EQ(nclink_table(none), nullptr);

  NC_LINK_REC kept = l->nclink;
  l->nclink.mark[0] = l->nclink.mark[1] = 0;
  zr_fault_arm("sm.malloc", 1);
  nclink_init(l);
  zr_fault_clear_all();
  EXPECT_EQ(l->nclink.error, NC_LINK_ERR_NO_MEMORY);
  EXPECT_EQ(l->nclink.status, ZR_SM_ERR_NO_MEMORY);
  EXPECT_EQ(nclink_table(l), nullptr);
  nclink_init(l);
  EXPECT_EQ(nclink_table(l), nullptr) << "once failed, not tried again";
  l->nclink = kept;

  const uint32_t fifo = l->msg_fifo;
  l->msg_fifo = 0;
  command(data(x1), 1);
  cycle();
  l->msg_fifo = fifo;
  EXPECT_EQ(nclink_table(l)->error, NC_LINK_ERR_IDLE_SEND);
  EXPECT_NE(nclink_table(l)->status, 0u);
  EXPECT_EQ(nclink_work(l)->passed, 0u) << "the link serves again";
  cycles(3);
  EXPECT_TRUE(inSlot(data(x1)));
}
