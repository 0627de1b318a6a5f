// Test helper for the block families on a started instance: the function-block rig with
// VAR instance 0 as the signal inputs (I4 4096.., R4 4128..) and a white-box view of any
// block slot, so that a test sets its inputs and samples its results between cycles as
// a source and a trace would, without spending request cycles.
#pragma once
#include "hxr_fb_base.h"
#include "hxr_fb_rig.hpp"
#include <cstring>

class HxrBlocksFixture : public HxrFbRig {
 protected:
  static constexpr uint16_t kI4 = 4096, kI4b = 4104, kI4c = 4112, kR4 = 4128;
  void SetUp() override {
    HxrFbRig::SetUp();
    create(4096);
  }
  uint32_t& slot(uint16_t par_id, unsigned axis = 0) {
    FbParRef r{};
    static uint32_t none = 0;
    if (fctblk_check_parid(inst.get(), ax(axis), par_id, &r)) {
      ADD_FAILURE() << "no slot " << par_id;
      return none;
    }
    return fb_slots(r.inst)[r.index];
  }
  int32_t si(uint16_t par_id) { return static_cast<int32_t>(slot(par_id)); }
  float sf(uint16_t par_id) {
    float f;
    std::memcpy(&f, &slot(par_id), 4);
    return f;
  }
  void put_f(uint16_t par_id, float f) { std::memcpy(&slot(par_id), &f, 4); }
  static uint32_t bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
  }
};
