// NC list construction: module records, elements and their invariants, the object data
// structures, deployment links, the network-trace area and the block's size.
#include <gtest/gtest.h>
#include "startup/nc_alloc.h"
#include "startup/nc_list_init.h"
#include "nc_test_config.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace {
// Builds lists from small test configurations and checks the resulting block: where its parts lie,
// how modules, elements and object data point at each other, and which defaults they take. This
// version number goes into each build and must reappear in the header, the axis structures and the
// trace area.
constexpr uint16_t kVersion = 0x5092;

// Base for tests that bring their own configuration. The derived fixture builds one fixed scenario
// instead, for the tests that look at a single aspect of it.
class NcList : public ::testing::Test {
 protected:
  void TearDown() override { zr_platform_reset(); }  // frees the system memory of the list
  void SetUp() override { zr_platform_reset(); }
  MC_NC_LIST* build(TestConfig& c, uint32_t trace_entries = 1000) {
    unsigned err = 0;
    MC_NC_LIST* l = nc_list_alloc(c.finish(trace_entries), kVersion, &err);
    // A non-fatal check, since a function with a return value can't use ASSERT. The list may
    // therefore come back null, and callers test for that themselves.
    EXPECT_EQ(err, 0u);
    return l;
  }
  // One POWERLINK interface with nodes 1 and 2, "X1" an ncAXIS on node 1, channel 1.
  static void scenario(TestConfig& c) {
    c.plk_if("IF1", {1, 2});
    c.object("X1", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, 1, 0);
  }
};

// The scenario's list, built for each test: its two module records m1 (node 1) and m2.
class NcListScenario : public NcList {
 protected:
  void SetUp() override {
    NcList::SetUp();
    scenario(c);
    l = build(c);
    ASSERT_NE(l, nullptr);
    m1 = l->first_module;
    m2 = m1->next;
    ASSERT_NE(m2, nullptr);
  }
  TestConfig c;  // the list points into it
  MC_NC_LIST* l = nullptr;
  NC_MOD* m1 = nullptr;
  NC_MOD* m2 = nullptr;
};

TEST_F(NcListScenario, HeaderCountsTheModulesElementsAndChannels) {
  EXPECT_EQ(l->revision, 2u);
  EXPECT_EQ(l->version, kVersion);
  EXPECT_EQ(l->module_count, 2u);
  // 2 * 9 + 1 = 19. The chain that starts at first_element is one longer, as it also contains the
  // element of the network globals.
  EXPECT_EQ(l->element_count, 2u * 9u + 1u) << "nine a module and the trace object, not the network globals";
  EXPECT_EQ(l->tick_us, 10000u);
  EXPECT_EQ(l->max_used_channels, 1u);
  EXPECT_EQ(l->cyc_task_class, 1u);
}

// Block parts 1 to 3: the header, the idle FIFO (three messages a module), the module
// records in node order.
TEST_F(NcListScenario, ModuleRecordsFollowTheIdleFifoInNodeOrder) {
  auto* base = reinterpret_cast<uint8_t*>(l);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(l->idle_fifo), base + sizeof(MC_NC_LIST));
  EXPECT_EQ(l->idle_fifo->entry_size, sizeof(NC_IDLE_MSG));
  // With two modules that is 12 + 6 * 16 = 108 bytes, and the module records begin exactly there,
  // without a gap.
  EXPECT_EQ(l->idle_fifo->end, NC_FIFO_HDR_SIZE + 2u * 3u * sizeof(NC_IDLE_MSG));
  EXPECT_EQ(reinterpret_cast<uint8_t*>(m1), reinterpret_cast<uint8_t*>(l->idle_fifo) + l->idle_fifo->end);
  EXPECT_EQ(m2, m1 + 1);
  EXPECT_EQ(m2->next, nullptr);
  EXPECT_EQ(m1->node, 1u);
  EXPECT_EQ(m2->node, 2u);
}

