// Threaded: a cyclic read and a parameter list on one axis from two application host
// threads while the NC manager's cyclic task steps on the test's thread, on the
// drive-control library's network drive. One thread sets up cyclic reads of the drive's
// brake delays (MC_KV_InitCyclicRead of 44, then of 45), whose engine hands its slot
// list to the NC manager through the axis's parameter list; the other sends
// MC_WriteParameter lists of the maximum velocity through the same list. Each round both
// start together, so both threads take the list lock, hand over and poll the outcome
// bytes that the NC manager clears and sets, and the read also places and confirms slots
// of the channel's cyclic data while the cyclic task unpacks frames. Afterwards each read
// variable holds the drive's value, each list reached the drive exactly once and in
// order, each read's slot was configured once, and every lock is free. The threads wait
// for states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "mc_records.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_cycuser.h"
#include "orv10/mc/mc_drive.h"

namespace {

using mctest::McFixture;

constexpr int kCalls = 2000000;  // a thread that sees no end in this many calls fails
constexpr int kWritesPerRound = 2;

// The reads of the rounds: the brake's engaging and release delays [s], 32-bit floats in
// 0..1 that the drive holds.
struct Read {
  uint16_t par_id;
  float value;
};
constexpr Read kReads[] = {{44, 0.25f}, {45, 0.625f}};
constexpr int kRounds = static_cast<int>(sizeof kReads / sizeof kReads[0]);

class McCycReadParListThreads : public McFixture {
 protected:
  // The drive's own store written over its acyclic channel, answered at once.
  void driveWrite(uint16_t par_id, float value) {
    std::vector<uint8_t> f = {++seq, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    const auto* b = reinterpret_cast<const uint8_t*>(&value);
    f.insert(f.end(), b, b + 4);
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
  }
  uint8_t seq = 100;
};

TEST_F(McCycReadParListThreads, CyclicReadSetUpsAndParameterListsShareTheAxisListEveryRound) {
  drive_kind = Drive::Library;
  boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  MC_OBJ* o = mc_obj_of(x1);
  for (int i = 0; i < 30000 && (o->initState != 18 || o->pMcMod->cycCfgState != 9); ++i) cycle();
  ASSERT_EQ(o->initState, 18u) << logText();
  ASSERT_EQ(o->pMcMod->cycCfgState, 9u);
  for (const Read& r : kReads) driveWrite(r.par_id, r.value);
  if (HasFatalFailure()) return;
  zr_drive_log_clear(1, 1);

  std::atomic<int> at_gate{0}, round{0}, reads_ended{0}, writes_ended{0};
  std::atomic<bool> stop{false};
  std::vector<float> read_value(kRounds, -1.0f);
  std::vector<MC_KV_InitCyclicRead_typ> reads(kRounds);
  std::vector<uint8_t> read_done(kRounds, 0);
  std::vector<uint16_t> write_error(kRounds * kWritesPerRound, 0);
  std::vector<uint8_t> write_done(kRounds * kWritesPerRound, 0);
  // Both threads begin a round together: the last one at the gate opens the next round.
  auto gate = [&](int k) {
    if (at_gate.fetch_add(1) % 2 == 1) round = k + 1;
    while (round.load() <= k && !stop.load()) std::this_thread::yield();
  };
  std::thread reader([&] {
    for (int k = 0; k < kRounds; ++k) {
      gate(k);
      MC_KV_InitCyclicRead_typ& b = reads[k];
      b = MC_KV_InitCyclicRead_typ{};
      b.Axis = x1;
      b.ParID = kReads[k].par_id;
      b.DataAddress = &read_value[k];
      b.DataType = 0xFFFF;  // the drive's own type: 4 bytes
      b.Mode = 0;           // one slot in one area
      b.Execute = 1;
      for (int i = 0; i < kCalls && !b.Done && !b.Error && !stop.load(); ++i) {
        MC_KV_InitCyclicRead(&b);
        std::this_thread::yield();
      }
      read_done[k] = b.Done;
      b.Execute = 0;
      MC_KV_InitCyclicRead(&b);
      ++reads_ended;
    }
  });
  std::thread writer([&] {
    for (int k = 0; k < kRounds; ++k) {
      gate(k);
      for (int j = 0; j < kWritesPerRound; ++j) {
        const int n = k * kWritesPerRound + j;
        MC_WriteParameter_typ w{};
        w.Axis = x1;
        w.ParameterNumber = 9;  // the maximum velocity: 119 and 120
        w.Value = 40.0f + static_cast<float>(n);
        w.Execute = 1;
        for (int i = 0; i < kCalls && !w.Done && !w.Error && !stop.load(); ++i) {
          MC_WriteParameter(&w);
          std::this_thread::yield();
        }
        write_error[n] = w.Error ? (w.ErrorID ? w.ErrorID : 1) : 0;
        write_done[n] = w.Done;
        w.Execute = 0;
        MC_WriteParameter(&w);
      }
      ++writes_ended;
    }
  });
  for (int i = 0; i < kCalls && !(reads_ended.load() == kRounds && writes_ended.load() == kRounds); ++i) {
    cycle();
    std::this_thread::yield();
  }
  const bool ended = reads_ended.load() == kRounds && writes_ended.load() == kRounds;
  stop = true;
  reader.join();
  writer.join();
  ASSERT_TRUE(ended) << "reads " << reads_ended.load() << ", writes " << writes_ended.load() << ": " << logText();
  // the read variables take the drive's values from the next frames on
  for (int i = 0; i < 8; ++i) cycle();
  for (int k = 0; k < kRounds; ++k) {
    EXPECT_TRUE(read_done[k]) << "read " << kReads[k].par_id << ": " << reads[k].ErrorID << " state "
                               << int(reads[k].state);
    EXPECT_EQ(read_value[k], kReads[k].value) << "read " << kReads[k].par_id;
  }
  for (int n = 0; n < kRounds * kWritesPerRound; ++n) {
    EXPECT_EQ(write_error[n], 0u) << "list " << n;
    EXPECT_TRUE(write_done[n]) << "list " << n;
  }
  // in the drive's log: each read's slot configured once (the ParID of its triple), each
  // list's value once and in the order sent
  const std::vector<ZR_DRIVE_LOG> log = requests(1);
  std::vector<int> configured(kRounds, 0);
  std::vector<int> count(kRounds * kWritesPerRound, 0), at(kRounds * kWritesPerRound, -1);
  for (int i = 0; i < static_cast<int>(log.size()); ++i) {
    const ZR_DRIVE_LOG& g = log[i];
    uint32_t raw = 0;
    std::memcpy(&raw, g.data, 4);
    for (int k = 0; k < kRounds; ++k)
      configured[k] += g.service == 1 && g.par_id == 236 && (raw & 0xFFFFu) == kReads[k].par_id;
    if (g.service == 1 && g.par_id == 119) {
      float v;
      std::memcpy(&v, g.data, 4);
      const int n = static_cast<int>(v / 1000.0f + 0.5f) - 40;
      if (n >= 0 && n < kRounds * kWritesPerRound) {
        ++count[n];
        if (at[n] < 0) at[n] = i;
      }
    }
  }
  for (int k = 0; k < kRounds; ++k) {
    EXPECT_EQ(configured[k], 1) << "the slot of " << kReads[k].par_id << " told once";
  }
  for (int n = 0; n < kRounds * kWritesPerRound; ++n) {
    EXPECT_EQ(count[n], 1) << "list " << n << " sent once";
    if (n) {
      EXPECT_GT(at[n], at[n - 1]) << "in order";
    }
  }
  EXPECT_EQ(o->parListLock.lock, 0u);
  EXPECT_EQ(o->pMcMod->cyc.lock.lock, 0u);
  EXPECT_EQ(o->objLock, 0u);
}

}  // namespace
