// The module store through both call sets.
#include <gtest/gtest.h>
#include <cstring>
#include "zr/sim/fault.h"
#include "modbuild/modbuild.hpp"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"
#include "zr/sim/symbols.h"

namespace mb = zr::modbuild;

class ModuleStore : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

TEST_F(ModuleStore, NewCallsFindWalkAndReadSections) {
  mb::Module a = mb::xml_module("ORV10MAP", 28, 128, "<NcDeployment/>", 0x50, 0x92);
  mb::Module b = mb::nc_data_module("cfg2", 11, 0, 1, 2);
  ASSERT_EQ(a.install(), 0u);
  ASSERT_EQ(b.install(), 0u);
  EXPECT_EQ(a.install(), ZR_MO_ERR_EXISTS);
  UDINT h = 0, h2 = 0;
  ASSERT_EQ(_moFindByName("ORV10MAP", &h), 0u);
  UDINT first = 0;
  ASSERT_EQ(_moGetFirst(&first), 0u);
  EXPECT_EQ(first, h);
  ASSERT_EQ(_moGetNext(h, &h2), 0u);
  UDINT none = 1;
  EXPECT_EQ(_moGetNext(h2, &none), ZR_MO_ERR_END);
  USINT v = 0, r = 0, t = 0;
  _moGetVersion(h, &v); _moGetRevision(h, &r); _moGetType(h, &t);
  EXPECT_EQ(v, 0x50); EXPECT_EQ(r, 0x92); EXPECT_EQ(t, 'F');
  uint8_t hdr[2];
  ASSERT_EQ(_moReadS(h, 0, 28, hdr, 2), 0u);
  EXPECT_EQ(hdr[0], 28); EXPECT_EQ(hdr[1], 128);
  UDINT ofs = 0, len = 0, base = 0;
  ASSERT_EQ(_moOffset(h, 2, &ofs, &len), 0u);
  ASSERT_EQ(_moGetModulePtr(h, &base), 0u);
  EXPECT_EQ(len, 15u);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(static_cast<uintptr_t>(base + ofs)), "<NcDeployment/>", 15), 0);
  char buf[16];
  EXPECT_EQ(_moReadS(h, 2, 0, buf, 15), 0u);
  EXPECT_EQ(_moReadS(h, 2, 1, buf, 15), ZR_MO_ERR_RANGE) << "a read past the section fails";
  EXPECT_EQ(_moReadS(h, 2, 0xFFFFFFF0u, buf, 0x20), ZR_MO_ERR_RANGE) << "no wrap-around";
  EXPECT_EQ(_moReadS(h, 7, 0, buf, 1), ZR_MO_ERR_SECTION);
  UDINT id = 0;
  _moHandleToHobrintId(h2, &id);
  EXPECT_EQ(id, 2u);
}

TEST_F(ModuleStore, RangesInsideASectionOnly) {
  mb::Module a = mb::nc_data_module("cfg2", 11, 0, 1, 2);
  ASSERT_EQ(a.install(), 0u);
  UDINT adr = 0, len = 0;
  ASSERT_EQ(MO_read("cfg2", 0, &adr, &len), 0u);
  ASSERT_GT(len, 2u);
  struct Row { UDINT adr, len; UINT expected; };
  for (const Row& r : {Row{adr, len, 0}, Row{adr + 1, len - 1, 0}, Row{adr + len - 1, 0, 0},
                       Row{adr, len + 1000000, ZR_MO_ERR_ADDRESS}, Row{adr - 1, 2, ZR_MO_ERR_ADDRESS},
                       Row{adr + 1, 0xFFFFFFFFu, ZR_MO_ERR_ADDRESS}, Row{0, 4, ZR_MO_ERR_ADDRESS}})
    EXPECT_EQ(MEM_range_in_section(r.adr, r.len), r.expected) << r.adr - adr << " + " << r.len;
  zr_platform_reset();
  EXPECT_EQ(MEM_range_in_section(adr, 1), ZR_MO_ERR_ADDRESS);
}

TEST_F(ModuleStore, OldCallsUseTheModuleTable) {
  ASSERT_EQ(mb::nc_data_module("orv10cfg", 11, 0, 0x50, 0x93).install(), 0u);
  UDINT tab = 0, count = 0, size = 0;
  ASSERT_EQ(_SS_get_tab(ZR_SS_TAB_MODULES, &tab, &count, &size), 0u);
  ASSERT_EQ(count, 1u);
  ASSERT_EQ(size, sizeof(ZR_MO_TAB_ENTRY));
  UDINT h = 0;
  ASSERT_EQ(_MO_modul_search("orv10cfg", &h), 0u);
  EXPECT_EQ(h, tab);
  auto* e = reinterpret_cast<const ZR_MO_TAB_ENTRY*>(static_cast<uintptr_t>(h));
  EXPECT_EQ(std::memcmp(e->name, "orv10cfg    ", 12), 0);
  EXPECT_EQ(e->version_hi, 0x50); EXPECT_EQ(e->version_lo, 0x93);
  UDINT adr = 0, len = 0;
  ASSERT_EQ(MO_read("orv10cfg", 0, &adr, &len), 0u);
  EXPECT_EQ(adr, e->adr);
  EXPECT_EQ(len, 64u);
  USINT mt = 0;
  EXPECT_EQ(MEM_gettyp(adr + 10, &mt), 0u);
  EXPECT_EQ(mt, ZR_MEM_DRAM);
  EXPECT_EQ(MEM_gettyp(4, &mt), ZR_MO_ERR_ADDRESS);
}

TEST_F(ModuleStore, CallsAreSymbolsAndResetEmptiesTheStore) {
  UDINT a = 0;
  EXPECT_EQ(sysSymFindByName("_moReadS", &a, nullptr), 0u);
  EXPECT_EQ(sysSymFindByName("_SS_get_tab", &a, nullptr), 0u);
  zr_sym_remove("_moReadS");
  EXPECT_NE(sysSymFindByName("_moReadS", &a, nullptr), 0u);
  ASSERT_EQ(mb::nc_data_module("x", 11, 0, 0, 0).install(), 0u);
  zr_fault_arm("module.find", 1);
  UDINT h;
  EXPECT_EQ(_moFindByName("x", &h), ZR_MO_ERR_NOTFOUND);
  EXPECT_EQ(_moFindByName("x", &h), 0u);
  zr_platform_reset();
  EXPECT_EQ(zr_mo_count(), 0u);
  EXPECT_EQ(sysSymFindByName("_moReadS", &a, nullptr), 0u);
}
