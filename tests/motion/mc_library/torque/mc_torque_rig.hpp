// The torque blocks on a drive channel wired by hand (mc_channel_rig.hpp): its real axis
// as a network drive with a torque function (hardware-type byte 1, factor 1, load scaling
// 1/1, the limit group below), switched on, homed and standing still; the test plays the
// NC manager (each list handed over is recorded and accepted, or rejected, and the values
// of an accepted list's shadowed entries go into their shadows) and the drive (the
// cyclic areas rotate once per cycle; a ParID read cyclically shows the value the test
// gives it).
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include "../core/mc_channel_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_globals.h"

namespace mctest {

struct ListEntry {
  uint16_t par;
  uint32_t value;
  uint8_t length;
  float f() const {
    float v;
    std::memcpy(&v, &value, 4);
    return v;
  }
};
struct HandedList {
  std::vector<ListEntry> e;
  uint16_t listMode, entryFormat, action, fb;
};

// Limit group in drive units: speed +, speed -, acceleration +, deceleration +,
// acceleration -, deceleration -.
constexpr float kLimits[6] = {50.0f, 40.0f, 1000.0f, 1100.0f, 1200.0f, 1300.0f};

class TorqueRig : public ChannelRig {
 public:
  TorqueRig() {
    MC_OBJ* o = obj(0);
    o->factor = 1;
    o->invFactor = o->halfInvFactor = 1.0f;
    o->plcState = mcAXIS_STANDSTILL;
    auto& a = axes[0];
    a.put8(NC_AX_HW_TYPE, 1);
    a.put8(NC_AX_CONTROLLER_ON, 1);
    a.put8(NC_AX_HOMING_OK, 1);
    setScaling(1, 1, 0);
    for (unsigned k = 0; k < 6; ++k) putf(NC_AX_LIMITS + 4 * k, kLimits[k]);
  }
  void setScaling(uint32_t units, uint32_t motor, uint8_t count_direction) {
    auto& a = axes[0];
    a.put8(NC_AX_COUNT_DIRECTION, count_direction);
    std::memcpy(reinterpret_cast<uint8_t*>(ax(0)) + NC_AX_UNITS_PER_REV, &units, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(ax(0)) + NC_AX_MOTOR_REVS, &motor, 4);
  }
  void putf(unsigned ofs, float v) { std::memcpy(reinterpret_cast<uint8_t*>(ax(0)) + ofs, &v, 4); }
  // One cycle of the NC manager and the drive after a block call: a read list (567/265 or
  // 567/2313, 8-byte entries) answered with the drive's values (230: 111, 253: 2.5,
  // 255: 0.01, 102: 0.0004, the torque constant 55: `torque_constant`), a
  // stop taken and ended (its configuration lock freed, as the NC manager frees it once
  // the stop was sent), a write list recorded and accepted or rejected.
  void serve() {
    MC_PAR_LIST_HDR& h = obj(0)->parList.hdr;
    if (calls.size() != served) {
      const auto& call = calls.back();
      if (call.subject == 567 && (call.action == 265 || call.action == 2313)) {
        auto* e = reinterpret_cast<MC_READ_ENTRY*>(h.pEntries);
        for (unsigned i = 0; i < h.length / 8; ++i) {
          if (e[i].ParID == 230) *static_cast<uint16_t*>(e[i].pDest) = 111;
          if (e[i].ParID == 253) *static_cast<float*>(e[i].pDest) = 2.5f;
          if (e[i].ParID == 255) *static_cast<float*>(e[i].pDest) = 0.01f;
          if (e[i].ParID == 102) *static_cast<float*>(e[i].pDest) = 0.0004f;
          if (e[i].ParID == 55) *static_cast<float*>(e[i].pDest) = torque_constant;
        }
        ++reads;
        served = calls.size();
        h.accepted = 1;
        h.transferred = 4;
      } else if (call.subject == 3 && call.action == 261) {
        ++stops;
        served = calls.size();
        reinterpret_cast<uint8_t*>(ax(0)->element->axis_state)[NC_AXST_STOP_LOCK] = 0;
      }
    }
    if (calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted &&
        !calls.empty() && calls.back().subject == 567) {
      HandedList l{{}, h.listMode, h.entryFormat, calls.back().action, calls.back().fb};
      for (unsigned i = 0; i < entries(); ++i) {
        const MC_PAR_ENTRY& e = list().entry[i];
        uint32_t x = 0;
        std::memcpy(&x, e.Value, std::min<unsigned>(e.ValueLength, 4));
        l.e.push_back({e.ParID, x, e.ValueLength});
      }
      lists.push_back(l);
      if (reject_next) {
        reject_next = false;
        reject();
      } else {
        for (unsigned i = 0; i < entries(); ++i) {
          const MC_PAR_ENTRY& e = list().entry[i];
          if (e.pShadow) std::memcpy(e.pShadow, e.Value, e.ValueLength);
        }
        accept();
      }
    }
    served = calls.size();
    MC_CYC_SECTION& c = mcmod(0)->cyc;
    for (auto& [pos, value] : image) std::memcpy(c.image + pos, &value, 2);
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  // The value the drive sends for the ParID read at image position `pos`, from the next
  // cycle on.
  void drive(uint16_t pos, uint16_t value) { image[pos] = value; }
  const HandedList* last() const { return lists.empty() ? nullptr : &lists.back(); }

  std::vector<HandedList> lists;
  std::map<uint16_t, uint16_t> image;
  size_t served = 0;
  bool reject_next = false;
  float torque_constant = 1.4142135f;
  int reads = 0, stops = 0;
};

}  // namespace mctest
