// Three drives wired by hand on top of AxisRig (one channel each, real axis 2k and
// virtual axis 2k + 1 on node k + 1, initialised, with drive-to-drive send data), whose
// action entry records the commands; `run` plays the NC manager, answering each 568
// command (done, or failed) and each list (accepted) in the cycle after it. CanDrives
// puts them on one CAN interface.
#pragma once
#include <cstdio>
#include <cstring>
#include "../core/mc_axis_rig.hpp"
#include "mc_master_send.h"
#include "mc_tables.h"

namespace mctest {

class Drives : public AxisRig {
 public:
  Drives() : AxisRig(6) {
    for (int i = 0; i < 6; ++i) {
      ax(i)->node = static_cast<uint16_t>(i / 2 + 1);
      obj(i)->pParIdTab = i % 2 ? mc_parid_virtual : mc_parid_real;
      obj(i)->initState = 18;
      obj(i)->initDoneFlag = 1;
      axes[static_cast<size_t>(i)].put8(NC_AX_NET_UP, 1);
      std::snprintf(ax(i)->name, sizeof ax(i)->name, "X%d", i);
    }
    for (unsigned ch = 0; ch < 3; ++ch) {
      mod.cyc_data[ch].send_present = 1;
      mod.cyc_data[ch].send_data = send_data[ch];
    }
  }
  // The value the drive of channel `ch` sends on send channel `s`.
  void sends(unsigned ch, unsigned s, int32_t raw, float frac) {
    std::memcpy(send_data[ch] + 8 * s, &raw, 4);
    std::memcpy(send_data[ch] + 8 * s + 4, &frac, 4);
  }
  uint8_t send_data[3][24] = {};
  // The engine called once per cycle until it ends; each 568 command is answered in the
  // cycle after it (done, or failed when `fail_action` names it).
  uint16_t run(MC_MASTER_SEND_REQ& r, uint16_t fb, unsigned fail_action = 0, int cycles = 20) {
    for (int i = 0; i < cycles; ++i) {
      const size_t before = calls.size();
      const uint16_t res = MasterSendInit(&r, fb);
      answer(before, fail_action);
      if (res != MC_MSI_PENDING) return res;
    }
    return MC_MSI_PENDING;
  }
  // The NC manager's answers to the commands from `before` on.
  void answer(size_t before, unsigned fail_action = 0) {
    for (size_t k = before; k < calls.size(); ++k) {
      const ActionCall& c = calls[k];
      MC_OBJ* o = static_cast<MC_OBJ*>(c.ele->mc_obj);
      if (c.subject == 568) (c.action == fail_action ? o->nwcCmd.failed : o->nwcCmd.done) = 1;
      if (c.subject == 567) {
        o->parList.hdr.accepted = 1;
        o->parList.hdr.transferred = 1;
      }
    }
  }
  // A block called once per cycle until `done` or `cycles` calls, the commands answered.
  template <class Block, class Done>
  void cycles(Block call, Done done, int n = 20) {
    for (int i = 0; i < n && !done(); ++i) {
      const size_t before = calls.size();
      call();
      answer(before);
    }
  }
  unsigned count(unsigned subject, unsigned action) const {
    unsigned n = 0;
    for (const ActionCall& c : calls) n += c.subject == subject && c.action == action;
    return n;
  }
  MC_MASTER_SEND_REQ request(int master, int slave, uint16_t par = 0) {
    MC_MASTER_SEND_REQ r{};
    r.master = ax(master);
    r.slave = ax(slave);
    r.masterParID = par;
    r.state = MC_MSI_START;
    r.ExecuteLatch = r.Execute = r.Enable = 1;
    return r;
  }
  bool locksFree(int i) {
    MC_MOD* m = obj(i)->pMcMod;
    return obj(i)->parListLock.lock == 0 && m->posSendLock.lock == 0 && m->posRecvLock.lock == 0 &&
           obj(i)->objLock == 0;
  }
};

// CAN: the channels belong to the interface; the value goes out by a parameter list.
class CanDrives : public Drives {
 public:
  CanDrives() {
    mclist()->canIfCount = 1;
    mclist()->pCanIfs = &can;
    for (int i = 0; i < 6; ++i) ax(i)->if_kind = 0;
  }
  MC_CAN_IF can{};
};

}  // namespace mctest
