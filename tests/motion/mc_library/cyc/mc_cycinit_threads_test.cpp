// Threaded: two application host threads (blocks of two tasks) set up cyclic reads of
// their own ParIDs on one hand-wired network axis while the test's thread plays the
// channel's cyclic-data task (ProcessCyclicPlkData every frame, the drive echoing each
// frame's counter). Each set-up runs the whole engine: slots placed, its list handed
// over and accepted, one rotation of the read areas, the slots confirmed. The slot
// table of the section is shared by both threads and read by the frame hook; every
// round both threads place and confirm slots in it, and afterwards each ParID has one
// slot, the slots do not overlap in the image or the frame, the area's counts and
// bytes add up to its slots, and the cyclic-data lock is free. Then the same with a
// cyclic read block (MC_KV_CyclicRead, every area) on one thread, which copies its value
// in each call from the area unpacked last, while the other thread's set-ups place slots
// and hand over their lists: the block's value is the drive's bytes at its slot. The
// threads wait for states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include "../core/mc_channel_rig.hpp"
#include "mc_cycinit.h"
#include "mc_locks.h"
#include "orv10/mc/mc_cycuser.h"
#include "orv10/orv_atomic.h"

namespace {

// The NC manager's side of a list hand-over as the library sees it (the rig's action
// entry, replaced): the outcome bytes and the transferred count cleared with the atomic
// stores the NC manager uses, since a block of the other thread polls them unlocked.
// A ParID's type (165/268) is a 4-byte value, as the drive tells it.
unsigned short hand_over(NC_OBJ_ELE* ele, unsigned short s, unsigned short a, unsigned short) {
  auto* ax = static_cast<ORV10AXIS_typ*>(ele->data);
  if (s == 165 && a == 268) {
    ax->par_type = 8;
    ax->par_type2 = 4;
  } else if (s == 567) {
    auto* h = static_cast<MC_PAR_LIST_HDR*>(ax->par_pointer);
    orv_atomic_relaxed_store_u32(&h->transferred, 0);
    orv_atomic_relaxed_store_u8(&h->accepted, 0);
    orv_atomic_relaxed_store_u8(&h->rejected, 0);
    orv_atomic_relaxed_store_u8(&h->aborted, 0);
  }
  return 0;
}

constexpr uint16_t kFb = 1;  // an engine caller without type check, enable or command
constexpr int kRounds = 12;
constexpr unsigned kKeys = 3;  // ParIDs per thread: sizes 1, 2 and 4

// One thread's set-ups: for each of its ParIDs one read request, run to its end; the
// list it handed over is accepted by the thread itself (it holds the list lock while
// the list is out, so the list is its own). The result of each request in `result`.
// The list handed over by the calling thread, accepted as the NC manager does.
void acceptOwnList(ORV10AXIS_typ* ax) {
  MC_PAR_LIST_HDR& h = mc_obj_of(ax)->parList.hdr;
  if (orv_atomic_relaxed_load_u32(&h.transferred) == 0 && !orv_atomic_acquire_u8(&h.accepted)) {
    orv_atomic_relaxed_store_u32(&h.transferred, h.length / 20u);
    orv_atomic_release_u8(&h.accepted, 1);
  }
}

void setUps(ORV10AXIS_typ* ax, uint16_t first_key, uint16_t* result, const std::atomic<bool>& go) {
  while (!go.load()) std::this_thread::yield();
  for (unsigned k = 0; k < kKeys; ++k) {
    MC_CYC_READ_REQ r{};
    r.axis = r.axisInput = ax;
    r.state = MC_CYC_READ_START;
    r.expectedType = MC_CYC_ANY_TYPE;
    r.Enable = 1;
    r.entry[0].ParID = static_cast<uint16_t>(first_key + k);
    r.entry[0].size = static_cast<uint8_t>(1u << k);
    uint16_t e = MC_CYC_PENDING;
    for (long i = 0; i < 20000000 && e == MC_CYC_PENDING; ++i) {
      e = CyclicReadInit(&r, kFb);
      if (e == MC_CYC_PENDING && r.state == 7) acceptOwnList(ax);
      std::this_thread::yield();
    }
    result[k] = e;
  }
}

TEST(McCycInitThreads, TwoTasksSetUpReadsOfOneSectionWhileTheFrameHookRuns) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    mctest::ChannelRig rig;
    rig.mod.action_slot = reinterpret_cast<void*>(&hand_over);
    ORV10AXIS_typ* ax = rig.ax(0);
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    uint8_t to[20] = {}, from[20] = {};
    NC_CYC_DATA_REC& f = rig.mod.cyc_data[0];
    f.to_present = f.from_present = 1;
    f.to_frame = to;
    f.from_frame = from;
    f.to_length = sizeof to;
    f.from_length = sizeof from;

