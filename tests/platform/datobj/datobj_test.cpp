// Data objects in the module store: the blocks' answers, the module list's records,
// moving to another memory type, a restart that keeps them and a reset that does not,
// and each block's fault point.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "zr/sim/datobj.h"
#include "zr/sim/fault.h"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"

namespace {

// Drives the data object blocks against the platform's module store. Small wrappers fill a block's
// structure, set enable, call the block once and return its status or the whole structure. Tests
// take the ident that create answers and pass it to the read, write, attach, move and delete
// blocks, while info looks an object up by name. Memory addresses cross the block interface as
// UDINT numbers, which is why pointers are converted on the way in and cast back before their
// bytes are compared.
UDINT word(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }

// Returns the whole structure, as callers need ident and pDatObjMem besides the status. Without
// data, pCpyData is 0 and the object is created with no initial bytes to copy. When data is given
// it must hold at least len bytes.
DatObjCreate_typ create(const char* name, UDINT len, USINT mem, const void* data = nullptr) {
  DatObjCreate_typ fb{};
  fb.enable = 1; fb.pName = name; fb.len = len; fb.MemType = mem; fb.pCpyData = word(data);
  DatObjCreate(&fb);
  return fb;
}
DatObjInfo_typ info(const char* name) {
  DatObjInfo_typ fb{};
  fb.enable = 1; fb.pName = name;
  DatObjInfo(&fb);
  return fb;
}
UINT write(UDINT ident, UDINT offset, const void* p, UDINT n) {
  DatObjWrite_typ fb{};
  fb.enable = 1; fb.ident = ident; fb.Offset = offset; fb.pSource = word(p); fb.len = n;
  DatObjWrite(&fb);
  return fb.status;
}
UINT read(UDINT ident, UDINT offset, void* p, UDINT n) {
  DatObjRead_typ fb{};
  fb.enable = 1; fb.ident = ident; fb.Offset = offset; fb.pDestination = word(p); fb.len = n;
  DatObjRead(&fb);
  return fb.status;
}
// Walks the list as a chain: 0xFFFF asks for the first module, and each index answered becomes the
// next call's prev, until a nonzero answer ends it. An entry reads name:type:memory type, such as
// "Obj:65:3".
std::vector<std::string> listed() {
  std::vector<std::string> out;
  UINT prev = 0xFFFFu, index = 0;
  MO_List_typ e;
  while (MO_list(prev, &index, &e) == 0) {
    out.push_back(std::string(e.name) + ":" + std::to_string(e.type) + ":" + std::to_string(e.mem_type));
    prev = index;
  }
  return out;
}

class DatObj : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

TEST_F(DatObj, CreateWriteReadInfoAndRefusals) {
  // Sixteen bytes to match the object's length below; those after the first four are zero.
  const char init[16] = {1, 2, 3, 4};
  DatObjCreate_typ c = create("Obj1", 16, DATOBJ_MEM_USRRAM, init);
  ASSERT_EQ(c.status, 0u);
  ASSERT_NE(c.ident, 0u);
  EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(c.pDatObjMem), init, 4), 0);
  // Offset 12 plus 4 bytes ends exactly at the object's length of 16, which is still allowed;
  // offset 13 below would end at 17.
  EXPECT_EQ(write(c.ident, 12, "abcd", 4), 0u);
  char back[4];
  EXPECT_EQ(read(c.ident, 12, back, 4), 0u);
  EXPECT_EQ(std::string(back, 4), "abcd");
  EXPECT_EQ(write(c.ident, 13, "abcd", 4), DATOBJ_ERR_RANGE);
  // A length of zero does not excuse an offset beyond the end: 17 is past 16.
  EXPECT_EQ(read(c.ident, 17, back, 0), DATOBJ_ERR_RANGE);
  const DatObjInfo_typ i = info("Obj1");
  EXPECT_EQ(i.status, 0u);
  EXPECT_EQ(i.ident, c.ident);
  EXPECT_EQ(i.len, 16u);
  EXPECT_EQ(i.MemType, DATOBJ_MEM_USRRAM);
  EXPECT_EQ(i.pDatObjMem, c.pDatObjMem);

  struct Refusal { const char* name; UDINT len; USINT mem; UINT status; };
  // Each row breaks one rule: a name in use, an empty name, a name of eleven characters, a zero
  // length, a memory type that is not accepted, and a length one above the maximum.
  for (const Refusal& r : {Refusal{"Obj1", 4, 2, DATOBJ_ERR_EXISTS}, Refusal{"", 4, 2, DATOBJ_ERR_NAME},
                           Refusal{"ElevenChars", 4, 2, DATOBJ_ERR_NAME}, Refusal{"Obj2", 0, 2, DATOBJ_ERR_LENGTH},
                           Refusal{"Obj2", 4, 1, DATOBJ_ERR_MEMTYPE},
                           Refusal{"Obj2", DATOBJ_LEN_MAX + 1, 2, DATOBJ_ERR_NO_MEMORY}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(create(r.name, r.len, r.mem).status, r.status);
  }
  EXPECT_EQ(info("Missing").status, DATOBJ_ERR_NOT_FOUND);
  // A request that is valid but for enable, which stays 0.
  DatObjCreate_typ off{};
  off.pName = "Obj3"; off.len = 4; off.MemType = 2;
  DatObjCreate(&off);
  EXPECT_EQ(off.status, DATOBJ_ERR_DISABLED);
  // Only Obj1 counts, so no refused call left an object behind.
  EXPECT_EQ(zr_datobj_count(), 1u);
}

