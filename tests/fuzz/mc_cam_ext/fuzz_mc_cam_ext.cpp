// Fuzzes the extended cam-in block MC_KV_CamIn on a hand-wired drive channel
// (mc_cam_in_rig.hpp; one drive, no position transfer). The input: 64 bytes of inputs
// (cam numbers, mode, factors whose products may overflow, distances that may be NaN or
// huge, the slave's state code and the automat owner), then one byte per call: Enable,
// Update, Start, Exit, Restart, and the outcome of a list in flight (accepted, rejected,
// aborted), with the read rotation passed and a status word written into the read
// image. After every call: at most one list was handed over, none carries more than
// 130 entries, a refusal of the mode, the cams or the cycle length (29217, 29250) comes
// before any list of the block, ErrorID is one of the block's numbers, and a block back
// in state 0 holds no lock of the slave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "../mc_cam_fuzz.hpp"
#include "orv10/mc/mc_cam_ext.h"

namespace {
using mcfuzz::fail;
using mcfuzz::take;
bool known(uint16_t e) {
  switch (e) {
    case 0: case 29200: case 29217: case 29226: case 29229: case 29232: case 29233: case 29234: case 29238:
    case 29250: case 29256: case 29265: case 29272: case 29228: case 29230: case 29263: case 29489: case 29490:
    case 29207: case 29208:
      return true;
    default:
      return false;
  }
}
const uint16_t codes[4] = {512, 2050, 1024, 2053};
const uint16_t owners[2] = {0, 146};
const uint16_t modes[8] = {0, 2, 4, 6, 7, 11, 5, 3};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  const size_t head = 64;
  if (n < head) return 0;
  mctest::CamInRig r;
  r.data_cam(2, 360, 100, 1);
  r.data_cam(3, 65536, 100, 1);
  const uint8_t* p = in;
  MC_KV_CamIn_typ fb{};
  fb.Master = r.master();
  fb.Slave = r.slave();
  const uint8_t b0 = take<uint8_t>(p);
  fb.CamTableID = mcfuzz::camNumber(b0);
  fb.Mode = modes[take<uint8_t>(p) & 7u];
  const uint8_t e = take<uint8_t>(p), x = take<uint8_t>(p);
  fb.EntryCamTableID = mcfuzz::camNumber(e);
  fb.ExitCamTableID = mcfuzz::camNumber(x);
  fb.MasterFactor = take<int32_t>(p);
  fb.SlaveFactor = take<int32_t>(p);
  fb.EntryMasterFactor = take<int32_t>(p);
  fb.ExitMasterFactor = take<int32_t>(p);
  fb.CamStartPosition = take<float>(p);
  fb.RelEntryDistance = take<float>(p);
  fb.ExitThreshold = take<float>(p);
  fb.EntryMasterDistance = take<float>(p);
  fb.EntrySlaveDistance = take<float>(p);
  fb.ExitMasterDistance = take<float>(p);
  fb.ExitSlaveDistance = take<float>(p);
  fb.MaxMasterVelocity = take<float>(p);
  const uint8_t sb = take<uint8_t>(p);
  r.slave_obj()->plcState = codes[sb & 3u];
  r.slave_obj()->automatFbId = owners[(sb >> 2) & 1u];
  if (sb & 8u) fb.MasterParID = 428;
  for (size_t at = head; at < n && at < head + 400; ++at) {
    const uint8_t c = in[at];
    fb.Enable = c & 1u;
    fb.Update = (c >> 1) & 1u;
    fb.Start = (c >> 2) & 1u;
    fb.Exit = (c >> 3) & 1u;
    fb.Restart = (c >> 4) & 1u;
    mcfuzz::listOutcome(r, c >> 5);
    if (c & 0x80u && fb.StatusWordOffset < 200) {
      const uint16_t w = static_cast<uint16_t>(c * 0x0101u);
      std::memcpy(r.rig.mcmod(0)->cyc.image + static_cast<int16_t>(fb.StatusWordOffset), &w, 2);
    }
    const unsigned lists = mcfuzz::listedCall(r, [&] { MC_KV_CamIn(&fb); });
    if ((fb.ErrorID == 29250 || fb.ErrorID == 29217) && fb.State == 255 && lists) fail();
    if (!known(fb.ErrorID)) fail();
    mcfuzz::idleHoldsNoLock(r, fb.State == 0);
  }
  return 0;
}
