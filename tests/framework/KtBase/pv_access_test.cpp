// Process-variable information by name, on a controller with the extended element
// functions and on one without them (the fallback through PV_xgetadr and PV_ninfo).
#include <gtest/gtest.h>
#include <cstring>
#include "kest/pv/PvAccess.hpp"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using kest::PvAccess;
namespace Code = kest::Code;

// Declares a few simulated variables, looks them up by name through PvAccess::getPvInfo and
// compares the results with the C++ objects behind them. The suite runs once per parameter value:
// true keeps the extended element functions, false switches them off in SetUp and so forces the
// fallback. Where the two paths give different results, the expectation is chosen with extended().
// The info helper collects the outputs of one call in an Out, so a test can check the status first
// and the values after it.
struct Item { UDINT code; char text[11]; };
struct Data { DINT head; Item list[3]; };  // list declared from index 1
// The reference is held as a 32-bit address, and the 0 it has in a fresh fixture means not set.
struct Holder { DINT pad; UDINT ref; };    // ref: REFERENCE TO Item

// Variable addresses are 32-bit here, so host pointers are cut to their low 32 bits before being
// compared or stored in a reference.
UDINT addr(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }

class PvInfo : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    zr_platform_reset();
    if (!extended()) zr_pv_set_extended(FALSE);
    // Runs after the switch above, because functions resolved in an earlier run would otherwise
    // still be used under the other parameter.
    kest::Internal::PveiDelegateProvider::forgetResolvedForTest();
    zr_pv_type* item = zr_pv_struct("Item", sizeof(Item));
    ZR_PV_MEMBER(item, Item, code, zr_pv_basic(ZR_IEC_UDINT));
    // A string of 10 characters takes 11 bytes with its terminator, which is why Item has
    // text[11]; names_ has 21 bytes per string of 20 for the same reason.
    ZR_PV_MEMBER(item, Item, text, zr_pv_string(10));
    zr_pv_type* data = zr_pv_struct("Data", sizeof(Data));
    ZR_PV_MEMBER(data, Data, head, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(data, Data, list, zr_pv_array(item, 1, 3));
    ASSERT_EQ(zr_pv_declare("Data", &data_, data), 0u);
    zr_pv_type* holder = zr_pv_struct("Holder", sizeof(Holder));
    ZR_PV_MEMBER(holder, Holder, pad, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(holder, Holder, ref, zr_pv_reference(item));
    ASSERT_EQ(zr_pv_declare("H", &holder_, holder), 0u);
    ASSERT_EQ(zr_pv_declare_basic("Count", &count_, ZR_IEC_UDINT), 0u);
    ASSERT_EQ(zr_pv_declare("Names", names_, zr_pv_array(zr_pv_string(20), 0, 9)), 0u);
    static const char* labels[] = {"Off", "On"};
    static const DINT values[] = {0, 1};
    ASSERT_EQ(zr_pv_declare("Mode", &mode_, zr_pv_enum(2, labels, values)), 0u);
  }
  void TearDown() override { kest::Internal::PveiDelegateProvider::forgetResolvedForTest(); }
  bool extended() const { return GetParam(); }

  struct Out {
    kest::Status status;
    unsigned long address = 0, length = 0, dimension = 0;
    IEC_TYPE type = ZR_IEC_INVALID;
    // Starts as true, and first as -1, because plain variables should give false and 0; an output
    // left unwritten then shows up.
    bool isEnum = true;
    long first = -1;
  };
  static Out info(const char* name) {
    Out o;
    o.status = PvAccess::getPvInfo(name, &o.address, &o.type, &o.length, &o.dimension, &o.isEnum,
                                   &o.first);
    return o;
  }

  Data data_{};
  Holder holder_{};
  Item target_{};
  UDINT count_ = 0;
  char names_[10][21]{};
  DINT mode_ = 0;
};

