// Fuzzes the cross cutter MC_KV_CrossCutterControl on a hand-wired drive channel
// (mc_cam_in_rig.hpp; one drive, the master a ParID of it, no position transfer). The
// input: 56 bytes of inputs (zone and cut lengths, radius, shift, positions and offsets
// as raw floats: tiny, huge or NaN; knife count, adjustment, start mode, cam, the
// knife's period and the slave's state code), then one byte per call: Enable, Update,
// CutOn, and the outcome of a list in flight (accepted, rejected, aborted), with the
// read rotation passed and a status word written into the read image. After every call:
// at most one list was handed over, none carries more than 130 entries, an input refusal
// (29217) of the first start comes before any list of the block, ErrorID is one of the
// block's numbers, and a block back in state 0 holds no lock of the slave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "../mc_cam_fuzz.hpp"
#include "orv10/mc/mc_cam_cutter.h"

namespace {
using mcfuzz::fail;
using mcfuzz::take;
bool known(uint16_t e) {
  switch (e) {
    case 0: case 29200: case 29207: case 29208: case 29217: case 29226: case 29228: case 29229: case 29230:
    case 29232: case 29233: case 29234: case 29239: case 29240: case 29241: case 29242: case 29244: case 29262:
    case 29263: case 29265: case 29278: case 29489: case 29490:
      return true;
    default:
      return false;
  }
}
const uint16_t codes[4] = {512, 2050, 1024, 1280};
const uint16_t start_modes[8] = {0, 256, 273, 32768, 33024, 33041, 1, 32769};
const int32_t periods[4] = {360, 360000, 1, 0};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  const size_t head = 56;
  if (n < head) return 0;
  mctest::CamInRig r;
  const uint8_t* p = in;
  MC_KV_CrossCutterControl_typ fb{};
  fb.Slave = r.slave();
  fb.MasterParID = 428;
  fb.SyncMasterLength = take<float>(p);
  fb.SyncSlaveLength = take<float>(p);
  fb.CutLength = take<float>(p);
  fb.MasterShift = take<float>(p);
  fb.KnifeRadius = take<float>(p);
  fb.CutPosition = take<float>(p);
  fb.StartPosition = take<float>(p);
  fb.StartInterval = take<float>(p);
  fb.FirstCutOffset = take<float>(p);
  fb.MasterMaxVelocity = take<float>(p);
  fb.SyncAdjust = take<int16_t>(p);
  fb.KnifeCount = take<uint8_t>(p);
  const uint8_t sm = take<uint8_t>(p);
  fb.StartMode = (sm & 0x80u) ? static_cast<uint16_t>(sm * 257u) : start_modes[sm & 7u];
  const uint8_t cam = take<uint8_t>(p);
  fb.CamTableID = (cam & 0x80u) ? cam : static_cast<uint8_t>(cam % 16u);
  const uint8_t sb = take<uint8_t>(p);
  r.slave_obj()->plcState = codes[sb & 3u];
  r.slave_obj()->period = periods[(sb >> 2) & 3u];
  if (sb & 0x10u) r.slave_obj()->automatFbId = 114;
  bool listed = false;
  for (size_t at = head; at < n && at < head + 400; ++at) {
    const uint8_t c = in[at];
    fb.Enable = c & 1u;
    fb.Update = (c >> 1) & 1u;
    fb.CutOn = (c >> 2) & 1u;
    mcfuzz::listOutcome(r, c >> 3);
    if (c & 0x80u && fb.StatusValid && fb.StatusDataOffset < 200) {
      const uint16_t w = static_cast<uint16_t>(((c >> 5) & 3u) << 6 | (c & 0x20u ? 0x0201u : 0x0100u));
      std::memcpy(r.rig.mcmod(0)->cyc.image + static_cast<int16_t>(fb.StatusDataOffset), &w, 2);
    }
    const unsigned lists = mcfuzz::listedCall(r, [&] { MC_KV_CrossCutterControl(&fb); });
    if (fb.ErrorID == 29217 && fb.State == 255 && !listed && lists) fail();
    listed = listed || lists;
    if (!known(fb.ErrorID)) fail();
    mcfuzz::idleHoldsNoLock(r, fb.State == 0);
  }
  return 0;
}
