// The loaded library under the loaded NC manager: one HXR interface with two axes. The
// library enters its version and start function at load, the basis initialisation
// starts it, both axes reach network phase 90, and the manager's parameter channels
// reach the axes' parameters: a read of an unknown ParID, a value written and read back
// on the cyclic channel, a parameter sequence downloaded in segments and run.
#include "hxr_loaded_rig.hpp"
#include "nc_boot_fixture.hpp"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "zr/sim/task.h"

namespace {

class HxrStartLoaded : public HxrLoadedRig {
 protected:
  void SetUp() override {
    HxrLoadedRig::SetUp();
    ASSERT_EQ(zr_taskclass_configure(1, 1000, 0), 0u);  // the library runs only without tolerance
    boot_hxr(hxr_axis("X1", 1) + hxr_axis("X2", 2), l);
    if (HasFatalFailure()) return;
    m1 = l->first_module;
    ASSERT_NE(m1, nullptr);
    m2 = m1->next;
    ASSERT_NE(m2, nullptr);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) zr_taskclass_step(l->cyc_task_class);
  }
  template <class F> void run_until(F done, int cycles = 20000) {
    for (int i = 0; i < cycles && !done(); ++i) step();
  }
  // One acyclic request through the manager's buffers, answered in a cycle of its task.
  std::vector<uint8_t> acyc(NC_MOD* m, uint16_t par_id, bool write, const std::vector<uint8_t>& data = {}) {
    std::vector<uint8_t> f = {++seq, static_cast<uint8_t>(write ? 1 : 0), static_cast<uint8_t>(par_id),
                              static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), data.begin(), data.end());
    uint32_t n = 0;
    EXPECT_EQ(HXR_AcycWrite(m, 0, f.data(), static_cast<uint32_t>(f.size()), &n), 0u);
    std::vector<uint8_t> answer(256);
    for (int i = 0; i < 10; ++i) {
      step();
      if (HXR_AcycRead(m, 0, answer.data(), 256, &n) == 0) {
        answer.resize(n);
        return answer;
      }
    }
    ADD_FAILURE() << "no answer to " << par_id;
    return {};
  }
  // One request of the cyclic parameter channel, written as the manager's request record.
  std::vector<uint8_t> cyc(NC_MOD* m, uint16_t par_id, bool write, const std::vector<uint8_t>& data = {}) {
    HxrAxisCfg* node = nc_hxr_link(m, 0)->node;
    auto* req = static_cast<uint8_t*>(node->cyc_par_request);
    auto* resp = static_cast<uint8_t*>(node->cyc_par_response);
    std::memset(req, 0, 12);
    req[0] = static_cast<uint8_t>(par_id);
    req[1] = static_cast<uint8_t>(par_id >> 8);
    if (!data.empty()) std::memcpy(req + 2, data.data(), data.size() < 8 ? data.size() : 8);
    req[10] = write ? 1 : 0;
    req[11] = static_cast<uint8_t>(resp[11] + 1);
    step();
    EXPECT_EQ(resp[11], req[11]) << "answered in one cycle";
    return std::vector<uint8_t>(resp, resp + 12);
  }
  static std::vector<uint8_t> le(uint32_t v, size_t n) {
    std::vector<uint8_t> b;
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m1 = nullptr;
  NC_MOD* m2 = nullptr;
  uint8_t seq = 0;
};