TEST_P(PvInfo, ElementaryTargetsWithMembersAndElements) {
  struct Case { const char* name; const void* address; IEC_TYPE type; unsigned long length; };
  // Data.list starts at index 1, so list[3] is C++ element 2, while Names starts at 0 and Names[4]
  // is names_[4]. The second name checks that surrounding blanks, tabs and line ends are ignored.
  const Case cases[] = {
      {"Count", &count_, ZR_IEC_UDINT, 4},
      {" \tCount \r\n", &count_, ZR_IEC_UDINT, 4},
      {"Data.head", &data_.head, ZR_IEC_DINT, 4},
      {"Data.list[3].text", &data_.list[2].text, ZR_IEC_STRING, 11},
      {"Names[4]", names_[4], ZR_IEC_STRING, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Out o = info(c.name);
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.address, addr(c.address));
    EXPECT_EQ(o.type, c.type);
    EXPECT_EQ(o.length, c.length);
    EXPECT_EQ(o.dimension, extended() ? 0u : 1u);  // the fallback gives PV_ninfo's dimension
    EXPECT_FALSE(o.isEnum);
    EXPECT_EQ(o.first, 0);
  }
}

TEST_P(PvInfo, ArraysAndStructuresTakeTypeLengthAndDimensionFromNinfo) {
  Out list = info("Data.list");
  ASSERT_EQ(list.status, 0);
  EXPECT_EQ(list.address, addr(&data_.list));
  EXPECT_EQ(list.type, ZR_IEC_DT15);  // PV_ninfo's code of an array of structures
  // The length covers the whole array: an Item is 4 + 11 bytes padded to 16, so three make 48.
  EXPECT_EQ(list.length, sizeof(data_.list));
  EXPECT_EQ(list.dimension, 3u);
  EXPECT_EQ(list.first, extended() ? 1 : 0);  // the declared first index, when it is known

  Out names = info("Names");
  ASSERT_EQ(names.status, 0);
  EXPECT_EQ(names.type, ZR_IEC_STRING);
  EXPECT_EQ(names.length, sizeof(names_));
  EXPECT_EQ(names.dimension, 10u);

  Out data = info("Data");
  ASSERT_EQ(data.status, 0);
  // A structure has no elementary type, so ZR_IEC_INVALID comes with status 0 here; failure must
  // be read from the status, not from the type.
  EXPECT_EQ(data.type, ZR_IEC_INVALID);
  EXPECT_EQ(data.length, sizeof(Data));
  EXPECT_EQ(data.dimension, 2u);  // member count
}

TEST_P(PvInfo, EnumerationIsDintOnlyWithTheElementInformation) {
  Out o = info("Mode");
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.length, 4u);
  // The fallback also succeeds but cannot tell an enumeration: it reports no type and a false
  // flag, and only the length of 4 is right on both paths.
  EXPECT_EQ(o.type, extended() ? ZR_IEC_DINT : ZR_IEC_INVALID);
  EXPECT_EQ(o.isEnum, extended());
}

TEST_P(PvInfo, FailuresAndTheFirstFailingLevel) {
  unsigned long a, l, d;
  IEC_TYPE t;
  EXPECT_EQ(PvAccess::getPvInfo(nullptr, &a, &t, &l, &d), Code::NULL_POINTER);
  EXPECT_EQ(PvAccess::getPvInfo("Count", &a, &t, nullptr, &d), Code::NULL_POINTER);
  EXPECT_EQ(PvAccess::getPvInfo("Count", &a, &t, &l, &d), 0);  // optional results may be null
  // The names fail at different levels: unknown variable, unknown member, index 0 below the lower
  // bound 1, and an unknown member of a valid element.
  for (const char* bad : {"Nope", "Nope.b.c", "Data.nope", "Data.list[0]", "Data.list[2].x"})
    EXPECT_EQ(info(bad).status, Code::PV_NOT_FOUND) << bad;
  // A reference that is not set: the element information names that; the fallback
  // only knows that the variable has no address.
  EXPECT_EQ(info("H.ref.code").status,
            extended() ? Code::PV_REFERENCE_NOT_SET : Code::PV_NOT_FOUND);
  // Setting the reference is enough for the same path to resolve, and the address found lies in
  // target_, not in holder_.
  holder_.ref = addr(&target_);
  Out set = info("H.ref.text");
  ASSERT_EQ(set.status, 0);
  EXPECT_EQ(set.address, addr(&target_.text));
  EXPECT_EQ(set.length, 11u);
}

INSTANTIATE_TEST_SUITE_P(Controllers, PvInfo, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "Extended" : "Fallback"; });

}  // namespace
