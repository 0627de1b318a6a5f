// The drive function-block framework on a started instance: creation by 777 and the
// decoding of block ParIDs, parameter read and write by ParID, the binding of sources
// (position pairs, constants, the crosslinked axis), the order of the cyclic function
// list, and the one source resolution that the rest of the library binds through.
#include "hxr_fb_rig.hpp"
#include "hxr_cycsys.h"
#include "hxr_fb_logic.h"
#include "hxr_fctblk.h"
#include "hxr_idptr.h"
#include <vector>

namespace {

class HxrFbFramework : public HxrFbRig {
 protected:
  // The instances created besides EPROM instance 0, which every axis has from its start.
  unsigned instances(unsigned axis = 0) {
    unsigned n = 0;
    for (void* p : ax(axis)->fb_inst) n += p != nullptr;
    return n - (block(20, 0, axis) != nullptr);
  }
  void* block(unsigned type, unsigned instance, unsigned axis = 0) {
    return ax(axis)->fb_inst[type * HXR_FB_INSTANCES + instance];
  }
};

TEST_F(HxrFbFramework, TypeTableHoldsEveryTypesParameterCount) {
  const struct { unsigned type, count; } used[] = {
      {6, 6},   {7, 8},   {8, 16},  {9, 5},   {10, 19}, {11, 56}, {12, 34}, {13, 6},  {14, 5},  {15, 11}, {16, 26},
      {17, 8},  {18, 17}, {19, 19}, {20, 10}, {21, 19}, {22, 25}, {23, 11}, {24, 7},  {25, 35}, {27, 11}, {29, 11},
  };
  unsigned in_use = 0;
  for (unsigned t = 0; t < HXR_FB_TYPES; ++t) in_use += fctblk_info_tab[t].par != nullptr;
  EXPECT_EQ(in_use, 22u);
  for (const auto& u : used) {
    EXPECT_NE(fctblk_info_tab[u.type].par, nullptr) << u.type;
    EXPECT_EQ(FB_COUNT(fctblk_info_tab[u.type].packed), u.count) << u.type;
    EXPECT_GE(FB_SIZE(fctblk_info_tab[u.type].packed), u.count * 4u) << u.type;
  }
}

TEST_F(HxrFbFramework, CreationDecodesTypeAndInstance) {
  EXPECT_NE(block(20, 0), nullptr) << "EPROM instance 0 from the start";
  EXPECT_NE(block(20, 0, 1), nullptr) << "on every axis";
  create(3073);
  void* logic1 = block(6, 1);
  ASSERT_NE(logic1, nullptr) << "3073 creates LOGIC instance 1";
  EXPECT_EQ(instances(), 1u);
  create(3081);  // a parameter ParID of the same instance: nothing new
  EXPECT_EQ(block(6, 1), logic1);
  EXPECT_EQ(instances(), 1u);
  create(33792);
  EXPECT_NE(block(6, 8), nullptr) << "33792 creates LOGIC instance 8";
  EXPECT_EQ(instances(), 2u);
  EXPECT_EQ(instances(1), 0u) << "the other axis has its own table";

  const struct { uint16_t par_id; const char* why; } refused_types[] = {
      {13312, "type 26 is empty"}, {1800, "type 3 is empty"}, {14336, "type 28 is empty"}, {15360, "type 30"},
  };
  for (const auto& c : refused_types) refused(cyc_write<uint16_t>(777, c.par_id), 1002, c.par_id, c.why);
  EXPECT_EQ(instances(), 2u);
  create(40452);
  EXPECT_NE(block(19, 12), nullptr) << "40452 creates LATCH instance 12";
  EXPECT_EQ(instances(), 3u);
}

TEST_F(HxrFbFramework, ParameterAccessChecksTypeInstanceIndexAndAccess) {
  refused(cyc_read(3072), 1, 0, "LOGIC instance 0 not created yet");
  refused(cyc_write<uint16_t>(3072, 5), 1, 0, "write before creation");
  create(3072);
  EXPECT_EQ(i4(3072), 0);
  refused(cyc_read(3120), 1, 0, "index 6 of LOGIC, which has 6 parameters");
  refused(cyc_read(64251), 1, 0, "above the HXR table: type above 29");
  refused(cyc_read(2047), 1, 0, "an empty type");
  refused(cyc_read(11288), 1, 0, "MUX instance 0 not created");
  create(11264);
  refused(cyc_write<int32_t>(11288, 7), 3, 0, "a result is read-only");
  EXPECT_EQ(i4(11288), 0);
  // a written value is stored widened by its type, read back at its width
  create(4096);
  set<int16_t>(4160, -2);  // VAR: Variable0 I2
  const HxrAnswer a = cyc_read(4160);
  ASSERT_FALSE(a.error());
  EXPECT_EQ(a.data[0] | a.data[1] << 8, 0xFFFE);
  EXPECT_EQ(a.data[2], 0) << "two bytes";
  EXPECT_EQ(static_cast<int32_t>(static_cast<FbVar*>(block(8, 0))->slot[8]), -2) << "the slot is sign-extended";
  // the same on the acyclic channel, instance 9 (high ParIDs)
  create(of(4096, 9));
  const int32_t v = -123456;
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &v, 4);
  EXPECT_FALSE(acyc(of(4096, 9), true, bytes).error());
  const HxrAnswer b = acyc(of(4096, 9), false);
  ASSERT_FALSE(b.error());
  EXPECT_EQ(static_cast<int32_t>(b.u32()), v);
}

