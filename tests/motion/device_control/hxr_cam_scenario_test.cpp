// The cam data store and a CURVE block on the loaded library under the loaded NC manager
// (one HXR interface, one axis at 1 ms): a cam downloaded by 432 = {501, 500} in 6-byte
// segments over the manager's cyclic parameter channel, read back by 500, checked by 770,
// and evaluated by a CURVE block in cyclic mode over a VAR block's input.
#include <vector>
#include "hxr_loaded_rig.hpp"
#include "nc_boot_fixture.hpp"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "zr/sim/task.h"

namespace {

class HxrCamLoaded : public HxrLoadedRig {
 protected:
  void SetUp() override {
    HxrLoadedRig::SetUp();
    ASSERT_EQ(zr_taskclass_configure(1, 1000, 0), 0u);
    boot_hxr(hxr_axis("X1", 1), l);
    if (HasFatalFailure()) return;
    m1 = l->first_module;
    ASSERT_NE(m1, nullptr);
    for (int i = 0; i < 20000 && m1->net_phase != 90; ++i) step();
    ASSERT_EQ(m1->net_phase, 90u) << logText();
  }
  void step() { zr_taskclass_step(l->cyc_task_class); }
  // One request of the cyclic parameter channel with up to 8 data bytes: the answer's
  // ParID and its 8 data bytes.
  std::pair<uint16_t, std::vector<uint8_t>> cyc(uint16_t par_id, bool write, const void* data = nullptr, size_t n = 0) {
    HxrAxisCfg* node = nc_hxr_link(m1, 0)->node;
    auto* req = static_cast<uint8_t*>(node->cyc_par_request);
    auto* resp = static_cast<uint8_t*>(node->cyc_par_response);
    std::memset(req, 0, 12);
    req[0] = static_cast<uint8_t>(par_id);
    req[1] = static_cast<uint8_t>(par_id >> 8);
    if (data) std::memcpy(req + 2, data, n);
    req[10] = write ? 1 : 0;
    req[11] = static_cast<uint8_t>(resp[11] + 1);
    step();
    EXPECT_EQ(resp[11], req[11]) << "answered in one cycle";
    return {static_cast<uint16_t>(resp[0] | resp[1] << 8), std::vector<uint8_t>(resp + 2, resp + 10)};
  }
  template <class T> void wr(uint16_t par_id, T value) {
    const auto a = cyc(par_id, true, &value, sizeof value);
    ASSERT_EQ(a.first, par_id) << "write " << par_id << " refused: error " << (a.second[0] | a.second[1] << 8);
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m1 = nullptr;
};

TEST_F(HxrCamLoaded, DownloadReadBackAndCurveThroughTheManager) {
  // master period 1000, slave period 500, one polynomial a1 = 0.5, end 1000
  std::vector<uint8_t> cam(48, 0);
  const int32_t mp = 1000, sp = 500;
  const uint32_t n = 1;
  const float a1 = 0.5f, xe = 1000.0f;
  std::memcpy(&cam[0], &mp, 4);
  std::memcpy(&cam[4], &sp, 4);
  std::memcpy(&cam[8], &n, 4);
  std::memcpy(&cam[16], &a1, 4);
  std::memcpy(&cam[40], &xe, 4);
  uint8_t head[6] = {1, 0};
  const uint32_t len = 48;
  std::memcpy(head + 2, &len, 4);
  ASSERT_EQ(cyc(432, true, head, 6).first, 432u);
  for (size_t at = 0; at < cam.size(); at += 6) {
    const uint16_t id = cam.size() - at <= 6 ? 1071 : 1070;
    ASSERT_EQ(cyc(id, true, &cam[at], 6).first, id) << at;
  }
  const auto r = cyc(500, false);
  ASSERT_EQ(r.first, 500u);
  uint32_t up = 0;
  std::memcpy(&up, r.second.data(), 4);
  ASSERT_EQ(up, 48u);
  std::vector<uint8_t> back;
  while (back.size() < up) {
    const auto s = cyc(up - back.size() <= 6 ? 1061 : 1060, false);
    back.insert(back.end(), s.second.begin(), s.second.begin() + 6);
  }
  back.resize(48);
  EXPECT_EQ(back, cam);
  wr<uint16_t>(770, 1);

  wr<uint16_t>(777, 4096);  // VAR 0: the input
  wr<uint16_t>(777, 8192);  // CURVE 0
  wr<uint16_t>(8200, 4096);
  wr<uint16_t>(8208, 1);
  wr<int32_t>(4096, 900);
  wr<uint16_t>(8192, 2);
  // 900 .. 1100 by 50 per request: across the period boundary at 1000
  for (int32_t x = 900; x <= 1100; x += 50) {
    wr<int32_t>(4096, x);
    const auto a = cyc(8232, false);  // Result value R4
    ASSERT_EQ(a.first, 8232u);
    float y;
    std::memcpy(&y, a.second.data(), 4);
    EXPECT_FLOAT_EQ(y, 0.5f * static_cast<float>(x)) << x;
  }
}

}  // namespace
