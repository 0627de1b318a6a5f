// Fuzzes the cam-automat blocks on a hand-wired drive channel (mc_cam_in_rig.hpp). The
// input: 2052 bytes of a CamAutomatData_typ (its Master word replaced by the channel's
// master or 0), then 8 selector bytes (the block: InitAutData, InitAutState,
// InitAutEvent or ResetAutPar; InitCommon, StateIndex, EventIndex, StatesPerCycle,
// LockMode, Force; the slave's state code and the automat owner), then one byte per
// call: Execute and the outcome of a list in flight (accepted, rejected or aborted).
// After every call: at most one list was handed over, no list carries more than 130
// entries, no list selects a state that the description skips (Skip 1), ErrorID is one
// of the blocks' numbers, and a block back in state 0 holds no lock of the slave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "mc_cam_in_rig.hpp"
#include "orv10/mc/mc_camaut.h"

namespace {
void fail() { __builtin_trap(); }
bool known(uint16_t e) {
  switch (e) {
    case 0: case 29200: case 29205: case 29206: case 29207: case 29208: case 29217: case 29226: case 29227:
    case 29228: case 29229: case 29230: case 29238: case 29255: case 29257: case 29262: case 29263: case 29265:
    case 29266: case 29268: case 29315: case 29489: case 29490:
      return true;
    default:
      return false;
  }
}
const uint16_t codes[4] = {512, 2051, 2050, 2053};
const uint16_t owners[4] = {0, 3, 76, 9};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  const size_t head = sizeof(CamAutomatData_typ) + 8;
  if (n < head) return 0;
  mctest::CamInRig r;
  CamAutomatData_typ d;
  std::memcpy(&d, in, sizeof d);
  d.Common.Master = (d.Common.Master & 1u) ? 0u : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.master()));
  const uint8_t* s = in + sizeof d;
  r.slave_obj()->plcState = codes[s[7] & 3u];
  r.slave_obj()->automatFbId = owners[(s[7] >> 2) & 3u];
  const unsigned block = s[0] & 3u;
  MC_KV_InitAutData_typ a{};
  a.Axis = r.slave();
  a.InitCommon = (s[0] & 4u) ? 253 : ((s[0] & 8u) ? s[1] : 0);
  a.StateIndex = s[2] < 200 ? s[2] % 15u : (s[2] < 240 ? 255 : s[2]);
  a.EventIndex = s[3] < 160 ? static_cast<uint8_t>(253 + s[3] % 3u) : (s[3] < 230 ? s[3] % 5u : s[3]);
  a.StatesPerCycle = s[4] % 16u;
  a.LockMode = s[5] % 4u;
  a.Force = s[6] & 1u;
  a.DataAddress = (s[6] & 2u) ? 0u : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&d));
  MC_KV_InitAutState_typ st{};
  st.Master = r.master();
  st.Slave = r.slave();
  std::memcpy(&st.StateIndex, s + 1, 1);
  st.CamIndex = d.State[1].CamIndex;
  st.CompLimits = s[3] % 3u;
  st.MasterCompDistance = d.State[1].MasterCompDistance;
  st.SlaveCompDistance = d.State[1].SlaveCompDistance;
  st.MaxSlaveCompDistance = d.State[1].MaxSlaveCompDistance;
  st.MinSlaveCompVelocity = d.State[1].MinSlaveCompVelocity;
  MC_KV_InitAutEvent_typ ev{};
  ev.Axis = r.slave();
  ev.StateIndex = s[1];
  ev.EventIndex = s[2];
  ev.Type = s[3];
  MC_KV_ResetAutPar_typ rs{};
  rs.Axis = r.slave();
  rs.ParSelect = static_cast<uint16_t>(s[4] | s[5] << 8);
  for (size_t at = head; at < n && at < head + 400; ++at) {
    const uint8_t c = in[at];
    switch ((c >> 1) & 3u) {
      case 1: r.accept(); break;
      case 2: r.reject(); break;
      case 3: r.slave_obj()->parList.hdr.aborted = 1; break;
      default: break;
    }
    const size_t before = r.rig.calls.size();
    uint16_t error = 0;
    uint8_t state = 0;
    switch (block) {
      case 0: a.Execute = c & 1u; MC_KV_InitAutData(&a); error = a.ErrorID; state = a.State; break;
      case 1: st.Execute = c & 1u; MC_KV_InitAutState(&st); error = st.ErrorID; state = st.State; break;
      case 2: ev.Execute = c & 1u; MC_KV_InitAutEvent(&ev); error = ev.ErrorID; state = ev.State; break;
      default: rs.Execute = c & 1u; MC_KV_ResetAutPar(&rs); error = rs.ErrorID; state = rs.State; break;
    }
    unsigned lists = 0;
    for (size_t i = before; i < r.rig.calls.size(); ++i)
      if (r.rig.calls[i].subject == 567) ++lists;
    if (lists > 1) fail();
    const MC_PAR_LIST& l = r.rig.list();
    const unsigned entries = l.hdr.length / 20u;
    if (entries > 130u) fail();
    if (lists && block == 0)
      for (unsigned i = 0; i < entries; ++i)
        if (l.entry[i].ParID == 507 && l.entry[i].Value[0] < 15 && d.State[l.entry[i].Value[0]].Skip == 1) fail();
    if (!known(error)) fail();
    if (state == 0 && (r.slave_obj()->objLock != 0 || r.slave_obj()->parListLock.lock != 0)) fail();
  }
  return 0;
}
