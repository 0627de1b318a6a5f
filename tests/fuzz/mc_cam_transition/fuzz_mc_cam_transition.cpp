// Fuzzes the cam transition block MC_KV_CamTransition on a hand-wired drive channel
// (mc_cam_in_rig.hpp; one drive, no position transfer). The input: 64 bytes of inputs
// (cam number, options, factor mode, factors and intervals whose products and distances
// may overflow, distances and times that may be NaN or huge, the slave's state code, the
// automat owner and a master ParID), then one byte per call: Enable, Update, Start, Exit,
// the outcome of a list in flight (accepted, rejected, aborted), and the automat's state
// and segment kind written into the read image, with the read rotation passed. After
// every call: at most one list was handed over, none carries more than 130 entries, a
// refusal of the options, the cam or a distance (29217, 29250) ends in the error state
// without a list of the block, ErrorID is one of the block's numbers, and a block back
// in state 0 holds no lock of the slave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "../mc_cam_fuzz.hpp"
#include "orv10/mc/mc_cam_transition.h"

namespace {
using mcfuzz::fail;
using mcfuzz::take;
bool known(uint16_t e) {
  switch (e) {
    case 0: case 29200: case 29207: case 29217: case 29226: case 29229: case 29230: case 29232: case 29233:
    case 29234: case 29250: case 29255: case 29265: case 29228: case 29263: case 29489: case 29490: case 29208:
      return true;
    default:
      return false;
  }
}
const uint16_t codes[4] = {512, 2050, 1024, 1280};
const uint16_t owners[2] = {0, 94};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  const size_t head = 64;
  if (n < head) return 0;
  mctest::CamInRig r;
  r.data_cam(2, 360, 100, 1);
  r.data_cam(3, 65536, 100, 1);
  const uint8_t* p = in;
  MC_KV_CamTransition_typ fb{};
  fb.Master = r.master();
  fb.Slave = r.slave();
  const uint8_t b0 = take<uint8_t>(p);
  fb.CamTableID = mcfuzz::camNumber(b0);
  const uint8_t o = take<uint8_t>(p);
  fb.Options = static_cast<uint16_t>(o & 0x0Fu);
  fb.FactorMode = static_cast<uint16_t>((o >> 4) & 3u);
  fb.MasterFactor = take<float>(p);
  fb.SlaveFactor = take<float>(p);
  fb.MasterInterval = take<float>(p);
  fb.SlaveInterval = take<float>(p);
  fb.EntryMasterDistance = take<float>(p);
  fb.EntrySlaveDistance = take<float>(p);
  fb.EntryDistanceInCam = take<float>(p);
  fb.ExitMasterDistance = take<float>(p);
  fb.ExitSlaveDistance = take<float>(p);
  fb.ExitThreshold = take<float>(p);
  fb.MasterStartPosition = take<float>(p);
  fb.FactorTime = take<float>(p);
  fb.MasterMaxVelocity = take<float>(p);
  fb.FollowUpSelect = take<float>(p);
  const uint8_t sb = take<uint8_t>(p);
  r.slave_obj()->plcState = codes[sb & 3u];
  r.slave_obj()->automatFbId = owners[(sb >> 2) & 1u];
  if (sb & 8u) fb.MasterParID = 428;
  if (sb & 16u) fb.StartParID = 4096;
  if (sb & 32u) fb.ExitParID = 4104;
  const float speed = take<float>(p);  // the master's speed from its axis structure
  r.rig.axes[1].putf(NC_AX_SPEED, speed);
  for (size_t at = head; at < n && at < head + 400; ++at) {
    const uint8_t c = in[at];
    fb.Enable = c & 1u;
    fb.Update = (c >> 1) & 1u;
    fb.Start = (c >> 2) & 1u;
    fb.Exit = (c >> 3) & 1u;
    mcfuzz::listOutcome(r, c >> 4);
    if (c & 0x40u && fb.StateOffset < 200 && fb.KindOffset < 200) {
      uint8_t* img = r.rig.mcmod(0)->cyc.image;
      img[static_cast<int16_t>(fb.StateOffset)] = static_cast<uint8_t>(c % 7u);
      img[static_cast<int16_t>(fb.KindOffset)] = static_cast<uint8_t>((c >> 7) & 1u);
    }
    const unsigned lists = mcfuzz::listedCall(r, [&] { MC_KV_CamTransition(&fb); });
    if ((fb.ErrorID == 29250 || fb.ErrorID == 29217) && fb.State == 255 && lists) fail();
    if (!known(fb.ErrorID)) fail();
    mcfuzz::idleHoldsNoLock(r, fb.State == 0);
  }
  return 0;
}