TEST_F(NcListScenario, EveryModuleRecordIsLinkedToItsListElementsAndActions) {
  for (NC_MOD* m : {m1, m2}) {
    // The node is converted to int, as a byte-sized value would be printed as a character.
    SCOPED_TRACE(testing::Message() << "node " << int(m->node));
    EXPECT_EQ(m->kind, NC_MOD_KIND_PLK);
    EXPECT_EQ(m->if_index, 0u);
    EXPECT_EQ(m->ele_count, 9u);
    EXPECT_EQ(m->list, l);
    EXPECT_EQ(m->action_table->count, 3u);
    EXPECT_NE(m->action_slot, nullptr);
    EXPECT_EQ(m->prio_offset, 8u);
  }
  // All modules share one run of elements, nine each, so node 2 starts at the tenth.
  EXPECT_EQ(m2->first_ele, m1->first_ele + 9);
}

// Used channels count up to the highest named axis; only a used channel has its network
// status record.
TEST_F(NcListScenario, OnlyTheChannelOfANamedAxisIsUsed) {
  EXPECT_EQ(m1->used_channels, 1u);
  EXPECT_EQ(m2->used_channels, 0u);
  EXPECT_EQ(m1->nwc[0].status, &m1->status_rec[0]);
  EXPECT_EQ(m1->nwc[1].status, nullptr);
}

TEST_F(NcListScenario, NamedAxisAndItsDeploymentEntryPointAtEachOther) {
  NC_OBJ_ELE* x1 = &m1->first_ele[0];
  ASSERT_NE(x1->depl, nullptr);
  // The link is kept in both directions: from the element to its deployment record, and from there
  // back to the element.
  EXPECT_EQ(static_cast<NC_DEPL_REC*>(x1->depl)->p_nc_obj_ele, x1);
  EXPECT_EQ(x1->named, 1u);
  EXPECT_STREQ(static_cast<ORV10AXIS_typ*>(x1->data)->name, "X1");
}