TEST_F(HxrFbFramework, PositionPairSourceReadsItsSlotAndTheNext) {
  create(3584);  // ARITH 0
  create(3585);  // ARITH 1, reads ARITH 0's result as a pair
  create(4096);  // VAR 0
  set<int32_t>(4096, 7);
  set<float>(4128, 0.25f);
  ASSERT_FALSE(bind(3592, 4096).error());
  ASSERT_FALSE(bind(3600, 4128).error());
  set<uint16_t>(3584, 1);
  ASSERT_FALSE(bind(3593, 3608).error()) << "3608 is a pair";
  set<uint16_t>(3585, 1);
  cycle();
  EXPECT_EQ(i4(3609), 7);
  EXPECT_FLOAT_EQ(r4(3617), 0.25f) << "the fraction came from 3616";
  EXPECT_FLOAT_EQ(r4(3625), 7.25f);
  // a plain R4 source is (0, value), an I4 source (value, 0.0)
  ASSERT_FALSE(bind(3593, 4128).error());
  cycle();
  EXPECT_FLOAT_EQ(r4(3625), 0.25f);
  EXPECT_EQ(i4(3609), 0);
  // a BOOL source cannot be a pair
  refused(bind(3593, 459), 1002, 459, "BOOL as a position");
  EXPECT_EQ(i4(3593), 4128) << "the binding is unchanged";
}

TEST_F(HxrFbFramework, ParIdZeroBindsConstants) {
  create(3584);
  create(4096);
  create(9216);
  set<int32_t>(4096, 11);
  set<float>(4128, 2.0f);
  ASSERT_FALSE(bind(3592, 4096).error());
  ASSERT_FALSE(bind(9232, 4128).error());  // VARITH a1
  set<uint16_t>(3584, 1);
  set<uint16_t>(9216, 1);
  cycle();
  EXPECT_FLOAT_EQ(r4(3624), 11.0f);
  EXPECT_FLOAT_EQ(r4(9312), 2.0f);
  ASSERT_FALSE(bind(3592, 0).error());
  ASSERT_FALSE(bind(9232, 0).error());
  set<int32_t>(4096, 99);
  cycle(3);
  EXPECT_FLOAT_EQ(r4(3624), 0.0f) << "integer constant 0 for ever";
  EXPECT_FLOAT_EQ(r4(9312), 0.0f) << "float constant 0.0";
  EXPECT_EQ(i4(3592), 0) << "the slot shows the bound ParID";
}

TEST_F(HxrFbFramework, SourcesAreCheckedWhenBound) {
  create(3072);
  create(3584);
  // number 0: accepted
  const struct { uint16_t slot, source, number; const char* why; } cases[] = {
      {3080, 1419, 1017, "1419 without a crosslinked axis"},
      {3080, 1198, 1017, "1198 without a crosslinked axis"},
      {3080, 86, 1017, "a write-only command"},
      {3080, 1509, 1017, "a ParID without a record"},
      {3080, 4096, 1017, "a block that was not created"},
      {3080, 64200, 1017, "the HXR table is not a source"},
      {3080, 183, 1017, "a group"},
      {3592, 1052, 0, "an integer table variable is a pair with 0.0"},
      {3080, 459, 0, "a BOOL source is fine for LOGIC"},
      {3080, 3088, 0, "a readable block parameter"},
  };
  for (const auto& c : cases) {
    const HxrAnswer a = bind(c.slot, c.source);
    if (c.number == 0) EXPECT_FALSE(a.error()) << c.why;
    else refused(a, c.number, c.source, c.why);
  }
  EXPECT_EQ(i4(3080), 3088) << "the refusals left the last good binding";
}

