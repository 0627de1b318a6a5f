// Fuzzes the cam calculations with outside data. The first byte chooses the path:
// even: the rest is a CamProfileData (in a block of its full size) followed by a master
// position, a slave position and the two factors, through the data check, both
// evaluators (fast and unit-step master search must agree; the period in drive units is
// bounded so the plain search stays short) and both conversions back; 1 modulo 4: the
// rest is an array of cam points through the cam from sections; 3 modulo 4: the rest is
// a parameter block, a point count, a flag for master positions and the positions (NaN
// and infinities included) through the cam from points. A success must pass the data
// check, have finite coefficients and end positions, and its polynomials' ends must
// increase strictly from 0 (no polynomial without length); every failure must be one of
// the numbers the calculations report.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include "mc_cam_convert.h"
#include "mc_cam_points.h"
#include "orv10/mc/mc_errors.h"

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
// The ends of an accepted cam advance: each polynomial is longer than 0.
bool increasing(const McCamProfileData* cam) {
  float last = 0.0f;
  for (uint32_t i = 0; i < cam->n; ++i) {
    if (!(cam->poly[i].end > last)) return false;
    last = cam->poly[i].end;
  }
  return cam->n > 0;
}
// Every coefficient and end position of the cam's polynomials is finite.
bool finiteCam(const McCamProfileData& cam) {
  if (cam.n > MC_CAM_MAX_POLY) return false;
  for (uint32_t i = 0; i < cam.n; ++i) {
    if (!std::isfinite(cam.poly[i].end)) return false;
    for (float a : cam.poly[i].a)
      if (!std::isfinite(a)) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  if (n < 1) return 0;
  if ((in[0] & 1u) == 0u) {
    struct Args { float x, slave; uint32_t mf; int32_t sf; } a{};
    std::unique_ptr<McCamProfileData> cam(new McCamProfileData());
    size_t take = n - 1 < sizeof(McCamProfileData) ? n - 1 : sizeof(McCamProfileData);
    std::memcpy(cam.get(), in + 1, take);
    if (n - 1 > take) std::memcpy(&a, in + 1 + take, std::min(sizeof a, n - 1 - take));
    uint16_t check = camDataCheck(cam.get());
    if (!known(check) || (check == 0 && !finiteCam(*cam))) fail();
    float r = 0;
    if (!known(camSlavePosition(cam.get(), a.x, a.mf, a.sf, &r))) fail();
    if ((uint64_t)cam->masterPeriod * a.mf <= (1u << 16)) {
      float f = -1, p = -1;
      uint16_t rf = camMasterPosition(cam.get(), a.x, a.slave, a.mf, a.sf, &f);
      uint16_t rp = camMasterPositionUnitStep(cam.get(), a.x, a.slave, a.mf, a.sf, &p);
      if (!known(rf) || rf != rp || std::memcmp(&f, &p, sizeof f) != 0) fail();
    }
    float masters[4] = {0, a.x, a.x, (float)cam->masterPeriod}, slaves[4];
    McCamIpParams ip;
    if (!known(camPointsFromCam(cam.get(), masters, slaves, 4, &ip))) fail();
    if (!known(camPointsFromCam(cam.get(), nullptr, slaves, 4, &ip))) fail();
    std::unique_ptr<McCamPoint[]> pts(new McCamPoint[MC_CAM_MAX_POLY + 1]);
    if (camSectionsFromCam(cam.get(), pts.get()) != check) fail();
    return 0;
  }
  if ((in[0] & 3u) == 3u) {
    static CMmaLinearEquations eq;
    static McCamTaip ws;
    McCamIpParams par{};
    const uint8_t* p = in + 1;
    size_t left = n - 1;
    std::memcpy(&par, p, std::min(left, sizeof par));
    if (left < sizeof par + 2) return 0;
    p += sizeof par;
    left -= sizeof par;
    const uint32_t count = p[0] + 1u;
    const bool withMasters = p[1] & 1u;
    p += 2;
    left -= 2;
    std::unique_ptr<float[]> m(new float[count]()), s(new float[count]());
    for (uint32_t i = 0; i < count && left >= 4; ++i, p += 4, left -= 4) std::memcpy(&s[i], p, 4);
    for (uint32_t i = 0; i < count && left >= 4; ++i, p += 4, left -= 4) std::memcpy(&m[i], p, 4);
    std::unique_ptr<McCamProfileData> cam(new McCamProfileData());
    const uint16_t rc = CalculateCamFromPoints(&eq, &ws, withMasters ? m.get() : nullptr, s.get(), count, &par, cam.get());
    if (!known(rc)) fail();
    if (rc == 0 && (camDataCheck(cam.get()) != 0 || !finiteCam(*cam) || !increasing(cam.get())))
      fail();
    return 0;
  }
  std::unique_ptr<McCamPoint[]> pts(new McCamPoint[MC_CAM_MAX_POINTS]());
  std::memcpy(pts.get(), in + 1, std::min(n - 1, sizeof(McCamPoint) * MC_CAM_MAX_POINTS));
  std::unique_ptr<McCamProfileData> cam(new McCamProfileData());
  McCamCalcResult res;
  CalculateCamFromSections(pts.get(), cam.get(), &res);
  if (!known(res.error)) fail();
  if (res.error == 0 &&
      (camDataCheck(cam.get()) != 0 || !finiteCam(*cam) || !increasing(cam.get())))
    fail();
  return 0;
}