// The defaults of an axis structure; the real and the virtual axis of a channel differ
// in their marks, their limit groups and the word at +1004.
TEST_F(NcListScenario, AxisStructuresTakeTheirDefaults) {
  struct Case {
    const char* what;
    unsigned element;
    uint16_t obj_type;
    uint8_t axis_mark, vaxis_mark, limit;
    uint16_t word1004;
  } cases[] = {
      {"axis", 0, 1, 1, 0, 20, 34},
      {"virtual axis", 3, 4, 0, 1, 10, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Elements 0 and 3 belong to the same channel, so differences between the two can only come
    // from their kind.
    NC_OBJ_ELE* e = &m1->first_ele[k.element];
    auto* ax = static_cast<ORV10AXIS_typ*>(e->data);
    EXPECT_EQ(ax->element, e);
    EXPECT_EQ(ax->element2, e);
    EXPECT_EQ(ax->size, NC_AXIS_SIZE);
    EXPECT_EQ(ax->version, kVersion);
    EXPECT_EQ(ax->if_kind, 1u);
    EXPECT_EQ(ax->node, 1u);
    EXPECT_EQ(ax->obj_type, k.obj_type);
    EXPECT_EQ(ax->par_type, 0xFFFEu);
    EXPECT_EQ(ax->axis_mark, k.axis_mark);
    EXPECT_EQ(ax->vaxis_mark, k.vaxis_mark);
    for (unsigned g = 0; g < 4; ++g) EXPECT_EQ(ax->limit_group[g][0], k.limit) << "limit group " << g;
    EXPECT_EQ(ax->override_v, 10000u);
    EXPECT_EQ(ax->word1004, k.word1004);
    EXPECT_EQ(ax->err.ready, 1u);
    EXPECT_EQ(e->err_display, &ax->err);
  }
}

TEST_F(NcListScenario, AxisStateRecordFollowsItsAxisStructure) {
  NC_OBJ_ELE* x1 = &m1->first_ele[0];
  auto* ax = static_cast<ORV10AXIS_typ*>(x1->data);
  auto* st = static_cast<NC_AXIS_STATE*>(x1->axis_state);
  // No pointer arithmetic elsewhere should assume a gap here: the state record starts at the first
  // byte behind the axis structure.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(st), reinterpret_cast<uint8_t*>(ax) + NC_AXIS_SIZE);
  EXPECT_EQ(st->ident_state, -1);
  EXPECT_EQ(st->b35, 1u);
  EXPECT_EQ(x1->par_copy, static_cast<void*>(st->par_copy));
}

// The multi-axis trace object and the network globals close the block.
TEST_F(NcListScenario, TraceObjectAndNetworkGlobalsAreMarkedAndInTheBlock) {
  auto* ng = static_cast<ncNET_GLOBAL*>(l->net_global);
  ASSERT_NE(ng, nullptr);
  EXPECT_EQ(ng->size, NC_NET_GLOBAL_SIZE);
  EXPECT_EQ(ng->element->obj_type, NC_OBJ_NET_GLOBAL);
  // The globals hang on a module record inside the list header, not on one of the records that
  // first_module leads to.
  EXPECT_EQ(ng->element->module, &l->global_module);
  EXPECT_EQ(l->global_module.node, 1u);
  auto* tr = static_cast<NC_MULTI_TRACE*>(l->multi_trace_data);
  EXPECT_EQ(tr->size, NC_MULTI_TRACE_SIZE);
  EXPECT_EQ(tr->element, l->multi_trace_ele);
  EXPECT_EQ(l->cycle_state, 10u) << "basis initialisation requested";
  // The end of the globals is measured against the block's size, so a size computed too small
  // fails here.
  EXPECT_LE(reinterpret_cast<uint8_t*>(ng) + NC_NET_GLOBAL_SIZE, reinterpret_cast<uint8_t*>(l) + l->block_size);
}

TEST_F(NcList, EveryElementKeepsItsInvariants) {
  TestConfig c;
  c.plk_if("IF1", {3, 7, 9});
  // Node 7 is the middle module and channel 2 the last one, which tells the node's own count apart
  // from the maximum over all nodes.
  c.object("A", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, 7, 2);
  MC_NC_LIST* l = build(c);
  ASSERT_NE(l, nullptr);
  unsigned chained = 0;
  for (NC_OBJ_ELE* e = l->first_element; e; e = e->next) ++chained;
  // 27 module elements plus those of the trace object and the network globals make 29.
  EXPECT_EQ(chained, 3u * 9u + 2u);
  for (NC_MOD* m = l->first_module; m; m = m->next) {
    for (unsigned k = 0; k < 9; ++k) {
      NC_OBJ_ELE* e = &m->first_ele[k];
      SCOPED_TRACE(testing::Message() << "node " << int(m->node) << " element " << k);
      EXPECT_EQ(e->self, e);
      EXPECT_EQ(e->mark, 0x80u);
      // The data structure's first field leads back to its element. Callers that hold just the
      // structure, as in EnterErrorRecord, depend on this link.
      EXPECT_EQ(*static_cast<NC_OBJ_ELE**>(e->data), e);
      EXPECT_EQ(e->module, m);
      EXPECT_EQ(e->module->first_ele, &m->first_ele[0]);
      EXPECT_EQ(e->obj_type, k < 3 ? 1u : k < 6 ? 4u : 3u);
      // For k = 7 this is index 1 within its group of three, while own_index keeps the position 7
      // within the module.
      EXPECT_EQ(e->index, k % 3);
      EXPECT_EQ(e->own_index, k);
      EXPECT_EQ(e->err_fifo.hdr.end, NC_FIFO_HDR_SIZE + NC_ERR_FIFO_ENTRIES * NC_ERR_FIFO_ENTRY_SIZE);
      EXPECT_EQ(e->data_size, k < 6 ? NC_AXIS_SIZE : NC_MODOBJ_AREA_SIZE);
    }
    // The real and the virtual axis of a channel lie three elements apart and name each other by
    // index, a closed loop of two.
    EXPECT_EQ(m->first_ele[1].next_on_channel, 4u);
    EXPECT_EQ(m->first_ele[4].next_on_channel, 1u);
  }
  // A named axis on channel 2 raises the used channels to 3 although 0 and 1 are unnamed.
  NC_MOD* m7 = l->first_module->next;
  EXPECT_EQ(m7->node, 7u);
  // The count is the highest named channel plus one, 2 + 1 = 3, not the number of named axes.
  EXPECT_EQ(m7->used_channels, 3u);
  EXPECT_EQ(l->max_used_channels, 3u);
  // Module objects.
  auto* mo = static_cast<NC_MODOBJ_DATA*>(m7->first_ele[6].data);
  EXPECT_EQ(mo->size, NC_MODOBJ_SIZE_WORD);
  EXPECT_EQ(mo->err.ready, 1u);
  EXPECT_EQ(mo->drvtrc_ctrl, &l->drvtrc);
  EXPECT_EQ(mo->element2, &m7->first_ele[6]);
}

// The upload area that all module objects share takes the summary's buffer size: its
// two buffers (4-byte header and n bytes each) fit before the parts that follow.
TEST_F(NcList, DriveTraceUploadAreaHasTheSummarysBufferSize) {
  struct Case { uint16_t summary, n; } cases[] = {{1000, 1000}, {252, 252}, {0, 252}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.summary);
    // Each case builds its own list, so the memory of the previous one is given back first.
    zr_platform_reset();
    TestConfig c;
    c.plk_if("IF1", {1, 2});
    c.hxr_if("Axes", 0, {5});
    NC_CFG_INFO* info = c.finish();
    // Changed between finishing the configuration and building the list, which reads the size
    // while it lays out the block. A summary of 0 falls back to 252.
    info->drvtrc_buf_size = k.summary;
    unsigned err = 0;
    MC_NC_LIST* l = nc_list_alloc(info, kVersion, &err);
    ASSERT_NE(l, nullptr);
    auto* mo = static_cast<NC_MODOBJ_DATA*>(l->first_module->first_ele[6].data);
    auto* up = static_cast<uint8_t*>(mo->drvtrc_area);
    uint16_t n = 0;
    std::memcpy(&n, up + 8, 2);
    EXPECT_EQ(n, k.n);
    EXPECT_EQ(l->drvtrc.buf0, up + 10);
    // The area has 10 bytes in front, then the first buffer with 4 + n bytes, so the second starts
    // at 14 + n: 266 for n = 252.
    EXPECT_EQ(l->drvtrc.buf1, up + 14 + k.n);
    // The HXR node is included: its three module objects share the same area as those of the
    // POWERLINK nodes.
    for (NC_MOD* m = l->first_module; m; m = m->next)
      for (unsigned i = 6; i < 9; ++i)
        EXPECT_EQ(static_cast<NC_MODOBJ_DATA*>(m->first_ele[i].data)->drvtrc_area, up);
    // Fill both buffers completely: nothing that follows in the block changes.
    std::memset(l->drvtrc.buf0, 0xEE, 4u + k.n);
    std::memset(l->drvtrc.buf1, 0xEE, 4u + k.n);
    for (NC_MOD* m = l->first_module; m; m = m->next)
      for (unsigned i = 0; i < 9; ++i) {
        const NC_OBJ_ELE* e = &m->first_ele[i];
        // The back pointers sit at the start of the structures that follow the area, so a buffer
        // that ran too far would have overwritten the nearest one with 0xEE.
        EXPECT_EQ(*static_cast<NC_OBJ_ELE* const*>(e->data), e);
      }
    EXPECT_LE(static_cast<uint8_t*>(l->drvtrc.buf1) + 4 + k.n,
              static_cast<uint8_t*>(l->first_module->first_ele[0].data))
        << "the objects' data structures follow the upload area";
  }
}