    std::atomic<bool> go{false};
    std::atomic<int> ended{0};
    uint16_t ra[kKeys] = {}, rb[kKeys] = {};
    // the other start order every second round
    const uint16_t key_a = round % 2 ? 600 : 500, key_b = round % 2 ? 500 : 600;
    std::thread a([&] {
      setUps(ax, key_a, ra, go);
      ++ended;
    });
    std::thread b([&] {
      setUps(ax, key_b, rb, go);
      ++ended;
    });
    go = true;
    // the cyclic-data task: a frame, then the drive's echo of the counter it was sent
    for (long i = 0; i < 40000000 && ended.load() < 2; ++i) {
      ProcessCyclicPlkData(0, &rig.node);
      from[0] = to[0];
      std::this_thread::yield();
    }
    a.join();
    b.join();
    for (unsigned k = 0; k < kKeys; ++k) {
      EXPECT_EQ(ra[k], MC_CYC_DONE) << "ParID " << key_a + k;
      EXPECT_EQ(rb[k], MC_CYC_DONE) << "ParID " << key_b + k;
    }
    // the table: one slot per ParID, all in area 0, confirmed, apart from each other
    const MC_CYC_AREA& ar = c.area[0];
    EXPECT_EQ(ar.n1, 2u);
    EXPECT_EQ(ar.n2, 2u);
    EXPECT_EQ(ar.n4, 2u);
    EXPECT_EQ(ar.used, 2u * (1u + 2u + 4u)) << "the frame bytes of the six slots";
    std::set<uint16_t> keys;
    uint64_t image = 0, frame = 0;
    for (unsigned i = 0; i < 2 * kKeys; ++i) {
      const MC_CYC_READ_SLOT& s = c.read[i];
      keys.insert(static_cast<uint16_t>(s.key));
      EXPECT_EQ(s.valid, 1u) << "slot " << i;
      ASSERT_TRUE(s.size == 1 || s.size == 2 || s.size == 4) << "slot " << i;
      const uint64_t bits = (1ull << s.size) - 1u;
      ASSERT_LE(s.imgPos + s.size, 64) << "slot " << i;
      ASSERT_LE(s.frameOfs + s.size, 64) << "slot " << i;
      EXPECT_EQ(image & bits << s.imgPos, 0u) << "slot " << i << " overlaps another in the image";
      EXPECT_EQ(frame & bits << s.frameOfs, 0u) << "slot " << i << " overlaps another in the frame";
      image |= bits << s.imgPos;
      frame |= bits << s.frameOfs;
    }
    EXPECT_EQ(keys, (std::set<uint16_t>{500, 501, 502, 600, 601, 602}));
    EXPECT_EQ(c.read[2 * kKeys].key, 0) << "no seventh slot";
    EXPECT_EQ(c.lock.lock, 0u);
    EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
    EXPECT_EQ(rig.obj(0)->objLock, 0u);
  }
}

TEST(McCycInitThreads, ACyclicReadBlockCopiesWhileTheOtherTaskSetsUpReads) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    mctest::ChannelRig rig;
    rig.mod.action_slot = reinterpret_cast<void*>(&hand_over);
    ORV10AXIS_typ* ax = rig.ax(0);
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    uint8_t to[20] = {}, from[20] = {};
    for (unsigned i = 2; i < sizeof from; ++i) from[i] = static_cast<uint8_t>(0x40u + i);  // the drive's bytes
    NC_CYC_DATA_REC& f = rig.mod.cyc_data[0];
    f.to_present = f.from_present = 1;
    f.to_frame = to;
    f.from_frame = from;
    f.to_length = sizeof to;
    f.from_length = sizeof from;

    std::atomic<bool> go{false}, valid{false};
    std::atomic<int> ended{0};
    uint16_t rb[kKeys] = {};
    uint32_t value = 0;
    uint16_t read_error = 0;
    std::thread reader([&] {
      MC_KV_CyclicRead_typ b{};
      b.Axis = ax;
      b.ParID = 700;
      b.DataAddress = &value;
      b.DataType = 0xFFFF;
      b.Mode = MC_CYCUSER_ALL_AREAS;
      b.Enable = 1;
      // the other thread's set-ups begin once the block has its slots (the other start
      // order every second round: at once)
      if (round % 2) go = true;
      for (long i = 0; i < 20000000 && !b.Error && (ended.load() < 1 || !b.Valid); ++i) {
        MC_KV_CyclicRead(&b);
        if (b.state == 7 || b.state == 8) acceptOwnList(ax);  // its own list (it holds the list lock)
        if (b.Valid) go = true, valid = true;
        std::this_thread::yield();
      }
      for (int i = 0; i < 10; ++i) MC_KV_CyclicRead(&b);
      read_error = b.ErrorID;
      b.Enable = 0;
      MC_KV_CyclicRead(&b);
      ++ended;
    });
    std::thread writer([&] {
      setUps(ax, 500, rb, go);
      ++ended;
    });
    for (long i = 0; i < 40000000 && ended.load() < 2; ++i) {
      ProcessCyclicPlkData(0, &rig.node);
      from[0] = to[0];
      std::this_thread::yield();
    }
    reader.join();
    writer.join();
    EXPECT_EQ(read_error, 0u);
    EXPECT_TRUE(valid.load());
    for (unsigned k = 0; k < kKeys; ++k) EXPECT_EQ(rb[k], MC_CYC_DONE) << "ParID " << 500 + k;
    // the block's slot: one per area at the same place, its value the drive's bytes there
    const uint8_t i = mc_cyc_index_in_area(&c, rig.node.pCycLimits, 0, 700);
    ASSERT_NE(i, 0xFFu);
    const MC_CYC_READ_SLOT& s = c.read[i];
    uint32_t expected = 0;
    std::memcpy(&expected, from + 2 + s.frameOfs, 4);
    EXPECT_EQ(value, expected) << "frame offset " << int(s.frameOfs);
    EXPECT_EQ(c.lock.lock, 0u);
    EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
  }
}

}  // namespace
