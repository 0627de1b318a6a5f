// The module store through both call sets, and data modules installed from module memory.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "zr/sim/fault.h"
#include "modbuild/modbuild.hpp"
#include "zr/kvm.h"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"
#include "zr/sim/symbols.h"

namespace mb = zr::modbuild;

// The tests install small modules and read them back through the handle-based _mo calls, the older
// table-based calls and the NC data look-ups, which have to agree on addresses and lengths. The
// reset before each test empties the store, so counts and walk order depend on that test's own
// installs.
class ModuleStore : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

TEST_F(ModuleStore, NewCallsFindWalkAndReadSections) {
  mb::Module a = mb::xml_module("ORV10MAP", 28, 128, "<NcDeployment/>", 0x50, 0x92);
  mb::Module b = mb::nc_data_module("cfg2", 11, 0, 1, 2);
  ASSERT_EQ(a.install(), 0u);
  ASSERT_EQ(b.install(), 0u);
  // This install refuses a name that is already present, whereas _KV_installEx further down
  // replaces the module.
  EXPECT_EQ(a.install(), ZR_MO_ERR_EXISTS);
  UDINT h = 0, h2 = 0;
  ASSERT_EQ(_moFindByName("ORV10MAP", &h), 0u);
  // The walk follows the order of installation: ORV10MAP, then cfg2, then ZR_MO_ERR_END.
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
  // The two bytes at offset 28 of section 0 are the numbers 28 and 128 that were passed to
  // xml_module.
  ASSERT_EQ(_moReadS(h, 0, 28, hdr, 2), 0u);
  EXPECT_EQ(hdr[0], 28); EXPECT_EQ(hdr[1], 128);
  UDINT ofs = 0, len = 0, base = 0;
  ASSERT_EQ(_moOffset(h, 2, &ofs, &len), 0u);
  ASSERT_EQ(_moGetModulePtr(h, &base), 0u);
  EXPECT_EQ(len, 15u);
  // _moOffset counts from the start of the module, so the base has to be added to reach the data.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(static_cast<uintptr_t>(base + ofs)), "<NcDeployment/>", 15), 0);
  char buf[16];
  EXPECT_EQ(_moReadS(h, 2, 0, buf, 15), 0u);
  // The section is 15 bytes long, and offset 1 plus 15 bytes would end at 16.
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
  // The whole section, its tail and an empty range at its last byte are accepted. For the row with
  // length 0xFFFFFFFF, adr + 1 + len wraps round in 32 bits to adr itself, which looks like an end
  // inside the section, so a plain comparison of the sum would let it pass.
  for (const Row& r : {Row{adr, len, 0}, Row{adr + 1, len - 1, 0}, Row{adr + len - 1, 0, 0},
                       Row{adr, len + 1000000, ZR_MO_ERR_ADDRESS}, Row{adr - 1, 2, ZR_MO_ERR_ADDRESS},
                       Row{adr + 1, 0xFFFFFFFFu, ZR_MO_ERR_ADDRESS}, Row{0, 4, ZR_MO_ERR_ADDRESS}})
    EXPECT_EQ(MEM_range_in_section(r.adr, r.len), r.expected) << r.adr - adr << " + " << r.len;
  // After the reset the same address no longer belongs to a section.
  zr_platform_reset();
  EXPECT_EQ(MEM_range_in_section(adr, 1), ZR_MO_ERR_ADDRESS);
}

