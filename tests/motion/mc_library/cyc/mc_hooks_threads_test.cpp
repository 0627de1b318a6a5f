// Threaded: the two hooks of a channel on two host threads, as the NC manager's cyclic
// task and the channel's PLCopen cyclic-data task run them: the cycle hook keeps the real
// axis in its upkeep (state 18, the modulo position followed every cycle from the axis's
// raw position) while the cyclic-data hook copies the monitor data, whose raw position
// differs. The modulo record has one owner, the cycle hook: every modulo position the
// cycle hook leaves is the split of the axis's raw position (period 1000, raw 2500:
// 500 in the period that starts at 2000), never one of the monitor's. The hooks run until
// the cycle hook has done its cycles and the monitor data were copied (states), never for
// a time.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
#include "../core/mc_channel_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_cycle.h"

namespace {

TEST(McHooksThreads, TheCycleHookAloneKeepsTheModuloRecordWhileTheMonitorDataArrive) {
  mctest::ChannelRig rig;
  MC_OBJ* o = rig.obj(0);
  o->period = 1000;
  rig.ax(0)->position = 2500;  // the axis structure's actual position, in drive units
  rig.axes[0].ele.monitor = 1;
  rig.axes[0].ele.cyclic = 1;
  uint8_t monitor[16] = {};
  const int32_t raw = 7777;  // the monitor's raw position: another source
  const float vel = 0.0f;
  std::memcpy(monitor, &raw, 4);
  std::memcpy(monitor + 4, &vel, 4);
  NC_CYC_DATA_REC& f = rig.mod.cyc_data[0];
  f.monitor_present = 1;
  f.monitor_frame = monitor;
  f.monitor_length = sizeof monitor;

  // Both hooks work side by side in every run: the cycles begin once the monitor data
  // have been copied once and go on until they have been copied a number of times more
  // (states of the other thread, never a time); the copying goes on until the cycles end.
  constexpr int kCycles = 3000, kCopies = 200;
  std::atomic<int> copies{0};
  std::atomic<bool> done{false};
  int wrong = 0, last_pos = 0, last_base = 0;
  std::thread cycle_task([&] {
    while (copies.load() == 0) std::this_thread::yield();
    for (int i = 0; i < kCycles || copies.load() < kCopies; ++i) {
      mc_cycle_axis(o);
      // from the second cycle on the split of 2500 (one period caught up per call)
      if (i >= 1 && (o->periodPos != 500 || o->periodBase != 2000)) {
        ++wrong;
        last_pos = o->periodPos;
        last_base = o->periodBase;
      }
      std::this_thread::yield();
    }
    done.store(true);
  });
  std::thread cyclic_data_task([&] {
    do {
      ProcessMonitorData(0, &rig.node, &rig.axes[0].ele);
      copies.fetch_add(1);
      std::this_thread::yield();
    } while (!done.load());
  });
  cycle_task.join();
  cyclic_data_task.join();
  EXPECT_EQ(o->initState, 18u);
  EXPECT_EQ(wrong, 0) << "a modulo position of the monitor's source: " << last_pos << " in the period at " << last_base;
  EXPECT_EQ(o->rawPosition, raw) << "the monitor data were copied";
  EXPECT_EQ(o->objLock, 0u);
}

}  // namespace
