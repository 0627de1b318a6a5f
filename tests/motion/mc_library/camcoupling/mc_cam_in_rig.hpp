// MC_CamIn on a drive channel wired by hand (mc_channel_rig.hpp): the slave is the real
// axis, the master the channel's virtual axis (one drive: no position transfer), both
// with 1000 drive units per unit and the master with a period of 360000. The test plays
// the NC manager: it accepts or rejects the list in flight (copying accepted values of
// a shadowed list into their shadows, as the NC manager does), ends the start move, and
// writes the automat's cyclic values into the channel's read image.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "../core/mc_channel_rig.hpp"
#include "mc_axis_state.h"
#include "mc_tables.h"
#include "orv10/mc/mc_camcoupling.h"

namespace mctest {

struct SentEntry {
  uint16_t par;
  uint32_t value;
  uint8_t length;
  bool shadowed;
  bool operator==(const SentEntry& o) const {
    return par == o.par && value == o.value && length == o.length && shadowed == o.shadowed;
  }
};

class CamInRig {
 public:
  CamInRig() {
    mc_aut_default_fill(&def);
    for (int i = 0; i < 2; ++i) {
      MC_OBJ* o = rig.obj(i);
      o->factor = 1000;
      o->invFactor = 0.001f;
      o->halfInvFactor = 0.0005f;
      o->plcState = mcAXIS_STANDSTILL;
      o->pAutDefault = &def;
      o->speedLimitPos = o->speedLimitNeg = 1.0e9f;
      o->automat = def;
      rig.axes[static_cast<size_t>(i)].put8(NC_AX_CONTROLLER_ON, 1);
      rig.axes[static_cast<size_t>(i)].put8(NC_AX_HOMING_OK, 1);
      for (unsigned k = 0; k < 6; ++k) {
        rig.axes[static_cast<size_t>(i)].putf(NC_AX_LIMITS + 4 * k, 1000.0f * static_cast<float>(k + 1));
        rig.axes[static_cast<size_t>(i)].putf(NC_AX_BASIS_MOVES + 4 * k, 100.0f * static_cast<float>(k + 1));
      }
    }
    rig.obj(1)->period = 360000;
    slave_obj()->period = 0;
    data_cam(2, 360000, 100000, 1);
    data_cam(3, 360000, 50000, 0);
    fb.Master = master();
    fb.Slave = slave();
    fb.MasterScaling = fb.SlaveScaling = 1.0f;
    fb.CamTableID = 2;
  }
  ORV10AXIS_typ* slave() { return rig.ax(static_cast<int>(si)); }
  ORV10AXIS_typ* master() { return rig.ax(1 - static_cast<int>(si)); }
  MC_OBJ* slave_obj() { return rig.obj(static_cast<int>(si)); }
  MC_OBJ* master_obj() { return rig.obj(1 - static_cast<int>(si)); }
  // The channel's virtual axis as the slave, its real axis (without a period) the master.
  void virtual_slave() {
    si = 1;
    slave_obj()->period = 0;
    master_obj()->period = 0;
    fb.Master = master();
    fb.Slave = slave();
  }
  void data_cam(unsigned id, uint32_t mp, int32_t sp, uint8_t periodic) {
    uint8_t* e = reinterpret_cast<uint8_t*>(&rig.mcmod(0)->camTable[id - 1]);
    std::memset(e, 0, 20);
    e[0] = 1;
    e[11] = periodic;
    std::memcpy(e + 12, &mp, 4);
    std::memcpy(e + 16, &sp, 4);
  }
  void call() { MC_CamIn(&fb); }

  // The list last handed over, entry by entry.
  std::vector<SentEntry> sent() {
    std::vector<SentEntry> v;
    const MC_PAR_LIST& l = rig.list(static_cast<int>(si));
    for (unsigned i = 0; i < l.hdr.length / 20u; ++i) {
      uint32_t x = 0;
      std::memcpy(&x, l.entry[i].Value, l.entry[i].ValueLength <= 4 ? l.entry[i].ValueLength : 4);
      v.push_back({l.entry[i].ParID, x, l.entry[i].ValueLength, l.entry[i].pShadow != nullptr});
    }
    return v;
  }
  bool list_in_flight() { return rig.list(static_cast<int>(si)).hdr.transferred == 0 && !rig.list(static_cast<int>(si)).hdr.accepted; }
  void accept() {
    MC_PAR_LIST& l = slave_obj()->parList;
    if (l.hdr.entryFormat == MC_ENTRY_SHADOWED)
      for (unsigned i = 0; i < l.hdr.length / 20u; ++i)
        if (l.entry[i].pShadow) std::memcpy(l.entry[i].pShadow, l.entry[i].Value, l.entry[i].ValueLength);
    l.hdr.transferred = l.hdr.length / 20u ? l.hdr.length / 20u : 1u;
    l.hdr.accepted = 1;
  }
  void reject() {
    slave_obj()->parList.hdr.rejected = 1;
    slave_obj()->parList.hdr.transferred = 1;
  }
  // The cyclic reads' rotation has passed (a network drive confirms the read areas).
  void rotation() {
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    c.counterReceived = c.rotationTarget;
  }
  void drive_command(int16_t kind) { rig.axes[si].put16(NC_AX_DRIVE_CMD, static_cast<uint16_t>(kind)); }
  void move_finished(uint8_t v) { rig.axes[si].put8(NC_AX_MOVE_FINISHED, v); }
  // The automat's cyclic values: actual state (517), cam data index (633), cam offset (619).
  void automat(uint8_t state, uint16_t cam, int32_t offset) {
    uint8_t* img = rig.mcmod(0)->cyc.image;
    img[static_cast<int16_t>(fb.StateIndexOffset)] = state;
    std::memcpy(img + static_cast<int16_t>(fb.CamIndexOffset), &cam, 2);
    std::memcpy(img + static_cast<int16_t>(fb.CamOffsetOffset), &offset, 4);
  }
  // Runs the command from the rising edge to the automat configuration handed over,
  // playing the NC manager's part at each step; the automat list stays in flight.
  void couple() {
    fb.Execute = 1;
    for (int i = 0; i < 16 && fb.State != 100 && !fb.Error; ++i) {
      if (fb.State == 30) {
        drive_command(0);
        move_finished(1);
      }
      call();
      if (fb.State == 7 || fb.State == 20) {
        accept();
        move_finished(0);
      }
      if (fb.State == 8) rotation();
    }
  }

  ChannelRig rig;
  size_t si = 0;  // the slave's axis of the channel
  AutParImage def{};
  MC_CamIn_typ fb{};
};

}  // namespace mctest
