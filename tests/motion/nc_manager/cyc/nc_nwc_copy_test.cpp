// The network-coupling copies: a copy record's 8 bytes, its second source and its change
// counter; which lists the copy function serves by task class and selection bits; how
// the copy records are counted into the two lists of an area; the extra HXR task's copy.
#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "boot/nc_basis_setup.h"
#include "net/nc_nwc.h"
#include "net/nc_net_if.h"

namespace {

// One coupling record in each of the three groups; each half of a record is in its own
// class and has one copy record from a source of its own into an entry of its own.
struct NwcList {
  static constexpr unsigned kEntries = 4;
  std::unique_ptr<MC_NC_LIST> l{new MC_NC_LIST};
  std::array<NC_NWC_REC, 3> recs{};
  std::array<std::array<NC_NWC_COPY, kEntries>, 3> copies{};
  uint8_t src[3][2][8]{};
  uint8_t dst[3][2][8]{};

  explicit NwcList(uint8_t class0 = 1, uint8_t class1 = 2) {
    std::memset(l.get(), 0, sizeof(MC_NC_LIST));
    l->plk_count = 1;
    l->hxr_count = 1;
    for (unsigned g = 0; g < 3; ++g) {
      NC_NWC_REC& r = recs[g];
      l->nwc_groups[g] = &r;
      r.entries = kEntries;
      r.copy_recs = copies[g].data();
      r.half0.task_class = class0;
      r.half1.task_class = class1;
      for (unsigned h = 0; h < 2; ++h) {
        for (unsigned b = 0; b < 8; ++b) src[g][h][b] = static_cast<uint8_t>(0x10 * (g + 1) + 4 * h + b + 1);
        EXPECT_EQ(nc_nwc_count_in(l.get(), &r, nc_nwc_half(&r, h), src[g][h], dst[g][h], nullptr, nullptr), 0u);
      }
    }
  }
  // Which of the six copies arrived, "g<group>h<half>" each.
  std::vector<std::string> copied() {
    std::vector<std::string> out;
    for (unsigned g = 0; g < 3; ++g)
      for (unsigned h = 0; h < 2; ++h) {
        if (std::memcmp(dst[g][h], src[g][h], 8) == 0) out.push_back("g" + std::to_string(g) + "h" + std::to_string(h));
        std::memset(dst[g][h], 0, 8);
      }
    return out;
  }
};

using Names = std::vector<std::string>;

TEST(NwCouplingCopy, RecordCopiesEightBytesTheSecondSourceAndOnlyMovedCounters) {
  struct Row {
    const char* what;
    bool second, counter;
    uint32_t counter_now, last;
    bool copied;
  };
  const Row rows[] = {
      {"8 bytes", false, false, 0, 0, true},
      {"8 bytes and 4 from the second source", true, false, 0, 0, true},
      {"a counter that did not move", false, true, 5, 5, false},
      {"a counter that moved", false, true, 6, 5, true},
      {"a counter that wrapped", true, true, 0, 0xFFFFFFFFu, true},
      {"a counter at 0 as at the start", true, true, 0, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8}, src2[4] = {9, 10, 11, 12}, dst[16];
    std::memset(dst, 0xEE, sizeof dst);
    uint32_t counter = r.counter_now;
    NC_NWC_COPY c{src, dst, r.second ? src2 : nullptr, r.counter ? &counter : nullptr, r.last};
    nw_coupling_copy_records(&c, 1);
    uint8_t want[16];
    std::memset(want, 0xEE, sizeof want);
    if (r.copied) std::memcpy(want, src, 8);
    if (r.copied && r.second) std::memcpy(want + 8, src2, 4);
    EXPECT_EQ(std::memcmp(dst, want, sizeof dst), 0) << "nothing beyond 8 (or 12) bytes is written";
    EXPECT_EQ(c.last, r.counter ? r.counter_now : r.last) << "the counter of the last copy";
    // the next call copies again only without a counter: the counter has not moved since
    std::memset(dst, 0, sizeof dst);
    nw_coupling_copy_records(&c, 1);
    EXPECT_EQ(dst[0] == 1, !r.counter);
  }
}

TEST(NwCouplingCopy, RecordsWithoutSourceOrDestinationAreSkipped) {
  uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8}, dst[8] = {};
  NC_NWC_COPY c[3] = {{nullptr, dst, nullptr, nullptr, 0}, {src, nullptr, nullptr, nullptr, 0},
                      {src, dst, nullptr, nullptr, 0}};
  nw_coupling_copy_records(c, 3);
  EXPECT_EQ(std::memcmp(dst, src, 8), 0) << "the third record still copies";
  nw_coupling_copy_records(nullptr, 3);
}