TEST_F(ModuleStore, OldCallsUseTheModuleTable) {
  ASSERT_EQ(mb::nc_data_module("orv10cfg", 11, 0, 0x50, 0x93).install(), 0u);
  UDINT tab = 0, count = 0, size = 0;
  ASSERT_EQ(_SS_get_tab(ZR_SS_TAB_MODULES, &tab, &count, &size), 0u);
  ASSERT_EQ(count, 1u);
  // Callers step through the table by this size, so it has to match the structure.
  ASSERT_EQ(size, sizeof(ZR_MO_TAB_ENTRY));
  UDINT h = 0;
  ASSERT_EQ(_MO_modul_search("orv10cfg", &h), 0u);
  // The old search's handle is the address of the module's table entry; with a single module that
  // is the start of the table.
  EXPECT_EQ(h, tab);
  auto* e = reinterpret_cast<const ZR_MO_TAB_ENTRY*>(static_cast<uintptr_t>(h));
  // Names in the table are padded with blanks to 12 characters, here 8 letters and 4 blanks, so
  // they are compared by length and not as C strings.
  EXPECT_EQ(std::memcmp(e->name, "orv10cfg    ", 12), 0);
  EXPECT_EQ(e->version_hi, 0x50); EXPECT_EQ(e->version_lo, 0x93);
  UDINT adr = 0, len = 0;
  ASSERT_EQ(MO_read("orv10cfg", 0, &adr, &len), 0u);
  EXPECT_EQ(adr, e->adr);
  EXPECT_EQ(len, 64u);
  USINT mt = 0;
  // An address in the middle of a module is classified too, not just its start.
  EXPECT_EQ(MEM_gettyp(adr + 10, &mt), 0u);
  EXPECT_EQ(mt, ZR_MEM_DRAM);
  EXPECT_EQ(MEM_gettyp(4, &mt), ZR_MO_ERR_ADDRESS);
}

TEST_F(ModuleStore, CallsAreSymbolsAndResetEmptiesTheStore) {
  UDINT a = 0;
  EXPECT_EQ(sysSymFindByName("_moReadS", &a, nullptr), 0u);
  EXPECT_EQ(sysSymFindByName("_SS_get_tab", &a, nullptr), 0u);
  // Removing the symbol lasts until the reset, which registers it again, as the last line checks.
  zr_sym_remove("_moReadS");
  EXPECT_NE(sysSymFindByName("_moReadS", &a, nullptr), 0u);
  ASSERT_EQ(mb::nc_data_module("x", 11, 0, 0, 0).install(), 0u);
  // The armed fault fails one look-up of a module that is present; the next one finds it.
  zr_fault_arm("module.find", 1);
  UDINT h;
  EXPECT_EQ(_moFindByName("x", &h), ZR_MO_ERR_NOTFOUND);
  EXPECT_EQ(_moFindByName("x", &h), 0u);
  zr_platform_reset();
  EXPECT_EQ(zr_mo_count(), 0u);
  EXPECT_EQ(sysSymFindByName("_moReadS", &a, nullptr), 0u);
}

