// The module's exit list: reverse order across block boundaries, heap blocks freed
// after their functions ran, and a refused block reported as -1.
#include <gtest/gtest.h>
#include <vector>
#include "kest/ExitList.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/heap.h"
#include "zr/sim/reset.h"

namespace {
std::vector<int> g_order;
template <int N>
void record() { g_order.push_back(N); }
}  // namespace

class ExitList : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    kest_finalize();  // start from an empty list
    g_order.clear();
  }
};

TEST_F(ExitList, RunsInReverseAcrossBlocksAndFreesThem) {
  void (*fns[])(void) = {record<1>,  record<2>,  record<3>,  record<4>,  record<5>,  record<6>,  record<7>,
                         record<8>,  record<9>,  record<10>, record<11>, record<12>, record<13>, record<14>,
                         record<15>, record<16>, record<17>, record<18>, record<19>, record<20>, record<21>,
                         record<22>, record<23>, record<24>, record<25>, record<26>, record<27>};
  zr_heap_stats before = zr_heap_get_stats();
  for (auto fn : fns) ASSERT_EQ(kest_atexit(fn), 0);
  zr_heap_stats mid = zr_heap_get_stats();
  EXPECT_EQ(mid.allocs - before.allocs, 2u);  // 6 static, then 20, then the 27th
  kest_finalize();
  std::vector<int> expected;
  for (int i = 27; i >= 1; --i) expected.push_back(i);
  EXPECT_EQ(g_order, expected);
  EXPECT_EQ(zr_heap_get_stats().frees - mid.frees, 2u);
  // The static block stays: the list can be used again.
  g_order.clear();
  kest_atexit(record<1>);
  kest_finalize();
  EXPECT_EQ(g_order, std::vector<int>{1});
}

TEST_F(ExitList, RefusedBlockGivesMinusOne) {
  for (int i = 0; i < 6; ++i) ASSERT_EQ(kest_atexit(record<1>), 0);
  zr_fault_arm("heap.alloc", 1);
  EXPECT_EQ(kest_atexit(record<2>), -1);
  EXPECT_EQ(kest_atexit(record<3>), 0);
  kest_finalize();
  EXPECT_EQ(g_order, (std::vector<int>{3, 1, 1, 1, 1, 1, 1}));
}
