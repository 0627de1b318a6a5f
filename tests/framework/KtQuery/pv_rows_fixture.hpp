// Fixture base of the tests that write query results into process variables: boots the
// platform and declares the targets both the visitor and the manager tests write into,
// "Names" (ten strings), "Times" (ten time structures) and "Data" (a head and an array
// of four items of code and text). Derived fixtures call PvRows::SetUp() first and
// declare their own variables after it.
#pragma once
#include <gtest/gtest.h>
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace querytest {

struct TimeT { UDINT epoch; UINT msOffset; INT utcOffset; };
struct Item { UDINT code; char text[11]; };
struct Data { DINT head; Item list[4]; };

class PvRows : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    timeType_ = zr_pv_struct("TimeT", sizeof(TimeT));
    ZR_PV_MEMBER(timeType_, TimeT, epoch, zr_pv_basic(ZR_IEC_UDINT));
    ZR_PV_MEMBER(timeType_, TimeT, msOffset, zr_pv_basic(ZR_IEC_UINT));
    ZR_PV_MEMBER(timeType_, TimeT, utcOffset, zr_pv_basic(ZR_IEC_INT));
    itemType_ = zr_pv_struct("Item", sizeof(Item));
    ZR_PV_MEMBER(itemType_, Item, code, zr_pv_basic(ZR_IEC_UDINT));
    ZR_PV_MEMBER(itemType_, Item, text, zr_pv_string(10));
    zr_pv_type* data = zr_pv_struct("Data", sizeof(Data));
    ZR_PV_MEMBER(data, Data, head, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(data, Data, list, zr_pv_array(itemType_, 0, 3));
    ASSERT_EQ(zr_pv_declare("Names", names_, zr_pv_array(zr_pv_string(20), 0, 9)), 0u);
    ASSERT_EQ(zr_pv_declare("Times", times_, zr_pv_array(timeType_, 0, 9)), 0u);
    ASSERT_EQ(zr_pv_declare("Data", &data_, data), 0u);
  }

  zr_pv_type* timeType_ = nullptr;
  zr_pv_type* itemType_ = nullptr;
  char names_[10][21]{};
  TimeT times_[10]{};
  Data data_{};
};

}  // namespace querytest
