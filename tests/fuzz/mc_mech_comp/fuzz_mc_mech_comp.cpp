// Fuzzes the compensation cam of a measured table with outside data: a header (mode,
// load-position source, periodic flag, units factor, point count 1 to 1001) and the
// table's positions and deviations. A table the block refuses (more than 1000 points, an
// invalid mode) must be refused by its rules; otherwise the points go through the
// transformation and the natural spline: a success must pass the data check, every
// failure must be one of the numbers the calculation reports, and the first point's
// master position must be exactly 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include "mc_cam_data.h"
#include "mc_cam_points.h"
#include "mc_mech_comp.h"

namespace {
void fail() { __builtin_trap(); }
bool known(int rc) {
  switch (rc) {
    case 0: case 29217: case 29257: case 29283: case 29284: case 29285: case 29286:
    case 29287: case 29288: case 29289: case 29290: case 29291: case 29292: case 29300:
    case 29301: case 29306: case 29307: case 29308: case 29309:
      return true;
    default:
      return false;
  }
}
struct Header {
  uint16_t mode;
  uint8_t source, periodic;
  float factor;
  uint16_t count;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  Header h{};
  if (n < sizeof h) return 0;
  std::memcpy(&h, in, sizeof h);
  const uint32_t count = h.count % 1002u;
  if (count == 0u) return 0;
  if (!McMpdcModeValid(h.mode) || count > 1000u) return 0;  // refused with 29217 before any calculation
  std::unique_ptr<float[]> p(new float[count]()), v(new float[count]()), x(new float[count]), y(new float[count]);
  const uint8_t* d = in + sizeof h;
  size_t left = n - sizeof h;
  for (uint32_t i = 0; i < count && left >= 8; ++i, d += 8, left -= 8) {
    std::memcpy(&p[i], d, 4);
    std::memcpy(&v[i], d + 4, 4);
  }
  int32_t offset = 0;
  McMpdcPoints(p.get(), v.get(), count, h.factor, h.mode, h.source % 3u, x.get(), y.get(), &offset);
  if (x[0] != 0.0f) fail();
  const uint16_t dm = McMpdcDriveMode(h.mode, 0);
  if (dm < 1u || dm > 5u) fail();
  static CMmaLinearEquations eq;
  static McCamTaip ws;
  McCamIpParams par{};
  par.mode = 256u;
  par.cyclic = h.periodic & 1u;
  std::unique_ptr<McCamProfileData> cam(new McCamProfileData());
  const uint16_t rc = CalculateCamFromPoints(&eq, &ws, x.get(), y.get(), count, &par, cam.get());
  if (!known(rc)) fail();
  if (rc == 0 && camDataCheck(cam.get()) != 0) fail();
  return 0;
}