TEST(NwCouplingCopy, SelectionBitsAndClassBytesChooseTheLists) {
  struct Row {
    uint8_t task_class, selection;
    Names copied;
  };
  const Row rows[] = {
      {1, 0, {}},
      {1, NC_NWC_SEL_PLK, {"g0h0"}},
      {2, NC_NWC_SEL_PLK, {"g0h1"}},
      {1, NC_NWC_SEL_HXR, {"g1h0"}},
      {2, NC_NWC_SEL_THIRD, {"g2h1"}},
      {1, NC_NWC_SEL_PLK | NC_NWC_SEL_THIRD, {"g0h0", "g2h0"}},
      {2, 7, {"g0h1", "g1h1", "g2h1"}},
      {3, 7, {}},
      {1, 0xF8, {}},
  };
  NwcList n;
  for (const Row& r : rows) {
    nw_coupling_copy_function(n.l.get(), r.task_class, r.selection);
    EXPECT_EQ(n.copied(), r.copied) << "class " << int(r.task_class) << " selection " << int(r.selection);
  }
  // both halves in one class (an HXR or simulated interface): both lists in that class
  NwcList same(3, 3);
  nw_coupling_copy_function(same.l.get(), 3, NC_NWC_SEL_HXR);
  EXPECT_EQ(same.copied(), (Names{"g1h0", "g1h1"}));
  nw_coupling_copy_function(nullptr, 1, 7);
}

TEST(NwCouplingCopy, GroupsWithoutRecordsOrListsAreLeftAlone) {
  NwcList n;
  n.l->hxr_count = 0;       // no HXR interfaces: their group is empty
  n.recs[2].copy_recs = nullptr;  // the third group's area was never set up
  nw_coupling_copy_function(n.l.get(), 1, 7);
  EXPECT_EQ(n.copied(), (Names{"g0h0"}));
  n.l->nwc_groups[0] = nullptr;
  nw_coupling_copy_function(n.l.get(), 1, 7);
  EXPECT_EQ(n.copied(), Names{});
}

// The two halves' lists share the area's array: the first from its start, the second
// from its end, together no more than the area's entries; counters are held.
TEST(NwCouplingCopy, CountingInFillsBothListsOfTheArea) {
  NwcList n;
  NC_NWC_REC& r = n.recs[0];
  EXPECT_EQ(r.copies, 2u);
  EXPECT_EQ(r.half0.copies, 1u);
  EXPECT_EQ(r.half1.copies, 1u);
  EXPECT_EQ(r.copy_recs[0].src, n.src[0][0]);
  EXPECT_EQ(r.copy_recs[NwcList::kEntries - 1].src, n.src[0][1]);
  uint8_t a[8] = {0xA1, 2, 3, 4, 5, 6, 7, 8}, a2[4] = {0xA2, 0, 0, 0}, b[8] = {0xB1}, out_a[12] = {}, out_b[8] = {};
  uint32_t counter = 0;
  EXPECT_EQ(nc_nwc_count_in(n.l.get(), &r, &r.half0, a, out_a, a2, &counter), 0u);
  EXPECT_EQ(nc_nwc_count_in(n.l.get(), &r, &r.half1, b, out_b, nullptr, nullptr), 0u);
  EXPECT_EQ(nc_nwc_count_in(n.l.get(), &r, &r.half0, b, out_b, nullptr, nullptr), NC_ERR_NWC_NO_ROOM)
      << "four entries, four copy records";
  EXPECT_EQ(r.copies, 4u);
  EXPECT_EQ(r.half0.copies, 2u);
  EXPECT_EQ(r.half1.copies, 2u);
  EXPECT_EQ(r.copy_recs[1].src, a);
  EXPECT_EQ(r.copy_recs[2].src, b);
  nw_coupling_copy_function(n.l.get(), 1, NC_NWC_SEL_PLK);
  EXPECT_EQ(out_a[0], 0u) << "the counter has not moved yet";
  EXPECT_EQ(out_b[0], 0u) << "the second half's class does not copy";
  EXPECT_EQ(n.copied(), (Names{"g0h0"}));
  counter = 1;
  nw_coupling_copy_function(n.l.get(), 1, NC_NWC_SEL_PLK);
  EXPECT_EQ(std::memcmp(out_a, a, 8), 0);
  EXPECT_EQ(out_a[8], 0xA2u);
  nw_coupling_copy_function(n.l.get(), 2, NC_NWC_SEL_PLK);
  EXPECT_EQ(out_b[0], 0xB1u);
  NC_NWC_REC none{};
  EXPECT_EQ(nc_nwc_count_in(n.l.get(), &none, &none.half0, a, out_a, nullptr, nullptr), NC_ERR_NWC_NO_ROOM)
      << "an area without copy records";
}

// Flag 1 of the extra HXR task copies in the task's class when a copy is selected;
// flag 2 alone copies nothing.
TEST(NwCouplingCopy, ExtraHxrTaskCopiesInItsClassWithFlagOne) {
  NwcList n(1, 2);
  n.l->hxr_task.task_class = 2;
  struct Row {
    uint32_t flags;
    uint8_t selection;
    Names copied;
  };
  for (const Row& r : {Row{1, 0, {}}, Row{2, 7, {}}, Row{1, NC_NWC_SEL_HXR, {"g1h1"}}, Row{3, 7, {"g0h1", "g1h1", "g2h1"}}}) {
    n.l->nwc_ctrl[NC_NWC_CTRL_SELECT] = r.selection;
    extra_HXR_task_TK_begin_funct(&n.l->hxr_task, r.flags);
    EXPECT_EQ(n.copied(), r.copied) << "flags " << r.flags << " selection " << int(r.selection);
  }
}

}  // namespace
