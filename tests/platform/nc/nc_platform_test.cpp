// The motion family's platform calls: NC allocation and access through the anchor's
// element chain, the anchor's extensions and the system memory.
#include <gtest/gtest.h>
#include "zr/sim/anchor.h"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/nc.h"
#include "zr/sim/nc.h"
#include "zr/sim/reset.h"
#include "zr/sim/sm.h"
#include "zr/sim/symbols.h"
#include <cstring>

namespace {
class NcPlatform : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

unsigned char g_list[16];
UINT g_last[4];
void* g_last_list;
UINT alloc_hw(UINT m, UINT c, UINT t, UINT i, UDINT* a, void* list) {
  g_last[0] = m; g_last[1] = c; g_last[2] = t; g_last[3] = i;
  g_last_list = list;
  *a = 0x1234;
  return 7;
}
UINT access_hw(UINT mode, const char* name, UDINT* a, void*) {
  *a = mode;
  return std::strcmp(name, "X1") == 0 ? 0 : 10703;
}

void put32(unsigned char* p, const void* v) {
  UDINT a = static_cast<UDINT>(reinterpret_cast<uintptr_t>(v));
  std::memcpy(p, &a, 4);
}

TEST_F(NcPlatform, NcallocReachesTheManagersElementAtAnyPlaceOfTheChain) {
  UDINT out = 99;
  EXPECT_EQ(ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &out), NC_ERR_NO_MANAGER);
  EXPECT_EQ(out, 0u);
  // Chain: a foreign element first, then the manager's (62 bytes, unaligned words).
  alignas(4) static unsigned char other[64], mgr[64 + 1];
  std::memset(other, 0, sizeof other);
  std::memset(mgr, 0, sizeof mgr);
  unsigned char* e = mgr + 1;  // odd address
  other[0] = 2; other[1] = 5;
  put32(other + 10, e);
  e[0] = 2; e[1] = ZR_NC_ELE_TYPE_MANAGER;
  put32(e + 2, g_list);
  unsigned char* anchor = static_cast<unsigned char*>(GetRpsAnchorAddress(0));
  put32(anchor + ZR_ANCHOR_OFS_CHAIN, other);
  EXPECT_EQ(ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &out), NC_ERR_NO_MANAGER);  // no entry yet
  put32(e + 6, reinterpret_cast<void*>(&alloc_hw));
  EXPECT_EQ(ncalloc(0x8001, 0x0001, 1, 1, &out), 7u);
  EXPECT_EQ(out, 0x1234u);
  EXPECT_EQ(g_last[0], 0x8001u);
  EXPECT_EQ(g_last[3], 1u);
  EXPECT_EQ(g_last_list, g_list);
  EXPECT_EQ(zr_nc_unanswered(), nullptr);
  EXPECT_EQ(ncaccess(64, "X1", &out), NC_ERR_NO_MANAGER);
  EXPECT_EQ(ncaccess(64, "X2", &out), NC_ERR_NO_MANAGER);
  ASSERT_NE(zr_nc_unanswered(), nullptr);  // the first name asked for without a manager
  EXPECT_STREQ(zr_nc_unanswered(), "X1");
  put32(e + 44, reinterpret_cast<void*>(&access_hw));
  EXPECT_EQ(ncaccess(64, "X1", &out), 0u);
  EXPECT_EQ(out, 64u);
  EXPECT_EQ(ncaccess(64, "X3", &out), 10703u);  // answered: not kept
  EXPECT_STREQ(zr_nc_unanswered(), "X1");
  // The device-controller library finds ncalloc by name.
  UDINT adr = 0;
  ASSERT_EQ(sysSymFindByName("ncalloc", &adr, nullptr), 0u);
  EXPECT_EQ(adr, static_cast<UDINT>(reinterpret_cast<uintptr_t>(&ncalloc)));
  zr_sym_remove("ncalloc");
  EXPECT_NE(sysSymFindByName("ncalloc", &adr, nullptr), 0u);
  zr_platform_reset();  // the anchor's chain is gone
  EXPECT_EQ(ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &out), NC_ERR_NO_MANAGER);
  EXPECT_EQ(zr_nc_unanswered(), nullptr);
}

TEST_F(NcPlatform, AnchorVersionTargetStopAndTick) {
  auto* a = static_cast<unsigned char*>(GetRpsAnchorAddress(0));
  zr_anchor_set_os_version("V281");
  EXPECT_EQ(std::memcmp(a, "V281", 4), 0);
  zr_anchor_set_target(1);
  UINT target;
  std::memcpy(&target, a + ZR_ANCHOR_OFS_TARGET, 2);
  EXPECT_EQ(target, 1u);
  zr_anchor_set_service_mode(TRUE);
  EXPECT_EQ(a[ZR_ANCHOR_OFS_STOP], 1);
  zr_clock_set_us(45'000'000);
  GetRpsAnchorAddress(0);  // the tick follows the clock
  UDINT tick;
  std::memcpy(&tick, a + ZR_ANCHOR_OFS_TICK, 4);
  EXPECT_EQ(tick, 4500u);
  EXPECT_EQ(zr_anchor_first_element(), 0u);
}

TEST_F(NcPlatform, SystemMemoryFailsOnDemandAndIsTracked) {
  void* p = SM_malloc(1, 62);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(zr_sm_outstanding(), 1u);
  zr_fault_arm("sm.malloc", 1);
  EXPECT_EQ(SM_malloc(1, 62), nullptr);
  EXPECT_EQ(SM_free(p), 0u);
  EXPECT_EQ(SM_free(p), 1u);  // a second free is refused
  EXPECT_EQ(zr_sm_outstanding(), 0u);
  SM_malloc(1, 100);
  zr_platform_reset();
  EXPECT_EQ(zr_sm_outstanding(), 0u);
}

// The motion library's one block: zero-filled, freed only with its own size and only by
// TMP_free, counted per call; the fault point refuses one call.
TEST_F(NcPlatform, TemporaryBlockComesZeroedAndIsFreedWithItsSize) {
  void* b = reinterpret_cast<void*>(1);
  EXPECT_EQ(TMP_alloc(0, &b), ZR_SM_ERR_SIZE);
  EXPECT_EQ(b, nullptr);
  ASSERT_EQ(TMP_alloc(300, &b), 0u);
  ASSERT_NE(b, nullptr);
  const auto* bytes = static_cast<const unsigned char*>(b);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(bytes[i], 0u) << i;
  EXPECT_EQ(zr_sm_tmp_alloc_calls(), 2u);
  EXPECT_EQ(zr_sm_tmp_outstanding(), 1u);
  EXPECT_EQ(SM_free(b), 1u) << "not a block of SM_malloc";
  EXPECT_EQ(TMP_free(299, b), 1u) << "another size frees nothing";
  EXPECT_EQ(zr_sm_tmp_outstanding(), 1u);
  EXPECT_EQ(TMP_free(300, b), 0u);
  EXPECT_EQ(TMP_free(300, b), 1u);
  EXPECT_EQ(zr_sm_tmp_outstanding(), 0u);
  zr_fault_arm("sm.tmp_alloc", 1);
  void* c = nullptr;
  EXPECT_EQ(TMP_alloc(16, &c), ZR_SM_ERR_NO_MEMORY);
  EXPECT_EQ(c, nullptr);
  ASSERT_EQ(TMP_alloc(16, &c), 0u);
  zr_platform_reset();
  EXPECT_EQ(zr_sm_tmp_outstanding(), 0u);
  EXPECT_EQ(zr_sm_tmp_alloc_calls(), 0u);
}
}  // namespace
