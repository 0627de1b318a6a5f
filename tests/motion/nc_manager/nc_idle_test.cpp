// The idle task and its building blocks: NC FIFO, sem_alloc, text and number helpers,
// message dispatch, and the idle task itself running in the task simulator.
#include <gtest/gtest.h>
#include "nc_steps.h"
#include "startup/nc_alloc.h"
#include "startup/nc_idle_task.h"
#include "startup/nc_list_init.h"
#include "nc_test_config.hpp"
#include "nc_util.h"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "zr/sim/task.h"

namespace {
// Puts the simulated platform back to its start before and after each test, which is enough for
// the FIFO, semaphore and text helpers. The derived fixture further down adds a list with one axis
// and the command section. On it, messages go first straight to nc_idle_dispatch, and in the last
// test through the real FIFO to the running idle task.
class NcIdle : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  void TearDown() override { zr_platform_reset(); }
};

TEST_F(NcIdle, NcFifoOfThreeRefusesTheFourth) {
  // The entries must lie directly behind the header, since the FIFO addresses them by byte offset
  // from it: 12 + 3 * 16 = 60 is the end.
  struct { NC_FIFO_HDR h; uint8_t e[3][16]; } f{};
  nc_fifo_init(&f.h, 16, 3);
  EXPECT_EQ(f.h.end, 60u);
  void* slot;
  uint16_t next;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(nc_fifo_get_p_wr_data(&f.h, &slot, &next), 0u) << i;
    static_cast<uint8_t*>(slot)[0] = static_cast<uint8_t>(10 + i);
    // The function hands out the slot and the next position; the writer moves the index itself
    // once the entry is filled. Moved earlier, it would show a reader an unfinished entry.
    f.h.wr = next;
  }
  EXPECT_TRUE(f.h.flags & NC_FIFO_FULL);
  EXPECT_EQ(nc_fifo_get_p_wr_data(&f.h, &slot, &next), 1u);
  void* entry;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(nc_fifo_get_p_rd_data(&f.h, &entry, &next), 0u);
    EXPECT_EQ(static_cast<uint8_t*>(entry)[0], 10 + i);
    f.h.rd = next;
    // After three writes both indexes are equal, as in an empty FIFO, and the full flag alone
    // tells the two apart. The reader must clear it after taking an entry, or the last check
    // wouldn't find the FIFO empty.
    f.h.flags &= static_cast<uint16_t>(~NC_FIFO_FULL);
  }
  EXPECT_EQ(nc_fifo_get_p_rd_data(&f.h, &entry, &next), 1u);  // empty
}

TEST_F(NcIdle, SemAllocTakesAFreeByteOnly) {
  RTK_HANDLE cs;
  ASSERT_EQ(RtkCreateCriticalSection("Orv10CmdSema", &cs), RTK_OK);
  uint8_t flag = 0;
  // 1 means taken, 0 means refused, unlike the error codes elsewhere in the manager, where 0 is
  // success.
  EXPECT_EQ(sem_alloc(&flag, cs), 1u);
  EXPECT_EQ(flag, 1u);
  EXPECT_EQ(sem_alloc(&flag, cs), 0u);  // taken
  flag = 0;
  EXPECT_EQ(sem_alloc(&flag, 0), 0u);  // the section fails: not taken
  EXPECT_EQ(flag, 0u);
  RtkDeleteCriticalSection(cs);
}

