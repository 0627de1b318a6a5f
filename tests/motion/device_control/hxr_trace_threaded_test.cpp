// The NC manager's multi-axis trace over two simulated POWERLINK drives whose behaviour is
// the loaded library, run from the manager's cyclic task on the test's thread, while an
// application thread writes the traced user variable of X2's drive through the manager's
// parameter service (a write, then a read back, one after the other): every write lands
// at the drive's request point (the read back is the value written), and the uploaded
// samples are consecutive (each differs from the one before by no more than one write).
// The test waits for states, never for time.
#include <mutex>
#include <thread>
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "cmd/nc_par_service.h"
#include "hxr_trace_net_rig.hpp"

namespace {

using hxr_trace_rig::HxrTraceNetRig;

class HxrTraceThreads : public HxrTraceNetRig {};


// A descriptor table with the two user variables as 4-byte words (record 0 unused).
std::vector<uint8_t> user_var_descriptors() {
  const uint16_t ids[] = {1, 584, 585};
  const uint32_t n = 8;
  std::vector<uint8_t> d{static_cast<uint8_t>(n), 0};
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t id = i < 3 ? ids[i] : 0xFFFF;
    d.insert(d.end(), {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(i && i < 3 ? 7 : 0), 0});
  }
  d.insert(d.end(), {3, 0, 4, 0, 0, 0, 0, 0});
  return d;
}

constexpr uint16_t kWriteBin = 264, kReadBin = 265;

TEST_F(HxrTraceThreads, ParameterWritesDuringTheTraceLandAndNoSampleIsSkipped) {
  const std::vector<uint8_t> desc = user_var_descriptors();
  l->tables[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desc.data()));
  nc_list_init_pardatlen(l);
  NC_OBJ_ELE* x2 = &m2->first_ele[0];
  ASSERT_NE(x2->par_record, nullptr);
  uint8_t* rec = static_cast<uint8_t*>(x2->par_record);
  storage(MUTRC_KIND_FILE, "cfg", 0);
  ASSERT_EQ(action(te, 305, 276, 0), 0u);
  ASSERT_TRUE(run_until([&] { return (d->cfg.done || d->cfg.error) && !(te->cmd_pending & 1u) && !l->active_trace; }));
  ASSERT_EQ(d->cfg.error, 0u) << d->job_err.Number;
  storage(MUTRC_KIND_DATMOD, "MTRCSAVE", 0);
  node_rw(2, 585, true, 0);

  // The handshake: the thread places request `turn` (even: write turn/2 + 1, odd: read it
  // back) and sets `placed`; the cycling thread sees the service's result and hands out
  // the next turn. The record belongs to the thread between the turn and its placing; the two words
  // are handed over under a lock of the test's own.
  uint32_t turn = 0, placed = UINT32_MAX, stop = 0;
  std::mutex words;
  const auto load = [&](const uint32_t* w) {
    std::lock_guard<std::mutex> g(words);
    return *w;
  };
  const auto store = [&](uint32_t* w, uint32_t v) {
    std::lock_guard<std::mutex> g(words);
    *w = v;
  };
  static uint32_t value, readback;
  std::thread app([&] {
    for (uint32_t t = 0;; ++t) {
      while (load(&turn) != t && !load(&stop)) std::this_thread::yield();
      if (load(&stop)) return;
      value = t / 2 + 1;
      std::memset(rec, 0, 44);
      nc_put32(rec, NC_PAR_REC_ADR, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t % 2 ? &readback : &value)));
      nc_put16(rec, NC_PAR_REC_PARID, 585);
      unsigned short r;
      while ((r = action(x2, 165, t % 2 ? kReadBin : kWriteBin, 0)) == 1) std::this_thread::yield();
      ASSERT_EQ(r, 0u) << "turn " << t;
      store(&placed, t);
    }
  });
  uint32_t writes = 0, mismatches = 0;
  const auto serve = [&] {
    const uint32_t t = load(&turn);
    if (load(&placed) == t && nc_get16(rec, NC_PAR_REC_RESULT) != 0) {
      EXPECT_EQ(nc_get16(rec, NC_PAR_REC_RESULT), 585u) << "turn " << t;
      if (t % 2) {
        mismatches += readback != t / 2 + 1;
        ++writes;
      }
      store(&turn, t + 1);
    }
  };
  // the first write has landed before the start, and the trigger waits for another
  ASSERT_TRUE(run_until([&] { return serve(), writes >= 1; }));
  ASSERT_EQ(action(te, 304, 601, 0), 0u);
  bool triggered = false;
  uint32_t armed_at = 0;
  const bool ended = run_until([&] {
    serve();
    if (!triggered && (node_rw(1, 129, false) & 0xFF) == 3u) {
      if (!armed_at) armed_at = writes;
      if (writes > armed_at) {
        node_rw(1, 584, true, 10);
        triggered = true;
      }
    }
    return (d->cfg.done || d->cfg.error) && !(te->cmd_pending & 1u) && !l->active_trace;
  });
  store(&stop, 1);
  app.join();
  // a request placed and not yet seen ends before the table goes
  if (placed == turn) run_until([&] { return nc_get16(rec, NC_PAR_REC_RESULT) != 0; }, 200);
  l->tables[0] = 0;
  ASSERT_TRUE(ended) << "status " << int(d->cfg.status);
  ASSERT_EQ(d->cfg.error, 0u) << d->job_err.Number << logText();
  EXPECT_TRUE(triggered);
  EXPECT_GT(writes, 0u);
  EXPECT_EQ(mismatches, 0u) << "each write read back as written";
  const std::vector<uint8_t> sec = saved(l, "MTRCSAVE");
  ASSERT_GE(sec.size(), 144u + 2u * (60u + 10u * 4u));
  const auto word = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, sec.data() + at, 4);
    return v;
  };
  const size_t b2 = 144;
  ASSERT_EQ(word(b2), 10u) << "X2's sample count";
  EXPECT_EQ(word(b2 + 20) & 0xFFFF, 585u);
  EXPECT_GE(word(b2 + 60), 1u) << "recorded after the first write";
  EXPECT_LE(word(b2 + 60 + 36), writes + 1) << "no value beyond the writes placed";
  for (unsigned k = 1; k < 10; ++k) {
    const uint32_t a = word(b2 + 60 + 4 * (k - 1)), b = word(b2 + 60 + 4 * k);
    EXPECT_TRUE(b == a || b == a + 1) << "samples " << k - 1 << " and " << k << ": " << a << ", " << b;
  }
}

}  // namespace