TEST_F(NcList, HxrNodeAndProcessVariableAxis) {
  TestConfig c;
  c.plk_if("IF1", {1});
  c.hxr_if("Axes", 0, {5});
  alignas(4) static uint8_t pv[NC_AXIS_SIZE];
  // A pattern other than 0 shows whether the build clears the variable before filling it, which
  // the byte at 100 proves.
  std::memset(pv, 0xAB, sizeof pv);
  c.object("Pv", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, 1, 0).p_pv = pv;
  c.object("H", NC_OBJ_AXIS, NC_IFTYP_HXR, 0, 5, 0);
  MC_NC_LIST* l = build(c);
  ASSERT_NE(l, nullptr);
  NC_MOD* h = l->first_module->next;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, NC_MOD_KIND_HXR);
  EXPECT_EQ(h->node_kind, 1u);
  EXPECT_EQ(h->hxr_task_class, 1u);
  EXPECT_EQ(h->trace_id[1], NC_NODE_GROUP_HXR_BASE + 6000u);
  EXPECT_TRUE(h->first_ele[0].named);
  NC_OBJ_ELE* e = &l->first_module->first_ele[0];
  // With a process variable given, the axis structure lives in that variable instead of the list's
  // block, and the element points there.
  EXPECT_EQ(e->data, pv);
  EXPECT_EQ(*reinterpret_cast<NC_OBJ_ELE**>(pv), e);
  uint16_t size;
  std::memcpy(&size, pv + 4, 2);
  EXPECT_EQ(size, NC_AXIS_SIZE);
  EXPECT_EQ(pv[100], 0u);  // cleared before it was filled
}