TEST_F(HxrFbFramework, CrosslinkedSourcesReadTheOtherAxis) {
  create(3584);
  set<uint16_t>(1197, 2);  // axis 2 has node 2
  set<uint16_t>(1198, 584);
  set<int32_t>(584, 5000, 1);
  set<int32_t>(584, 17, 0);
  ASSERT_FALSE(bind(3592, 1198).error());
  set<uint16_t>(3584, 1);
  cycle();
  EXPECT_FLOAT_EQ(r4(3624), 5000.0f) << "584 of the crosslinked axis";
  ax(1)->enc[0].act.i = 321;  // the second axis is simulated and off: nothing moves it
  ax(1)->enc[0].act.f = 0.5f;
  ASSERT_FALSE(bind(3600, 1419).error());
  cycle();
  EXPECT_FLOAT_EQ(r4(3624), 5321.5f) << "plus encoder 1 of the crosslinked axis as a pair";
}

TEST_F(HxrFbFramework, BlockCreatedBeforeItsSourceSeesItOneCycleLate) {
  create(3584);  // ARITH 0 reads ARITH 1
  create(3585);  // ARITH 1 reads VAR
  create(4096);
  ASSERT_FALSE(bind(3592, 3609).error());
  ASSERT_FALSE(bind(3593, 4096).error());
  set<uint16_t>(3584, 1);
  set<uint16_t>(3585, 1);
  auto* a0 = static_cast<FbArith*>(block(7, 0));
  auto* a1 = static_cast<FbArith*>(block(7, 1));
  set<int32_t>(4096, 10);  // the cycle of this request runs the list once
  EXPECT_EQ(static_cast<int32_t>(a1->slot[3]), 10) << "ARITH 1 runs after the write";
  EXPECT_EQ(static_cast<int32_t>(a0->slot[3]), 0) << "ARITH 0 ran before ARITH 1 in that cycle";
  cycle();
  EXPECT_EQ(static_cast<int32_t>(a0->slot[3]), 10);
}

// White-box: the list's three groups and its compatibility entries.
std::vector<int>* g_order;
void record(HxrInst*, AxisData*, void* arg) { g_order->push_back(static_cast<int>(reinterpret_cast<intptr_t>(arg))); }
void remove_self(HxrInst*, AxisData* ax, void* arg) {
  g_order->push_back(static_cast<int>(reinterpret_cast<intptr_t>(arg)));
  hxr_cycsys_remove(ax, remove_self, arg);
}

TEST_F(HxrFbFramework, ListRunsFrontBlockAndSystemGroupsInEntryOrder) {
  std::vector<int> order;
  g_order = &order;
  AxisData* a = ax(0);
  HxrCycEl front[2]{}, sys{}, blk{};
  auto arg = [](int v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); };
  enter_cycsysfct(a, &sys, record, arg(30));
  ASSERT_EQ(hxr_cycsys_add(a, record, arg(31)), 0);
  ASSERT_EQ(hxr_cycsys_add(a, remove_self, arg(32)), 0);
  enter_cycfct_el(a, &blk, record, arg(20));
  enter_cycsysfct_front(a, &front[0], record, arg(10));
  enter_cycsysfct_front(a, &front[1], record, arg(11));
  enter_cycsysfct_front(a, &front[0], record, arg(99));  // already in: stays where it is
  ASSERT_EQ(hxr_cycsys_add(a, record, arg(31)), 0) << "entered twice: one entry";
  hxr_select(inst.get(), a->hxr);
  execute_cycfctlist(inst.get());
  EXPECT_EQ(order, (std::vector<int>{10, 11, 20, 30, 31, 32}));
  order.clear();
  delete_cycsysfct(&front[0]);
  delete_cycsysfct(&front[0]);  // not in the list: nothing
  EXPECT_EQ(front[0].fn, nullptr);
  execute_cycfctlist(inst.get());
  EXPECT_EQ(order, (std::vector<int>{11, 20, 30, 31})) << "32 removed itself while running; the list went on";
  order.clear();
  enter_cycsysfct_front(a, &front[0], record, arg(12));
  hxr_cycsys_remove(a, record, arg(31));
  execute_cycfctlist(inst.get());
  EXPECT_EQ(order, (std::vector<int>{11, 12, 20, 30}));
  // the axis's own elements: 16 (some already taken by the axis's start, e.g. the
  // quickstop supervision), then full
  unsigned taken = 0;
  for (const HxrCycEl& el : a->cyc_sys) taken += el.fn != nullptr;
  for (int i = 0; i < 40; ++i) taken += hxr_cycsys_add(a, record, arg(100 + i)) == 0;
  EXPECT_EQ(taken, static_cast<unsigned>(HXR_CYC_SYS_MAX));
  delete_cycsysfct(&sys);
  delete_cycsysfct(&front[0]);
  delete_cycsysfct(&front[1]);
  delete_cycfct_el(&blk);
  for (int i = 0; i < 40; ++i) hxr_cycsys_remove(a, record, arg(100 + i));
}