namespace {
// A data-module image in module memory as the NC manager builds one: header, sections
// 0 and 1 empty, section 2 `data`, check sums behind it; the image's address.
UDINT kv_image(const char* name, const std::vector<uint8_t>& data) {
  const UDINT end = 88 + static_cast<UDINT>(data.size());
  // Adds 4 check-sum bytes for every 508 bytes begun: 4 data bytes give end = 92, one block and
  // total = 96.
  const UDINT total = end + 4 * ((end + 507) / 508);
  UDINT adr = 0;
  EXPECT_EQ(KvmAllocModuleMemory(total, 65, &adr), 0u);
  uint8_t* img = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(adr));
  std::memset(img, 0, total);
  img[0] = 0x2B;
  img[1] = 0x97;
  img[2] = 'F';
  EXPECT_EQ(conv_asc2kvstr(name, img + 4), 0u);
  auto be32 = [&](UDINT at, UDINT v) {
    // Header numbers are stored with the high byte first, so 96 becomes 00 00 00 60 in
    // hexadecimal.
    for (int i = 0; i < 4; ++i) img[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  be32(14, total);
  // Each section runs from its own entry to the next one: 88 to 88 twice for the empty sections 0
  // and 1, then 88 to end for section 2.
  be32(32, 88);
  be32(36, 88);
  be32(40, 88);
  be32(44, end);
  std::memcpy(img + 88, data.data(), data.size());
  USINT st = 0;
  // This has to stay last, because a byte changed afterwards would no longer match the check sums.
  EXPECT_EQ(MO_chk_checksum(adr, 1, &st), 0u);
  return adr;
}
}  // namespace

// An installed image takes the place of an installed module of its name: the name finds
// the new data under a new ident, the old module leaves the store, and its memory is
// free to be released.
TEST_F(ModuleStore, AnInstalledImageReplacesTheModuleOfItsName) {
  const UDINT first = kv_image("SAVED", {1, 2, 3, 4});
  UDINT h1 = 0, h2 = 0;
  ASSERT_EQ(_KV_installEx(first, 0, 0, &h1), 0u);
  const UDINT count = zr_mo_count();
  EXPECT_EQ(KvmFreeModuleMemory(first), static_cast<UINT>(ZR_KVM_ERR_BUSY)) << "installed";
  // Five bytes instead of four, so the length read back tells which image the name leads to.
  const UDINT second = kv_image("SAVED", {9, 8, 7, 6, 5});
  ASSERT_EQ(_KV_installEx(second, 0, 0, &h2), 0u);
  EXPECT_NE(h2, h1);
  EXPECT_EQ(zr_mo_count(), count) << "one module of the name";
  UDINT found = 0, ofs = 0, len = 0;
  ASSERT_EQ(_moFindByName("SAVED", &found), 0u);
  EXPECT_EQ(found, h2);
  ASSERT_EQ(_moOffset(found, 2, &ofs, &len), 0u);
  EXPECT_EQ(len, 5u);
  // The same call answered ZR_KVM_ERR_BUSY while this image was installed.
  EXPECT_EQ(KvmFreeModuleMemory(first), 0u) << "the replaced image is no longer installed";
  // The older set replaces as well.
  UINT index = 0;
  UDINT unused = 0;
  ASSERT_EQ(_KV_install(kv_image("SAVED", {1}), 0, &index, &unused), 0u);
  EXPECT_EQ(zr_mo_count(), count);
  zr_platform_reset();  // the module memory goes with the store
}

// The NC data modules by type and name: the ident of the one whose type record matches,
// then the address and length of its data section; another type, another name, a module
// that is no NC data module and the fault point find nothing.
TEST_F(ModuleStore, NcDataModulesByTypeAndName) {
  mb::Module cam = mb::nc_data_module("CAM1", 27, 0, 1, 0);
  // Three values of 4 bytes each make up the 12 bytes expected as the section's length.
  cam.section(2).u32(360).u32(100).u32(1);
  ASSERT_EQ(cam.install(), 0u);
  ASSERT_EQ(mb::nc_data_module("OTHER", 11, 0, 1, 0).install(), 0u);
  mb::Module plain;
  plain.name = "PLAIN";
  plain.section(0).u8(1);
  ASSERT_EQ(plain.install(), 0u);
  // info starts at 7 so that the 0 checked later must have been written by ncda_inf.
  UDINT id = 0, adr = 0, len = 0, info = 7;
  ASSERT_EQ(ncda_id(27, "CAM1", &id), 0u);
  ASSERT_EQ(ncda_inf(id, &adr, &len, &info), 0u);
  EXPECT_EQ(len, 12u);
  EXPECT_EQ(info, 0u);
  UDINT first = 0;
  std::memcpy(&first, reinterpret_cast<const void*>(static_cast<uintptr_t>(adr)), 4);
  EXPECT_EQ(first, 360u);
  UDINT ofs = 0, n = 0, h = 0, base = 0;
  ASSERT_EQ(_moFindByName("CAM1", &h), 0u);
  ASSERT_EQ(_moOffset(h, 2, &ofs, &n), 0u);
  ASSERT_EQ(_moGetModulePtr(h, &base), 0u);
  // The address points into the installed module itself, not to a copy of the data.
  EXPECT_EQ(adr, base + ofs) << "the data section itself";
  EXPECT_NE(ncda_id(28, "CAM1", &id), 0u) << "another type";
  // id still held CAM1's ident, so a failed look-up has to clear it.
  EXPECT_EQ(id, 0u);
  EXPECT_NE(ncda_id(27, "CAM2", &id), 0u);
  EXPECT_NE(ncda_id(11, "PLAIN", &id), 0u) << "no NC data module";
  EXPECT_NE(ncda_inf(0x7777, &adr, &len, nullptr), 0u);
  // Type 11 is found here, so PLAIN was not refused merely because no module of that type exists.
  ASSERT_EQ(ncda_id(11, "OTHER", &id), 0u);
  zr_fault_arm("module.ncda", 1);
  EXPECT_NE(ncda_id(27, "CAM1", &id), 0u);
  UDINT sym = 0;
  EXPECT_EQ(sysSymFindByName("ncda_inf", &sym, nullptr), 0u);
}
