// An online change of the cam automat's factors sent as a parameter list (lock 1, the
// new master and slave factor, lock 0) by an application thread through the loaded NC
// manager to a drive whose behaviour is the library, while the automat runs and the
// manager's cyclic task runs on the test's thread: the factors change together exactly at
// the automat's next state change, never one without the other. The threads wait for
// states, never for time.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "cmd/nc_action.h"
#include "cmd/nc_par_list.h"
#include "hxr_motion_rig.hpp"
#include "nc_util.h"

namespace {

class HxrCamAutThreaded : public HxrMotionRig {};

// A format-2 list: per entry the ParID and its value.
std::vector<uint8_t> list_of(const std::vector<std::pair<uint16_t, uint32_t>>& v) {
  std::vector<uint8_t> e;
  for (const auto& p : v) {
    uint8_t x[12] = {};
    nc_put16(x, 0, p.first);
    nc_put32(x, 4, p.second);
    e.insert(e.end(), x, x + 12);
  }
  return e;
}

TEST_F(HxrCamAutThreaded, OnlineChangeFromAnApplicationThreadAtTheNextStateChange) {
  prepare();
  if (HasFatalFailure()) return;
  // the automat on the master 584, a user variable the test moves,: state 0 leaves on signal 1 into
  // state 1, the line over 1000 master units at 500 slave units, which enters itself
  // again at each of its ends
  int32_t master = 0;
  write<int32_t>(584, master);
  write<uint16_t>(503, 584);
  write<uint8_t>(513, 91), write<uint8_t>(515, 1);
  write<uint8_t>(507, 1), write<uint16_t>(509, 0xFFFF), write<int32_t>(519, 1000), write<int32_t>(520, 500);
  write<uint8_t>(508, 0), write<uint8_t>(513, 12), write<uint8_t>(515, 1);
  write<uint16_t>(502, 260);
  write<uint8_t>(516, 1);
  auto cycle = [&] {
    master += 10;
    write<int32_t>(584, master);
    step();
  };
  for (int i = 0; i < 20; ++i) cycle();
  ASSERT_EQ(read<uint8_t>(517), 1u);

  const std::vector<uint8_t> entries = list_of({{527, 1}, {507, 1}, {519, 2000}, {520, 700}, {527, 0}});
  uint8_t record[40] = {};
  nc_put32(record, NC_LIST_REC_LENGTH, static_cast<uint32_t>(entries.size()));
  nc_put32(record, NC_LIST_REC_ENTRIES, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entries.data())));
  nc_put16(record, NC_LIST_REC_FORMAT, 2);
  NC_OBJ_ELE* e = &m->first_ele[0];
  const RTK_HANDLE cs = e->module->list->cs_glvar;
  std::atomic<int> outcome{0};  // 1 accepted, 2 rejected, 3 refused
  std::atomic<int> tries{0}, cycles{0};
  std::atomic<bool> stop{false};
  std::thread app([&] {
    uint8_t* par = static_cast<uint8_t*>(e->par_record);
    std::memset(par, 0, 44);
    nc_put32(par, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)));
    unsigned short r;
    while ((r = action()(e, 567, 512)) == 1) {
      const int t = ++tries;
      while (cycles.load() < t && !stop.load()) std::this_thread::yield();
      if (stop.load()) return;
    }
    if (r != 0) {
      outcome = 3;
      return;
    }
    for (;;) {
      nc_cs_enter(cs);
      const int o = record[NC_LIST_REC_ACCEPTED] ? 1 : record[NC_LIST_REC_REJECTED] ? 2 : 0;
      nc_cs_leave(cs);
      if (o) {
        outcome = o;
        return;
      }
      const int t = ++tries;
      while (cycles.load() < t && !stop.load()) std::this_thread::yield();
      if (stop.load()) return;
    }
  });
  // Each cycle the slave moves by one ratio of the two factors: 0.5 (old) or 0.35 (new)
  // per master unit, and the new ratio begins right after a state change (the change at
  // the old line's end, which the master reaches at the end of a cycle).
  double prev = read<int32_t>(1067);
  uint32_t count = read<uint32_t>(627);
  int changed_at = -10;
  bool switched = false;
  int after = 0;
  for (int n = 0; n < 20000 && (outcome.load() == 0 || after < 400);) {
    if (outcome.load() == 0 && cycles.load() >= tries.load()) {
      std::this_thread::yield();
      continue;
    }
    ++n;
    cycle();
    ++cycles;
    const double now = read<int32_t>(1067);
    const uint32_t c = read<uint32_t>(627);
    const double d = now - prev;
    // the position read in whole units: 5, or 3 and 4 by turns
    const bool old_rate = std::fabs(d - 5.0) <= 0.6, new_rate = std::fabs(d - 3.5) <= 0.6;
    if (!(old_rate || new_rate)) {
      ADD_FAILURE() << "cycle " << n << ": " << d;
      break;
    }
    if (c != count) changed_at = n;
    if (new_rate && !old_rate && !switched) {
      switched = true;
      EXPECT_LE(n - changed_at, 1) << "the new factors come with a state change";
    }
    if (switched) {
      if (old_rate && !new_rate) {
        ADD_FAILURE() << "back to the old factors in cycle " << n;
        break;
      }
      ++after;
    }
    prev = now, count = c;
  }
  stop = true;
  app.join();
  ASSERT_EQ(outcome.load(), 1) << "the list is accepted";
  EXPECT_TRUE(switched);
  EXPECT_EQ(read<uint8_t>(517), 1u);
}

}  // namespace