TEST_F(HxrFbFramework, ResolutionOfTableAndBlockParIds) {
  HxrInst* h = inst.get();
  hxr_select(h, ax(0)->hxr);
  HxrIdRef r;
  EXPECT_EQ(get_id_ptr(h, 0, 584, &r), 1);
  EXPECT_EQ(r.var, &ax(0)->pv.p584);
  EXPECT_EQ(get_id_ptr(h, 2, 584, &r), 1);
  EXPECT_EQ(r.var, &ax(1)->pv.p584) << "axis 2's record";
  EXPECT_EQ(get_id_ptr(h, 3, 584, &r), 0) << "no third axis";
  EXPECT_EQ(get_id_ptr(h, 0, 292, &r), 1);
  EXPECT_EQ(*static_cast<int32_t*>(r.var), 0);
  EXPECT_EQ(get_id_ptr(h, 0, 310, &r), 1);
  EXPECT_EQ(*static_cast<int32_t*>(r.var), 1);
  EXPECT_EQ(get_id_ptr(h, 0, 64210, &r), 0);
  EXPECT_EQ(get_id_ptr(h, 0, 3072, &r), 0) << "no instance";
  ASSERT_NE(fctblk_create(h, 3072), nullptr);
  EXPECT_EQ(get_id_ptr(h, 0, 3096, &r), 1);
  EXPECT_EQ(r.var, &static_cast<FbLogic*>(block(6, 0))->slot[3]);
  EXPECT_EQ(get_id_ptr(h, 2, 3096, &r), 0) << "axis 2 has no LOGIC 0";
  // cyclic write targets need writable, loop and cyclic flags and a handler
  EXPECT_NE(get_id_ptr_wr(h, 584, &r), nullptr);
  EXPECT_EQ(get_id_ptr_wr(h, 113, &r), nullptr);
  EXPECT_EQ(h->resp_error_no, 1018);
  EXPECT_EQ(get_id_ptr_wr(h, 44, &r), nullptr) << "not cyclic";
  EXPECT_NE(get_id_ptr_wr(h, 3104, &r), nullptr) << "a block parameter with a handler";
  EXPECT_EQ(r.fb_inst, block(6, 0));
  EXPECT_EQ(r.fb_index, 4u);
  // an I2 source is read at its width
  HxrSrc s;
  ax(0)->pv.p117 = -5;
  ASSERT_EQ(get_i4_ptr_rd(h, &s, 117), 0);
  EXPECT_EQ(hxr_src_i32(&s), -5);
  EXPECT_EQ(get_i4_ptr_rd(h, &s, 586), 1) << "R4 refused";
  const float* f;
  EXPECT_EQ(get_r4_ptr_rd(h, &f, 584), 1) << "I4 refused";
  // the encoder record behind an encoder position; none for other sources
  EXPECT_EQ(get_encoder_ptr(h, 91), &h->glax->enc[0]);
  EXPECT_EQ(get_encoder_ptr(h, 578), &h->glax->enc[1]);
  EXPECT_EQ(get_encoder_ptr(h, 584), nullptr);
  EXPECT_EQ(get_encoder_ptr(h, 1419), nullptr) << "no crosslinked axis";
  // redirecting a table variable
  EXPECT_EQ(set_parid_varadr(h, 0, 1234), 1);
  EXPECT_EQ(h->resp_error_no, 1002);
  EXPECT_EQ(set_parid_varadr(h, 1800, 1234), 1);
  EXPECT_EQ(set_parid_varadr(h, 584, reinterpret_cast<uintptr_t>(&h->gv)), 1) << "per axis";
  EXPECT_EQ(h->resp_error_no, 1017);
  int32_t there = 77;
  EXPECT_EQ(set_parid_varadr(h, 1090, reinterpret_cast<uintptr_t>(&there)), 0);
  EXPECT_EQ(get_id_ptr(h, 0, 1090, &r), 1);
  EXPECT_EQ(r.var, &there);
}

}  // namespace