TEST_F(NcIdle, TextAndNumberHelpers) {
  // The value needs 17 bits and comes out as 0xFFFF, the largest UINT.
  EXPECT_EQ(nc_text_to_UINT("0x1FFFF"), 0xFFFFu);
  EXPECT_EQ(nc_text_to_ulong("0X10"), 16u);
  EXPECT_EQ(nc_text_to_ulong("42"), 42u);
  EXPECT_FLOAT_EQ(nc_text_to_REAL("2.5e1"), 25.0f);
  char v[16];
  // The hexadecimal digits are split 1-2-1: 0x1109 gives 1, 10 and 9. The middle part keeps its
  // leading zero, as 0x5092 shows with 09.
  nc_version_to_string(0x1109, v);
  EXPECT_STREQ(v, "1.10.9");
  nc_version_to_string(0x5092, v);
  EXPECT_STREQ(v, "5.09.2");
  const char* t = "BasisInitOff,xyz";
  // The word has 12 characters and a comma follows it in the text, which still counts as a match.
  EXPECT_EQ(text_string_compare(t, "BasisInitOff", 12), 0);
  EXPECT_EQ(text_string_compare(t, "BasisInitOn", 12), 1);
  EXPECT_NE(text_string_compare(t, "BasisInitOffX", 12), 0);  // not the whole word
  char buf[32] = "n=";
  strcat_number_and_string(buf, 12345, " ok");
  EXPECT_STREQ(buf, "n=12345 ok");
  char up[] = "ncAxis";
  nc_strupr(up);
  EXPECT_STREQ(up, "NCAXIS");
  // A null text is accepted; the check is that the call returns.
  nc_strupr(nullptr);
  char out[8];
  text_string_copy("abcdef", out, 3);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(nc_xml_txt_compare({"ab", 2}, {"abc", 3}), 1);
  EXPECT_EQ(nc_xml_txt_compare({"ab", 2}, {"ab", 2}), 0);
  const char* s = "  IF1 ,7";
  char part[16];
  // Blanks around the part are dropped and the returned pointer stands on the separator, so the
  // next search starts one character later. For the last part no separator follows: the result is
  // null, but the part has been copied.
  const char* sep = string_copy_until_separator(part, s, s + 8, ',', 1, 1);
  EXPECT_STREQ(part, "IF1");
  ASSERT_NE(sep, nullptr);
  EXPECT_EQ(*sep, ',');
  EXPECT_EQ(string_copy_until_separator(part, sep + 1, s + 8, ',', 1, 1), nullptr);
  EXPECT_STREQ(part, "7");
}