TEST_F(DatObj, ModuleListRecordsEveryModule) {
  static_assert(sizeof(MO_List_typ) == 28, "the module list's record");
  const zr_mo_section sec{"x", 1};
  ASSERT_EQ(zr_mo_install("DataMod", ZR_MO_TYPE_DATA, ZR_MEM_DRAM, 1, 0, &sec, 1), 0u);
  create("Obj", 8, DATOBJ_MEM_USRROM);
  // Modules installed directly and data objects share one list, told apart by type: 70 for the
  // data module, 65 for the object.
  EXPECT_EQ(listed(), (std::vector<std::string>{"DataMod:70:1", "Obj:65:3"}));
  MO_List_typ e;
  UINT index = 0;
  ASSERT_EQ(MO_list(0xFFFFu, &index, &e), 0u);
  // Looks at the record as raw bytes to pin its layout: the name starts at byte 0 and the type
  // sits at byte 15.
  const auto* raw = reinterpret_cast<const uint8_t*>(&e);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw)), "DataMod");
  EXPECT_EQ(raw[15], ZR_MO_TYPE_DATA);
  // index is the first module's; the number after it stands for the second and last one, so
  // nothing follows.
  EXPECT_EQ(MO_list(index + 1, &index, &e), ZR_MO_ERR_END);
}

TEST_F(DatObj, MoveKeepsNameAndBytesUnderANewIdent) {
  DatObjCreate_typ c = create("Obj", 8, DATOBJ_MEM_USRROM, "12345678");
  DatObjMove_typ m{};
  m.enable = 1; m.ident = c.ident; m.MemType = DATOBJ_MEM_USRRAM;
  DatObjMove(&m);
  ASSERT_EQ(m.status, 0u);
  // A move ends the old ident: the read through it below is refused, and the delete has to use
  // identNew.
  EXPECT_NE(m.identNew, c.ident);
  EXPECT_EQ(info("Obj").MemType, DATOBJ_MEM_USRRAM);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.pDatObjMem), 8), "12345678");
  char b[1];
  EXPECT_EQ(read(c.ident, 0, b, 1), DATOBJ_ERR_NOT_FOUND);
  DatObjDelete_typ d{};
  d.enable = 1; d.ident = m.identNew;
  DatObjDelete(&d);
  EXPECT_EQ(d.status, 0u);
  EXPECT_EQ(info("Obj").status, DATOBJ_ERR_NOT_FOUND);
}

TEST_F(DatObj, RestartKeepsObjectsResetEmptiesTheStore) {
  DatObjCreate_typ c = create("Keep", 4, DATOBJ_MEM_USRRAM);
  write(c.ident, 0, "live", 4);
  DatObjAttach_typ a{};
  a.enable = 1; a.ident = c.ident;
  DatObjAttach(&a);
  EXPECT_EQ(zr_datobj_attach_balance(), 1);
  // Detach answers for the object that was attached only.
  DatObjDetach_typ other{};
  // This object exists and its ident is valid, so the refusal can only come from its never having
  // been attached. The balance stays at 1 for Keep.
  other.enable = 1;
  other.ident = create("Other", 4, DATOBJ_MEM_USRRAM).ident;
  DatObjDetach(&other);
  EXPECT_EQ(other.status, DATOBJ_ERR_NOT_ATTACHED);
  EXPECT_EQ(zr_datobj_attach_balance(), 1);
  zr_sim_restart();
  // The restart drops the attachment although nobody detached, while the object itself stays.
  EXPECT_EQ(zr_datobj_attach_balance(), 0);
  const DatObjInfo_typ i = info("Keep");
  ASSERT_EQ(i.status, 0u);
  EXPECT_EQ(i.MemType, DATOBJ_MEM_USRRAM);
  // Reads through the address info answers after the restart, not through the one create gave
  // before it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(i.pDatObjMem), 4), "live");
  zr_platform_reset();
  EXPECT_EQ(info("Keep").status, DATOBJ_ERR_NOT_FOUND);
}

TEST_F(DatObj, EachBlockHasItsFaultPoint) {
  DatObjCreate_typ c = create("Obj", 8, DATOBJ_MEM_USRRAM);
  char b[4] = {};
  struct Point { const char* name; UINT (*call)(UDINT, char*); };
  // Lambdas without captures convert to one plain function pointer type, so the ident and the
  // buffer come in as arguments.
  const std::vector<Point> points = {
      {"datobj.create", [](UDINT, char*) { return create("New", 4, 2).status; }},
      {"datobj.info", [](UDINT, char*) { return info("Obj").status; }},
      {"datobj.attach", [](UDINT id, char*) { DatObjAttach_typ f{}; f.enable = 1; f.ident = id; DatObjAttach(&f); return f.status; }},
      {"datobj.read", [](UDINT id, char* p) { return read(id, 0, p, 4); }},
      {"datobj.write", [](UDINT id, char* p) { return write(id, 0, p, 4); }},
      {"datobj.move", [](UDINT id, char*) { DatObjMove_typ f{}; f.enable = 1; f.ident = id; f.MemType = 3; DatObjMove(&f); return f.status; }},
      {"datobj.delete", [](UDINT id, char*) { DatObjDelete_typ f{}; f.enable = 1; f.ident = id; DatObjDelete(&f); return f.status; }},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.name);
    // Armed for one call: the block under test uses the fault up, so the info call that follows
    // works again, even for the datobj.info point.
    zr_fault_arm(p.name, 1);
    EXPECT_EQ(p.call(c.ident, b), DATOBJ_ERR_IO);
    EXPECT_EQ(info("Obj").ident, c.ident);  // nothing changed
  }
  // The failed create must not have left its object in the store.
  EXPECT_EQ(info("New").status, DATOBJ_ERR_NOT_FOUND);
}

}  // namespace
