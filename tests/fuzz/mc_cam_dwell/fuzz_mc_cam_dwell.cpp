// Fuzzes the dwell couplings MC_KV_CamDwell and MC_KV_AutoCamDwell on a hand-wired drive
// channel (mc_cam_in_rig.hpp; one drive, no position transfer). The input: 64 bytes of
// inputs (the block, the cam number, factors and distances that may be tiny, huge or
// NaN, a master ParID, the slave's state code and the automat owner), then one byte per
// call: Enable, Update, Start, Stop, and the outcome of a list in flight (accepted,
// rejected, aborted), with the read rotation passed. After every call: at most one list
// was handed over, none carries more than 130 entries, a refusal of the inputs (29217,
// 29250) in the start step comes before any list of the block, ErrorID is one of the
// blocks' numbers, and a block back in state 0 holds no lock of the slave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "../mc_cam_fuzz.hpp"
#include "orv10/mc/mc_cam_dwell.h"

namespace {
using mcfuzz::fail;
using mcfuzz::take;
bool known(uint16_t e) {
  switch (e) {
    case 0: case 29200: case 29205: case 29206: case 29207: case 29208: case 29217: case 29226: case 29228:
    case 29229: case 29230: case 29232: case 29233: case 29234: case 29250: case 29255: case 29262: case 29263:
    case 29265: case 29266: case 29315: case 29489: case 29490:
      return true;
    default:
      return false;
  }
}
const uint16_t codes[4] = {512, 2050, 1024, 1280};
const uint16_t owners[3] = {0, 64, 65};
// a distance: a plain value, or a tiny, huge or NaN one
float distance(const uint8_t*& p) {
  const uint8_t kind = take<uint8_t>(p);
  const float v = take<float>(p);
  switch (kind & 7u) {
    case 0: return 1.0e-30f;
    case 1: return 3.0e38f;
    case 2: return -3.0e38f;
    case 3: return __builtin_nanf("");
    case 4: return static_cast<float>(static_cast<int8_t>(kind)) * 0.5f;
    default: return v;
  }
}

template <class Fb>
void run(mctest::CamInRig& r, Fb& fb, const uint8_t* in, size_t n, size_t head, void (*call)(Fb*)) {
  for (size_t at = head; at < n && at < head + 400; ++at) {
    const uint8_t c = in[at];
    fb.Enable = c & 1u;
    fb.Update = (c >> 1) & 1u;
    fb.Start = (c >> 2) & 1u;
    fb.Stop = (c >> 3) & 1u;
    mcfuzz::listOutcome(r, c >> 5);
    const uint8_t step = fb.Step;
    const unsigned lists = mcfuzz::listedCall(r, [&] { call(&fb); });
    if (step == 0 && (fb.ErrorID == 29250 || fb.ErrorID == 29217) && fb.Step == 255 && lists) fail();
    if (!known(fb.ErrorID)) fail();
    mcfuzz::idleHoldsNoLock(r, fb.Step == 0);
  }
}
void camDwell(MC_KV_CamDwell_typ* p) { MC_KV_CamDwell(p); }
void autoDwell(MC_KV_AutoCamDwell_typ* p) { MC_KV_AutoCamDwell(p); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  const size_t head = 64;
  if (n < head) return 0;
  mctest::CamInRig r;
  r.data_cam(2, 360, 100, 1);
  const uint8_t* p = in;
  const uint8_t b0 = take<uint8_t>(p);
  const uint8_t sb = take<uint8_t>(p);
  r.slave_obj()->plcState = codes[sb & 3u];
  r.slave_obj()->automatFbId = owners[((sb >> 2) & 3u) % 3u];
  const bool par = sb & 16u;
  float d[9];
  for (float& x : d) x = distance(p);  // 45 bytes
  if (b0 & 1u) {
    MC_KV_CamDwell_typ fb{};
    fb.Master = par && (sb & 32u) ? nullptr : r.master();
    fb.Slave = r.slave();
    fb.CamTableID = (b0 & 0x80u) ? take<uint8_t>(p) : static_cast<uint8_t>((b0 >> 1) % 4u);
    fb.EntryMasterDistance = d[0];
    fb.EntrySlaveDistance = d[1];
    fb.RelEntryDistance = d[2];
    fb.ExitMasterDistance = d[3];
    fb.ExitSlaveDistance = d[4];
    fb.StopPosition = d[5];
    fb.CamStartPosition = d[6];
    fb.DwellDistance = d[7];
    fb.MasterFactor = fb.SlaveFactor = d[8];
    fb.MaxMasterVelocity = 100.0f;
    if (par) fb.MasterParID = 428;
    run(r, fb, in, n, head, camDwell);
  } else {
    MC_KV_AutoCamDwell_typ fb{};
    fb.Master = par && (sb & 32u) ? nullptr : r.master();
    fb.Slave = r.slave();
    fb.EntryMasterDistance = d[0];
    fb.EntrySlaveDistance = d[1];
    fb.ExitMasterDistance = d[2];
    fb.ExitSlaveDistance = d[3];
    fb.CamStartPosition = d[4];
    fb.DwellDistance = d[5];
    fb.MoveMasterDistance = d[6];
    fb.MoveSlaveDistance = d[7];
    fb.MaxMasterVelocity = d[8];
    if (par) fb.MasterParID = 428;
    run(r, fb, in, n, head, autoDwell);
  }
  return 0;
}
