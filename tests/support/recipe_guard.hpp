// The registered variable of the recipe load fuzz targets, with guard words around it
// and an unregistered variable beside it: "Recipe.par" (REAL, ARRAY[0..2] OF DINT,
// STRING[7], BOOL) inside "Recipe", and "Other" (DINT). `arm` sets the guards before a
// load, `intact` tells afterwards that nothing outside "Recipe.par" was written and
// that its STRING still ends inside its bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include "zr/sim/pv.h"

namespace zrtest {

struct RecipeGuard {
  struct Par {
    float speed;
    int32_t pos[3];
    char name[8];
    uint8_t on;
  };
  static constexpr uint32_t kGuard = 0xA5A5A5A5u;
  uint32_t before[4];
  Par par;
  uint32_t after[4];

  void declare(int32_t* other) {
    zr_pv_type* p = zr_pv_struct("Par", sizeof(Par));
    ZR_PV_MEMBER(p, Par, speed, zr_pv_basic(ZR_IEC_REAL));
    ZR_PV_MEMBER(p, Par, pos, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, 2));
    ZR_PV_MEMBER(p, Par, name, zr_pv_string(7));
    ZR_PV_MEMBER(p, Par, on, zr_pv_basic(ZR_IEC_BOOL));
    zr_pv_type* guarded = zr_pv_struct("Guarded", sizeof(RecipeGuard));
    ZR_PV_MEMBER(guarded, RecipeGuard, par, p);  // the guard words are no members
    zr_pv_declare("Recipe", this, guarded);
    zr_pv_declare("Other", other, zr_pv_basic(ZR_IEC_DINT));
  }
  void arm(int32_t* other) {
    for (uint32_t& w : before) w = kGuard;
    for (uint32_t& w : after) w = kGuard;
    *other = 41;
  }
  bool intact(const int32_t* other) const {
    for (uint32_t w : before)
      if (w != kGuard) return false;
    for (uint32_t w : after)
      if (w != kGuard) return false;
    return *other == 41 && std::memchr(par.name, 0, sizeof par.name) != nullptr;
  }
};

}  // namespace zrtest
