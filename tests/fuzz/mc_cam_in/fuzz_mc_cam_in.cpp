// Fuzzes MC_CamIn over call sequences on a hand-wired drive channel (mc_cam_in_rig.hpp).
// The input is a run of 24-byte call records: a flag byte (Execute; the outcome of a list
// in flight: none, accepted, rejected or aborted; the slave's drive command and
// movement-finished flag; the read areas' rotation), the four REAL inputs as raw bits
// (NaN, infinities and extremes included), StartMode, CamTableID, MasterParID's low
// byte, the master's position, and the automat's state, cam index and cam offset.
// After every call: at most one list was handed over, no list carries more than 130
// entries, ErrorID is one of the block's numbers, and a block back in state 0 holds no
// lock of the slave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "mc_cam_in_rig.hpp"

namespace {
void fail() { __builtin_trap(); }
bool known(uint16_t e) {
  switch (e) {
    case 0: case 29200: case 29205: case 29206: case 29207: case 29208: case 29217: case 29226:
    case 29227: case 29228: case 29229: case 29230: case 29250: case 29262: case 29263: case 29265:
    case 29266: case 29315: case 29489: case 29490: case 29240: case 29241: case 29242: case 29244:
      return true;
    default:
      return false;
  }
}
float f32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  mctest::CamInRig r;
  for (size_t at = 0; at + 24 <= n && at < 24 * 64; at += 24) {
    const uint8_t* c = in + at;
    const uint8_t flags = c[0];
    r.fb.Execute = flags & 1u;
    r.fb.MasterOffset = f32(c + 1);
    r.fb.SlaveOffset = f32(c + 5);
    r.fb.MasterScaling = f32(c + 9);
    r.fb.SlaveScaling = f32(c + 13);
    r.fb.StartMode = c[17] % 9u;
    r.fb.CamTableID = c[18];
    r.fb.MasterParID = c[19] < 200 ? 0 : static_cast<uint16_t>(c[19]);
    r.master()->position = static_cast<int32_t>(static_cast<uint32_t>(c[20]) << 24 | c[21] << 8);
    switch ((flags >> 1) & 3u) {
      case 1: r.accept(); break;
      case 2: r.reject(); break;
      case 3: r.slave_obj()->parList.hdr.aborted = 1; break;
      default: break;
    }
    r.drive_command((flags & 8u) ? 1 : 0);
    r.move_finished((flags & 16u) ? 1 : 0);
    if (flags & 32u) r.rotation();
    if (r.fb.State >= 110) r.automat(c[22] % 5u == 4 ? 255 : c[22] % 5u, c[23] % 4u, c[23] * 1000);
    const size_t before = r.rig.calls.size();
    r.call();
    unsigned lists = 0;
    for (size_t i = before; i < r.rig.calls.size(); ++i)
      if (r.rig.calls[i].subject == 567) ++lists;
    if (lists > 1) fail();
    if (r.rig.list().hdr.length / 20u > 130u) fail();
    if (!known(r.fb.ErrorID)) fail();
    if (r.fb.State == 0 && (r.slave_obj()->objLock != 0 || r.slave_obj()->parListLock.lock != 0 || r.rig.mcmod(0)->vlxLock != 0))
      fail();
  }
  return 0;
}