TEST_F(NcList, HxrInterfacesOfTheSecondTaskClassComeLast) {
  TestConfig c;
  // The interface of the second class is configured first and gets index 0, so the expected order
  // is the reverse of the configured one.
  c.hxr_if("Second", 2, {4});
  c.hxr_if("First", 0, {3});
  NC_CFG_INFO* info = c.finish();
  info->hxr_task_class2 = 2;
  unsigned err = 0;
  MC_NC_LIST* l = nc_list_alloc(info, kVersion, &err);
  ASSERT_NE(l, nullptr);
  auto* g = static_cast<NC_NODE_GROUP*>(l->node_groups);
  EXPECT_EQ(g[0].if_index, 1u);  // "First": served by HXR record 1
  EXPECT_EQ(g[1].if_index, 0u);
  EXPECT_EQ(g[0].id_base, NC_NODE_GROUP_HXR_BASE);
  NC_MOD* a = l->first_module;
  NC_MOD* b = a->next;
  EXPECT_EQ(a->node, 3u);
  EXPECT_EQ(a->hxr_task_class, 1u);
  EXPECT_EQ(b->node, 4u);
  EXPECT_EQ(b->hxr_task_class, 2u);
  // Sorting doesn't renumber: the id still uses the configured interface index, base + 1 * 10000 +
  // 6000, although this node now comes first.
  EXPECT_EQ(a->trace_id[1], NC_NODE_GROUP_HXR_BASE + 10000u + 6000u);  // interface index 1
  EXPECT_EQ(b->trace_id[1], NC_NODE_GROUP_HXR_BASE + 6000u);
}

TEST_F(NcList, TraceAreaShortAndLongForms) {
  struct Case { uint32_t entries; bool long_form; };
  // 70000 doesn't fit into 16 bits and needs the long form; 1000 stays with the short one. The
  // pointer of the unused form is null.
  for (Case k : {Case{1000, false}, Case{70000, true}}) {
    zr_platform_reset();
    TestConfig c;
    c.plk_if("IF1", {1, 2});
    MC_NC_LIST* l = build(c, k.entries);
    ASSERT_NE(l, nullptr);
    NET_TRACE_AREA_HDR* a = l->trace_area;
    // One row for the list, two for the interface and twelve for each node: 1 + 2 + 24 = 27.
    const uint32_t rows = 1 + 2 * 1 + 12 * 2;
    EXPECT_FLOAT_EQ(a->time_unit, 1.0e-6f);
    EXPECT_EQ(a->mark21, 0x80u);
    EXPECT_EQ(a->version, kVersion);
    EXPECT_EQ(l->trace_entries, k.entries);
    if (k.long_form) {
      ASSERT_NE(l->trace_long, nullptr);
      EXPECT_EQ(l->trace_short, nullptr);
      EXPECT_EQ(a->long_ring, l->trace_long);
      EXPECT_EQ(a->rows_long, rows);
      EXPECT_EQ(l->trace_long->capacity, 70000u);
      EXPECT_EQ(l->first_module->trace_long, l->trace_long);
    } else {
      ASSERT_NE(l->trace_short, nullptr);
      EXPECT_EQ(a->short_ring, l->trace_short);
      EXPECT_EQ(a->rows_short, rows);
      EXPECT_EQ(l->trace_short->capacity, 1000u);
      EXPECT_EQ(l->trace_short->on, 1u);
      EXPECT_EQ(l->trace_short->flags & 7u, 7u);
    }
    auto* row = reinterpret_cast<NET_TRACE_DESC_ROW*>(a + 1);
    EXPECT_EQ(row[0].id, 6000u);
    EXPECT_EQ(row[0].node_type, 0xFEu);
    EXPECT_EQ(row[1].id, NC_NODE_GROUP_PLK_BASE + 180u);
    EXPECT_EQ(row[1].node, 0xFFu);
    EXPECT_EQ(row[2].id, NC_NODE_GROUP_PLK_BASE + 6000u);
    EXPECT_EQ(row[3].id, NC_NODE_GROUP_PLK_BASE + 1286u);   // node 1: +724 first
    EXPECT_EQ(row[3].kind, 2u);
    // Node 1 has rows 3 to 14, so row 11 is its ninth; node 2 begins at row 15.
    EXPECT_EQ(row[11].id, NC_NODE_GROUP_PLK_BASE + 253u + 1u);  // +720 ninth, kind 6
    EXPECT_EQ(row[11].kind, 6u);
    EXPECT_EQ(row[3 + 12].id, NC_NODE_GROUP_PLK_BASE + 1286u + 4u);  // node 2
    // The ring fits in the block and ends the trace area.
    const auto* end = reinterpret_cast<uint8_t*>(a) + l->trace_area_len;
    EXPECT_LE(end, reinterpret_cast<uint8_t*>(l) + l->block_size);
    // At 20 bytes an entry the ring must end exactly where the trace area does; 1000 entries take
    // 20000 bytes.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(l->first_module->trace_ring) + 20u * k.entries, end);
  }
}

