// Fuzzes the cam switches' record set-up with cam data from the application. The input's
// first byte picks the block (even: MC_DigitalCamSwitch, odd: MC_KV_DigitalCamSwitch) and
// the first record's cam count, the next five bytes the cam counts of the extended
// block's records (0 to 64) and its Period, TrackStart and RecordNumber; then come the
// cam positions as raw REAL bits (NaN, infinities, unsorted and extreme values included),
// read cyclically over the rest of the input, which also gives per call a flag byte
// (Enable, the list's outcome: accepted, rejected or none, UpdateSwitches or
// UpdateRecord, SelectRecord, UpdateTrackOptions, the active record). After every call:
// no list handed over holds more than 134 entries, and ErrorID is one of the blocks'
// numbers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include "core/mc_channel_rig.hpp"
#include "orv10/mc/mc_probe.h"
#include "orv10/mc/mc_probe_kv.h"

namespace {
void fail() { __builtin_trap(); }
bool known(uint16_t e) {
  switch (e) {
    case 0: case 29200: case 29208: case 29217: case 29227: case 29228: case 29229: case 29230: case 29233:
    case 29234: case 29240: case 29241: case 29242: case 29244: case 29256: case 29262: case 29263: case 29265:
    case 29266: case 29315: case 29489: case 29490:
      return true;
    default:
      return false;
  }
}
struct Bytes {
  const uint8_t* p;
  size_t n, at;
  uint8_t u8() { return n ? p[at++ % n] : 0; }
  float f32() {
    uint8_t b[4] = {u8(), u8(), u8(), u8()};
    float f;
    std::memcpy(&f, b, 4);
    return f;
  }
};
// The NC manager's outcome of the list in flight, and the list's size checked.
void outcome(mctest::ChannelRig& r, size_t& served, uint8_t flags) {
  MC_PAR_LIST_HDR& h = r.obj(0)->parList.hdr;
  if (r.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) {
    if (h.length / 20u > 134u) fail();
    if ((flags & 6u) == 2u) r.accept();
    else if ((flags & 6u) == 4u) r.reject();
    else return;
  }
  served = r.calls.size();
  MC_CYC_SECTION& c = r.mcmod(0)->cyc;
  c.counterReceived = c.counterSent = static_cast<uint8_t>(c.counterSent + 4);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  if (n < 8) return 0;
  mctest::ChannelRig rig;
  for (int i = 0; i < 2; ++i) {
    rig.obj(i)->factor = 100;
    rig.obj(i)->invFactor = 0.01f;
    rig.obj(i)->halfInvFactor = 0.005f;
  }
  if (in[1] & 0x80u) rig.obj(1)->period = 36000;
  Bytes b{in + 8, n - 8, 0};
  size_t served = 0;
  if ((in[0] & 1u) == 0) {
    MC_DigitalCamSwitch_typ f{};
    f.Axis = rig.ax(1);
    f.OutputAxis = rig.ax(0);
    f.OutputModule = 2;
    f.OutputNumber = static_cast<uint8_t>(1 + in[2] % 10);
    const unsigned cams = (in[0] >> 1) % 17u;
    const auto fill = [&] {
      for (unsigned k = 0; k < 16; ++k) {
        f.Switches.FirstOnPosition[k] = b.f32();
        f.Switches.LastOnPosition[k] = k < cams ? b.f32() : 0.0f;
      }
      f.Switches.Period = b.f32();
    };
    fill();
    for (int call = 0; call < 200; ++call) {
      const uint8_t flags = b.u8();
      f.Enable = call < 190 ? !(flags & 0x80u) || call < 20 : 0;
      f.UpdateSwitches = (flags & 8u) != 0;
      f.UpdateTrackOptions = (flags & 32u) != 0;
      f.Hysteresis = b.f32();
      if (f.UpdateSwitches) fill();
      if (f.state >= 11) rig.mcmod(0)->cyc.image[f.readOffset] = static_cast<uint8_t>(flags >> 6);
      MC_DigitalCamSwitch(&f);
      outcome(rig, served, flags);
      if (!known(f.ErrorID)) fail();
    }
    return 0;
  }
  auto f = std::make_unique<MC_KV_DigitalCamSwitch_typ>();
  std::memset(f.get(), 0, sizeof *f);
  f->Axis = rig.ax(1);
  f->OutputAxis = (in[2] & 1u) ? rig.ax(0) : nullptr;
  f->OutputModule = (in[2] & 2u) ? 2 : 0;
  f->OutputNumber = (in[2] & 2u) ? static_cast<uint8_t>(1 + in[2] % 10) : 0;
  f->OutputParID = (in[2] & 4u) ? 1234 : 0;
  f->Period = b.f32();
  f->TrackStart = b.f32();
  const auto fill = [&] {
    for (unsigned r = 0; r < MC_KV_CAM_RECORDS; ++r) {
      const unsigned cams = in[3 + r] % 65u;
      for (unsigned m = 0; m < MC_KV_CAMS; ++m) {
        f->Records[r].FirstOnPosition[m] = b.f32();
        f->Records[r].LastOnPosition[m] = m < cams ? b.f32() : 0.0f;
      }
    }
  };
  fill();
  for (int call = 0; call < 300; ++call) {
    const uint8_t flags = b.u8();
    f->Enable = call < 290 ? !(flags & 0x80u) || call < 40 : 0;
    f->UpdateRecord = (flags & 8u) != 0;
    f->SelectRecord = (flags & 16u) != 0;
    f->UpdateTrackOptions = (flags & 32u) != 0;
    f->RecordNumber = static_cast<uint8_t>(b.u8() % 7u);
    f->EnableDigitalOutput = (flags & 64u) != 0;
    if (f->UpdateRecord) fill();
    if (f->state == 18) rig.mcmod(0)->cyc.image[f->readOffsetRecord] = static_cast<uint8_t>(flags & 3u);
    MC_KV_DigitalCamSwitch(f.get());
    outcome(rig, served, flags);
    if (!known(f->ErrorID)) fail();
  }
  return 0;
}