class NcIdleList : public NcIdle {
 protected:
  void SetUp() override {
    NcIdle::SetUp();
    c.plk_if("IF1", {1});
    c.object("X1", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, 1, 0);
    l = nc_list_alloc(c.finish(), 0x5092, nullptr);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(RtkCreateCriticalSection("Orv10CmdSema", &l->cs_cmd), RTK_OK);
  }
  void TearDown() override {
    // The handle is stored in the list, so the section is deleted while the list's memory still
    // exists; the base TearDown resets the platform.
    RtkDeleteCriticalSection(l->cs_cmd);
    NcIdle::TearDown();
  }
  static uint32_t A(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
  TestConfig c;
  MC_NC_LIST* l = nullptr;
};

TEST_F(NcIdleList, TestFlagMessage) {
  NC_OBJ_ELE* e = &l->first_module->first_ele[0];
  struct Case { uint8_t before; uint32_t what; uint8_t after; };
  // Message 254 changes bit 0x80 alone: 258 sets it (0x05 to 0x85), 259 clears it, and another
  // value leaves the byte as it was. The low bits must survive in each case.
  for (Case k : {Case{0x05, 258, 0x85}, Case{0x85, 259, 0x05}, Case{0x05, 300, 0x05}}) {
    e->busy = k.before;
    const NC_IDLE_MSG msg{254, A(e), k.what, 0};
    nc_idle_dispatch(l, &msg);
    EXPECT_EQ(e->busy, k.after) << k.what;
  }
}

void hook_fn(void*) {}

TEST_F(NcIdleList, CyclicDataHookOfTheOwnClassAndAnExistingOne) {
  NC_CYCDATA_HOOK_REQ req{};
  req.task_class = 1;  // the cyclic task's class
  req.fn = reinterpret_cast<void*>(&hook_fn);
  req.arg = l;
  // Neither of the possible answers 0 and 1, so an unanswered request would be noticed.
  req.result = 7;
  const NC_IDLE_MSG msg{16, A(&req), 0, 0};
  nc_idle_dispatch(l, &msg);
  EXPECT_EQ(req.result, 0u);
  // Records are counted from 0 and task classes from 1, so class 1 has record 0.
  EXPECT_EQ(l->cycdata_task[0].hooks, &l->own_cycdata_hook);
  EXPECT_EQ(l->own_cycdata_hook.fn, reinterpret_cast<void*>(&hook_fn));
  // A second request for the class answers 0 and changes nothing.
  NC_CYCDATA_HOOK_REQ again{7, 1, 0, nullptr, nullptr};
  const NC_IDLE_MSG msg2{16, A(&again), 0, 0};
  nc_idle_dispatch(l, &msg2);
  EXPECT_EQ(again.result, 0u);
  EXPECT_EQ(l->own_cycdata_hook.fn, reinterpret_cast<void*>(&hook_fn));
  // Another class whose task cannot be installed: failed, its error goes to the trace.
  const ErrorRecord err{0, 32230, 3};
  NC_CYCDATA_HOOK_REQ other{7, 2, 0, reinterpret_cast<void*>(&hook_fn), nullptr};
  const uint32_t before = l->trace_short->wr;
  const NC_IDLE_MSG msg3{16, A(&other), A(&err), 0};
  // Both faults are armed to make the installation of the class task fail; they are cleared right
  // after the dispatch so later steps aren't affected.
  zr_fault_arm("cyp.create", -1);
  zr_fault_arm("rtk.task", -1);
  nc_idle_dispatch(l, &msg3);
  zr_fault_clear("cyp.create");
  zr_fault_clear("rtk.task");
  EXPECT_EQ(other.result, 1u);
  EXPECT_EQ(l->trace_short->wr, before + 1);
  EXPECT_EQ(l->cycdata_task[1].hooks, nullptr);
  // Once the installation succeeds, the pair is kept and class record 2 points to it.
  nc_step_entries.install_mc_taskclass_function = [](MC_NC_LIST*, unsigned) -> unsigned short { return 0; };
  int arg = 0;
  NC_CYCDATA_HOOK_REQ two{7, 2, 0, reinterpret_cast<void*>(&hook_fn), &arg};
  const NC_IDLE_MSG msg5{16, A(&two), 0, 0};
  nc_idle_dispatch(l, &msg5);
  // The step table is global, so the replacement has to be removed before another test can meet
  // it.
  nc_step_entries.install_mc_taskclass_function = nullptr;
  EXPECT_EQ(two.result, 0u);
  EXPECT_EQ(l->cycdata_task[1].hooks, &l->own_cycdata_hook);
  // The list's own pair now holds this request's argument instead of the one from class 1.
  EXPECT_EQ(l->own_cycdata_hook.arg, &arg);
  NC_CYCDATA_HOOK_REQ bad{7, 9, 0, nullptr, nullptr};
  const NC_IDLE_MSG msg4{16, A(&bad), 0, 0};
  nc_idle_dispatch(l, &msg4);
  EXPECT_EQ(bad.result, 1u);
}

TEST_F(NcIdleList, IdleTaskWaitsForTheListThenServesItsFifo) {
  // 160 bytes a module, at 16 bytes a message, hold ten messages for the one module here.
  ASSERT_EQ(RtkCreateFifo("Orv10MsgFifo", l->module_count * 160u, &l->msg_fifo), RTK_OK);
  RTK_HANDLE idle;
  ASSERT_EQ(RtkCreateTask("Orv10NcIdleTask", 10, 0x4000, nc_man, l, &idle), RTK_OK);
  // The task looks for the list at 0, 10 and 20 s and then sleeps until 30 s.
  zr_task_run_for(25'000'000);  // no element in the anchor yet: retries every 10 s
  NC_OBJ_ELE* e = &l->first_module->first_ele[0];
  EXPECT_EQ(nc_idle_post(l, 254, A(e), 258, 0), RTK_OK);
  // Running for 0 lets ready tasks work without moving the clock, so the message would be served
  // now if the task were already past its wait.
  zr_task_run_for(0);
  EXPECT_EQ(e->busy, 0u);  // still waiting for the list
  chain_manager_element(l, reinterpret_cast<void*>(&ncalloc_hw), reinterpret_cast<void*>(&ncaccess_hw));
  // From 25 to 35 s, which takes in the retry at 30 s; the message posted earlier has waited in
  // the FIFO and is served then.
  zr_task_run_for(10'000'000);
  EXPECT_EQ(e->busy, 0x80u);  // served after the next retry
  EXPECT_EQ(zr_clock_now_us(), 35'000'000u);
  EXPECT_EQ(nc_idle_post(l, 999, 0, 0, 0), RTK_OK);  // unknown code: dropped
  EXPECT_EQ(nc_idle_post(l, 254, A(e), 259, 0), RTK_OK);
  zr_task_run_for(0);
  EXPECT_EQ(e->busy, 0u);
  // The task doesn't run between these posts, so all ten messages stay in the FIFO and the
  // eleventh is refused.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(nc_idle_post(l, 999, 0, 0, 0), RTK_OK);
  EXPECT_EQ(nc_idle_post(l, 999, 0, 0, 0), RTK_ERR_FIFO_FULL);  // modules x 160 bytes
  EXPECT_FALSE(zr_task_ended(idle));
}
}  // namespace