TEST_F(NcList, NoModulesLeavesTheListWithoutObjects) {
  TestConfig c;
  MC_NC_LIST* l = build(c);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->revision, 2u);
  EXPECT_EQ(l->element_count, 0u);
  EXPECT_EQ(l->first_module, nullptr);
  uint32_t adr = 1;
  // The list itself exists and has its revision, but the request for it is refused, unlike in a
  // list with modules.
  EXPECT_EQ(ncalloc_hw(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &adr, l), 10703u);
}

TEST_F(NcList, RefusedMemoryGives10522) {
  TestConfig c;
  scenario(c);
  zr_fault_arm("sm.malloc", 1);
  unsigned err = 0;
  EXPECT_EQ(nc_list_alloc(c.finish(), kVersion, &err), nullptr);
  // The cause comes back through the error argument, as there is no list to store it in.
  EXPECT_EQ(err, NC_ERR_NO_MEMORY);
}

TEST_F(NcList, NetworkInitAttributesOfTheManagerAndOfAnAxis) {
  TestConfig c;
  c.plk_if("IF1", {1});
  c.object("mgr", NC_OBJTYP_MANAGER, NC_IFTYP_NONE, 0, 0, 0).network_init = c.text("BasisInitOff,AutomaticInitOn");
  MC_NC_LIST* l = build(c);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->netinit[0], 1u);
  EXPECT_EQ(l->netinit[1], 0u);
  EXPECT_EQ(l->netinit_attr, 0x40u);
  EXPECT_EQ(l->startup_err, 0u);
  // The manager's attributes are passed on to the module and from there reach even an axis without
  // a name, 0x40 + 2 = 0x42.
  EXPECT_EQ(l->first_module->netinit_bits, 0x40u | 2u);  // basis off, automatic on
  EXPECT_EQ(static_cast<ORV10AXIS_typ*>(l->first_module->first_ele[2].data)->netinit_bits, 0x42u);

  zr_platform_reset();
  TestConfig bad;
  bad.plk_if("IF1", {1});
  // The small o makes the keyword unknown, because the comparison minds upper and lower case.
  bad.object("mgr", NC_OBJTYP_MANAGER, NC_IFTYP_NONE, 0, 0, 0).network_init = bad.text("BasisInitoff");
  l = build(bad);
  ASSERT_NE(l, nullptr);
  // A bad attribute doesn't stop the build: the list is returned, its error argument stays 0, and
  // the error is kept in the list as a start-up error.
  EXPECT_EQ(l->startup_err, NC_ERR_NETINIT_GLOBAL);
}
}  // namespace
