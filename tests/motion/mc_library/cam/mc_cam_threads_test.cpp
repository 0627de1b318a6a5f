// Two application threads compute cams from points with MC_KV_CalcCamFromPoints at once:
// the library's one equation system and workspace are taken under the equation-system
// lock, so a block that finds it taken waits a call, and each result equals the one
// computed alone. The core is linked, its list made by hand with the two records the
// calculation needs.
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>
#include "mc_cam_points.h"
#include "mc_globals.h"
#include "orv10/mc/mc_cam.h"

namespace {

struct PointSet {
  std::vector<float> s;
  McCamProfileData out{};
  MC_KV_CalcCamFromPoints_typ fb{};
  explicit PointSet(int seed) {
    for (int i = 0; i <= 100; ++i) s.push_back(static_cast<float>(50.0 * std::sin(0.05 * i * seed) + i * seed));
    fb.SlavePositions = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s.data()));
    fb.NumberOfPoints = static_cast<uint16_t>(s.size());
    fb.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&out));
    fb.Parameters.Mode = seed % 2 ? 0x0100 : 0x0400;
    fb.Parameters.MasterPeriod = 3600;
    fb.Parameters.MaxPolynomials = 40;
  }
  // One calculation called as a task does: Execute until Done, then Execute FALSE.
  uint32_t once() {
    uint32_t calls = 0;
    fb.Execute = 1;
    do {
      MC_KV_CalcCamFromPoints(&fb);
      ++calls;
      if (!fb.Done && !fb.Error) std::this_thread::yield();
    } while (!fb.Done && !fb.Error);
    fb.Execute = 0;
    MC_KV_CalcCamFromPoints(&fb);
    return calls;
  }
};

class McCamThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&list, 0, sizeof list);
    list.pEquSys = &eq;
    list.pTaip = taip;
    p_mc_list = &list;
  }
  void TearDown() override { p_mc_list = nullptr; }
  MC_LIST list;
  CMmaLinearEquations eq{};
  alignas(8) uint8_t taip[MC_TAIP_SIZE] = {};
};

TEST_F(McCamThreads, TwoThreadsTakeTheEquationSystemInTurn) {
  PointSet a(3), b(4);
  a.once();
  b.once();
  ASSERT_FALSE(a.fb.Error) << a.fb.ErrorID;
  ASSERT_FALSE(b.fb.Error) << b.fb.ErrorID;
  const McCamProfileData alone_a = a.out, alone_b = b.out;
  constexpr int kRounds = 20;
  std::atomic<int> failures{0};
  auto work = [&failures](PointSet* p, const McCamProfileData* alone) {
    for (int r = 0; r < kRounds; ++r) {
      std::memset(&p->out, 0, sizeof p->out);
      p->once();
      if (p->fb.Error || std::memcmp(&p->out, alone, 12 + 36 * alone->n) != 0) ++failures;
    }
  };
  std::thread ta(work, &a, &alone_a), tb(work, &b, &alone_b);
  ta.join();
  tb.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(eq.lock, 0u) << "the lock is free again";
}

}  // namespace