TEST_F(HxrStartLoaded, TheBasisInitialisationStartsTheLibraryAndBothAxesRun) {
  const HXR_NcCfg& r = l->hxr[0];
  EXPECT_EQ(r.version, 0x5092u) << "entered at load at +40";
  EXPECT_NE(r.start_fn, nullptr) << "entered at load at +24";
  run_until([&] { return m1->net_phase == 90 && m2->net_phase == 90; });
  EXPECT_EQ(logged("ORV10HXR StartFunction error"), nullptr) << logText();
  EXPECT_NE(r.cyclic_fn, nullptr) << "the start answered 0";
  ASSERT_EQ(m1->net_phase, 90u) << logText();
  ASSERT_EQ(m2->net_phase, 90u);

  const std::vector<uint8_t> unknown = acyc(m1, 2, false);
  ASSERT_GE(unknown.size(), 10u);
  EXPECT_EQ(std::vector<uint8_t>(unknown.begin() + 2, unknown.begin() + 10),
            (std::vector<uint8_t>{0xFF, 0xFF, 1, 0, 0, 0, 0, 0}))
      << "ParID 0xFFFF, error 1, information 0";

  EXPECT_EQ(cyc(m1, 584, true, le(12345, 4))[0], 584 & 0xFF);
  const std::vector<uint8_t> back = cyc(m1, 584, false);
  EXPECT_EQ(std::vector<uint8_t>(back.begin() + 2, back.begin() + 6), le(12345, 4));
  const std::vector<uint8_t> other = cyc(m2, 584, false);
  EXPECT_EQ(std::vector<uint8_t>(other.begin() + 2, other.begin() + 6), le(0, 4)) << "the second axis has its own";
}

TEST_F(HxrStartLoaded, ASequenceByTheGroupWriteRunsInThreeCycles) {
  run_until([&] { return m1->net_phase == 90 && m2->net_phase == 90; });
  ASSERT_EQ(m1->net_phase, 90u) << logText();
  std::vector<uint8_t> s;
  for (auto [id, v] : {std::pair<uint16_t, uint32_t>{584, 1}, {585, 2}, {586, 0x3F800000}}) {
    const auto a = le(id, 2), b = le(v, 4);
    s.insert(s.end(), a.begin(), a.end());
    s.insert(s.end(), b.begin(), b.end());
  }
  std::vector<uint8_t> head = le(3, 2);
  const auto n = le(18, 4);
  head.insert(head.end(), n.begin(), n.end());
  EXPECT_EQ(cyc(m1, 544, true, head)[0], 544 & 0xFF);
  for (int k = 0; k < 3; ++k) {
    const uint16_t id = k < 2 ? 1070 : 1071;
    const auto a = cyc(m1, id, true, std::vector<uint8_t>(s.begin() + 6 * k, s.begin() + 6 * k + 6));
    EXPECT_EQ(a[0] | a[1] << 8, id) << "segment " << k;
  }
  cyc(m1, 752, true, le(3, 2));  // the first entry is written in this cycle
  auto* status = &nc_hxr_link(m1, 0)->node->cyc_par_response;
  const auto bits = [&] { uint32_t b; std::memcpy(&b, static_cast<uint8_t*>(*status) + 12, 4); return b; };
  EXPECT_EQ(bits() & 0x2000u, 0u);
  step();
  EXPECT_EQ(bits() & 0x2000u, 0u);
  step();
  EXPECT_EQ(bits() & 0x2000u, 0x2000u) << "completed in the third cycle";
  const auto v = cyc(m1, 585, false);
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 2, v.begin() + 6), le(2, 4));
}

}  // namespace

namespace {

// Loaded without an NC manager the library stays unbound and says nothing; the loader's
// other phases do nothing either.
class HxrStartUnbound : public NcBootFixture {};

TEST_F(HxrStartUnbound, WithoutTheManagerTheLibraryStaysSilent) {
  zr_module* m = nullptr;
  ASSERT_EQ(zr_module_load(ORV10HXR_MODULE, "orv10hxr", &m), ZR_LD_OK) << zr_loader_error();
  const uint32_t before = zr_syslog_count();
  EXPECT_EQ(zr_module_entries_of(m)->init(0), 0);
  EXPECT_EQ(zr_module_entries_of(m)->init(1), 0) << "ncalloc answers 10690: no manager";
  EXPECT_EQ(zr_syslog_count(), before) << logText();
  zr_sym_remove("ncalloc");
  EXPECT_EQ(zr_module_entries_of(m)->init(1), 0);
  EXPECT_NE(logged("OrvHxr: NcConfig access function not available"), nullptr) << logText();
}

}  // namespace
