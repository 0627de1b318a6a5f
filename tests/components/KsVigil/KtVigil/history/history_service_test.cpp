// The history service: the persistent scenario over data objects (creation, replay,
// restart, a smaller size carried into new objects), the recording settings, the
// subscription kinds, RAM histories, a memory-type move, each data-object call failing,
// a failed storage write, and recording while another thread replays and clears.
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include "diag_records.hpp"
#include "history/HistoryService.hpp"
#include "history/HistoryStatus.hpp"
#include "history_fixture.hpp"
#include "session/AlarmSession.hpp"
#include "session/ChangeFilter.hpp"
#include "session/PropertySet.hpp"
#include "zr/datobj.h"
#include "zr/sim/clock.h"
#include "zr/sim/datobj.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;
namespace HS = kest::KsAlarm::HistoryStatus;

// One notification copied out of the callback, so a test can compare it after the change it came
// from is gone.
struct Told {
  uint32_t id;
  std::string name;
  uint32_t kind;
  // The oldest id as the service passes it: the tests expect 0 for a replayed entry and the id of
  // the oldest stored entry for a live one.
  uint32_t oldest;
};

// Keeps notices in the order they arrive. It has no lock of its own, so the threaded test reads it
// only after joining the other thread.
class Observer final : public IHistoryObserver {
 public:
  void onNewTransaction(uint32_t id, const SerializedChange& c, uint32_t oldest) override {
    told.push_back({id, c.name, c.kind, oldest});
  }
  void onClearHistory() override { ++clears; }
  // Keeps order and repeats, so one comparison also catches an entry told twice or out of turn.
  std::vector<uint32_t> ids() const {
    std::vector<uint32_t> out;
    for (const Told& t : told) out.push_back(t.id);
    return out;
  }
  std::vector<uint32_t> kinds() const {
    std::vector<uint32_t> out;
    for (const Told& t : told) out.push_back(t.kind);
    return out;
  }
  std::vector<Told> told;
  int clears = 0;
};

// The buffer size matters to the BUFFERED_OBJECT test alone; the other tests leave it at 0.
HistoryConfiguration config(uint32_t mode, uint32_t memory, uint32_t buffer = 0) {
  HistoryConfiguration c;
  c.storageMode = mode;
  c.memorySize = memory;
  c.bufferSize = buffer;
  return c;
}

class HistoryServiceTest : public ::testing::Test {
 protected:
  // The platform reset comes first in every test: the expected names starting at Vigil$0 and the
  // absolute object counts depend on it.
  void SetUp() override {
    zr_platform_reset();
    newSession();
  }
  // Replaces the property set and the session together, so recording settings changed on the old
  // set are gone afterwards. The context path "Line1" and the name "Temp" give the full name
  // "Line1.Temp" that the entries carry. A failed ASSERT leaves only this function, not the
  // calling test.
  void newSession() {
    props_ = Ref<PropertySet>(new PropertySet());
    session_ = AlarmSession::create("Temp", *props_, nullptr, Registry());
    ASSERT_TRUE(session_);
    ASSERT_TRUE(session_->setContextPath("Line1"));
  }
  // Goes through the service's record(), where the session's recording settings decide whether the
  // change is kept. The threaded test calls store() instead and needs no session.
  void record(HistoryService& h, uint32_t kind) {
    SessionChanged c;
    c.session = session_;
    c.kind = kind;
    c.time = clock_ms();
    h.record(c);
  }
  // A REPLAY_ONLY subscription tells its entries before subscribe() returns and registers nothing,
  // so a local observer is enough.
  static std::vector<uint32_t> replayIds(HistoryService& h) {
    Observer o;
    h.subscribe(o, HistorySubscriptionKind::REPLAY_ONLY);
    return o.ids();
  }
  Ref<PropertySet> props_;
  Ref<AlarmSession> session_;
};

// Gives the first n bytes as hex, or "missing" on any status but 0, so one string comparison
// covers both outcomes. n must not exceed the object's length.
std::string objectHeader(const char* name, uint32_t n) {
  DatObjInfo_typ fb{};
  fb.enable = 1;
  fb.pName = name;
  DatObjInfo(&fb);
  if (fb.status != 0) return "missing";
  return hex(reinterpret_cast<const uint8_t*>(fb.pDatObjMem), n);
}

// Three starts over the same history: the first records ids 1 to 3, the second replays them and
// adds 4, the third asks for a smaller size and gets a new object holding the newest entries.
TEST_F(HistoryServiceTest, PersistentHistoryAcrossARestartAndASmallerSize) {
  std::vector<uint32_t> stored;
  {
    HistoryService h;
    ASSERT_EQ(h.initialize("Line1", config(StorageMode::OBJECT, 4000)), 0);
    DatObjInfo_typ fb{};
    fb.enable = 1;
    fb.pName = "Vigil$0";
    DatObjInfo(&fb);
    ASSERT_EQ(fb.status, 0u);
    // The 4000 configured bytes plus the 12 bytes of header that headerSize() reports.
    EXPECT_EQ(fb.len, 4012u);
    EXPECT_EQ(fb.MemType, 2u);
    EXPECT_EQ(fb.Option, 0u);
    EXPECT_EQ(h.objects().headerSize(), 12u);
    EXPECT_EQ(objectHeader("Vigil$0", 10), "10 33 50 0F 4C 69 6E 65 31 00");
    // The bytes right after the header, read before anything is recorded: initialize() has already
    // laid out the area. A change of the stored format shows up here.
    EXPECT_EQ(hex(reinterpret_cast<const uint8_t*>(fb.pDatObjMem) + 12, 12), "E9 C0 58 20 00 01 00 00 01 B1 7E 15");

    // Subscribed while the history is empty, so everything it is told is live.
    Observer live;
    ASSERT_EQ(h.subscribe(live, HistorySubscriptionKind::REPLAY_AND_LIVE), 0);
    // The kinds are out of numeric order, so a mix-up of kinds and ids or a sorted replay would
    // show. The clock moves on 10 ms after each record.
    for (uint32_t kind : {2u, 4u, 3u}) {
      record(h, kind);
      zr_clock_advance_us(10000);
    }
    EXPECT_EQ(live.kinds(), (std::vector<uint32_t>{2, 4, 3}));
    EXPECT_EQ(live.ids(), (std::vector<uint32_t>{1, 2, 3}));
    for (const Told& t : live.told) {
      EXPECT_EQ(t.name, "Line1.Temp");
      // Id 1 stays the oldest throughout, as 4000 bytes hold all three entries.
      EXPECT_EQ(t.oldest, 1u);
    }
    stored = live.ids();
  }
  // The first service is already destroyed here, so the entries can come back only from the data
  // object.
  zr_sim_restart();
  newSession();
  {
    HistoryService h;
    ASSERT_EQ(h.initialize("Line1", config(StorageMode::OBJECT, 4000)), 0);
    EXPECT_STREQ(h.objects().object().name(), "Vigil$0");
    Observer replay;
    h.subscribe(replay, HistorySubscriptionKind::REPLAY_AND_LIVE);
    EXPECT_EQ(replay.ids(), stored);
    EXPECT_EQ(replay.kinds(), (std::vector<uint32_t>{2, 4, 3}));
    // Replayed entries carry 0 as oldest, although id 1 is the oldest one stored.
    EXPECT_EQ(replay.told[0].oldest, 0u);
    record(h, 2);
    // Numbering goes on from the stored entries: 3 was the last id, so the next is 4 and not 1.
    EXPECT_EQ(replay.told.back().id, 4u);
  }
  zr_sim_restart();
  // Cleared so that the count below covers this start alone.
  zr_diag_clear();
  {
    HistoryService h;
    ASSERT_EQ(h.initialize("Line1", config(StorageMode::OBJECT, 1000)), 0);
    EXPECT_EQ(zrtest::diagRecords(HS::EV_STORAGE_CHANGED).size(), 1u);
    EXPECT_STREQ(h.objects().object().name(), "Vigil$1");
    EXPECT_EQ(objectHeader("Vigil$0", 4), "missing");
    // Of the ids 1 to 4, only the newest that fit into 1000 bytes are carried over.
    EXPECT_EQ(replayIds(h), (std::vector<uint32_t>{3, 4}));
    newSession();
    record(h, 2);
    // The small area holds two of these entries, so recording id 5 pushes out id 3.
    EXPECT_EQ(replayIds(h), (std::vector<uint32_t>{4, 5}));
  }
}

// A history object whose tag was damaged is taken again at the next start (its entries
// kept, the repair logged) instead of being left beside a new, empty object.
TEST_F(HistoryServiceTest, AHistoryObjectWithADamagedTagIsTakenAgain) {
  std::vector<uint32_t> stored;
  {
    HistoryService h;
    ASSERT_EQ(h.initialize("Line1", config(StorageMode::OBJECT, 4000)), 0);
    for (uint32_t kind : {2u, 4u, 3u}) record(h, kind);
    stored = replayIds(h);
    ASSERT_EQ(stored.size(), 3u);
  }
  // The service is gone before the restart, so the byte changed below lies in an object that no
  // service is using.
  zr_sim_restart();
  DatObjInfo_typ info{};
  info.enable = 1;
  info.pName = "Vigil$0";
  DatObjInfo(&info);
  ASSERT_EQ(info.status, 0u);
  // Flips a single bit: the second header byte goes from hex 33 to 73.
  reinterpret_cast<uint8_t*>(info.pDatObjMem)[1] ^= 0x40;  // the tag
  // Counted before the new start, so an additional object created beside the damaged one would
  // raise the number.
  const UDINT objects = zr_datobj_count();
  newSession();
  zr_diag_clear();
  HistoryService h;
  ASSERT_EQ(h.initialize("Line1", config(StorageMode::OBJECT, 4000)), 0);
  EXPECT_STREQ(h.objects().object().name(), "Vigil$0");
  EXPECT_EQ(zr_datobj_count(), objects) << "no second object";
  // The repair writes the original header bytes back into the object.
  EXPECT_EQ(objectHeader("Vigil$0", 4), "10 33 50 0F");
  EXPECT_EQ(replayIds(h), stored);
  EXPECT_EQ(zrtest::diagRecords(HS::EV_OBJECT_REPAIRED).size(), 1u);
}

TEST_F(HistoryServiceTest, RecordingSettingsDecide) {
  HistoryService h;
  ASSERT_EQ(h.initialize("Line1", config(StorageMode::RAM, 4000)), 0);
  Observer o;
  h.subscribe(o, HistorySubscriptionKind::LIVE_ONLY);
  // Kinds 0, 1 and 7 give no entry under the default settings either.
  for (uint32_t kind : {0u, 1u, 6u, 7u}) record(h, kind);  // "Update" is off by default
  EXPECT_TRUE(o.told.empty());
  // The session was created on this property set, so a change here counts from the next record on,
  // without a new session.
  props_->setRecording(Recording::UPDATE, true);
  props_->setRecording(Recording::ACTIVE_TO_INACTIVE, false);
  for (uint32_t kind : {2u, 3u, 4u, 5u, 6u}) record(h, kind);
  // Kind 3 is missing because ACTIVE_TO_INACTIVE is off, and kind 6 is there because UPDATE is now
  // on.
  EXPECT_EQ(o.kinds(), (std::vector<uint32_t>{2, 4, 5, 6}));
}

TEST_F(HistoryServiceTest, SubscriptionKindsAndClearing) {
  HistoryService h;
  ASSERT_EQ(h.initialize("Line1", config(StorageMode::RAM, 4000)), 0);
  // These two become ids 1 and 2 before anybody subscribes, so only a replay can tell them.
  record(h, 2);
  record(h, 3);
  Observer both, replayOnly, liveOnly;
  h.subscribe(both, HistorySubscriptionKind::REPLAY_AND_LIVE);
  h.subscribe(replayOnly, HistorySubscriptionKind::REPLAY_ONLY);
  h.subscribe(liveOnly, HistorySubscriptionKind::LIVE_ONLY);
  h.subscribe(liveOnly, HistorySubscriptionKind::LIVE_ONLY);  // twice: told twice
  // Id 3 reaches the live subscribers only: "both" once and "liveOnly" once for each of its two
  // registrations.
  record(h, 4);
  EXPECT_EQ(both.ids(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(replayOnly.ids(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(replayOnly.told[1].oldest, 0u);
  EXPECT_EQ(liveOnly.ids(), (std::vector<uint32_t>{3, 3}));
  // Takes away one of the two registrations. The other stays, which is why liveOnly is still told
  // of the clearing and of id 4, once each.
  h.unsubscribe(liveOnly);
  h.unsubscribe(replayOnly);  // not registered: ignored
  h.clearHistory();
  EXPECT_EQ(both.clears, 1);
  EXPECT_EQ(liveOnly.clears, 1);
  // A REPLAY_ONLY observer was never registered, so a clearing does not reach it.
  EXPECT_EQ(replayOnly.clears, 0);
  EXPECT_TRUE(replayIds(h).empty());
  // Clearing removes the entries but does not restart the numbering: the next id is 4.
  record(h, 5);
  EXPECT_EQ(liveOnly.ids(), (std::vector<uint32_t>{3, 3, 4}));

  HistoryService none;  // never initialised
  Observer o;
  none.subscribe(o, HistorySubscriptionKind::REPLAY_AND_LIVE);
  record(none, 2);
  none.clearHistory();
  EXPECT_TRUE(o.told.empty());
  // Without storage the record is dropped, but the subscription holds and the clearing is still
  // told.
  EXPECT_EQ(o.clears, 1);
}

TEST_F(HistoryServiceTest, RamHistoryStartsEmptyEveryTime) {
  {
    HistoryService h;
    ASSERT_EQ(h.initialize("Line1", config(StorageMode::RAM, 4000)), 0);
    record(h, 2);
    EXPECT_EQ(replayIds(h).size(), 1u);
  }
  zr_sim_restart();
  newSession();
  HistoryService h;
  ASSERT_EQ(h.initialize("Line1", config(StorageMode::RAM, 4000)), 0);
  EXPECT_TRUE(replayIds(h).empty());
  record(h, 2);
  // A RAM history begins at id 1 again after a restart, unlike one in a data object.
  EXPECT_EQ(replayIds(h), std::vector<uint32_t>{1});
  // RAM mode creates no data object at all.
  EXPECT_EQ(zr_datobj_count(), 0u);
}

TEST_F(HistoryServiceTest, MemoryTypeChangeMovesTheObjectAndKeepsEveryEntry) {
  {
    HistoryService h;
    ASSERT_EQ(h.initialize("Line1", config(StorageMode::OBJECT_USER_ROM, 4000)), 0);
    for (int i = 0; i < 5; ++i) record(h, 2);
  }
  zr_diag_clear();
  HistoryService h;
  ASSERT_EQ(h.initialize("Line1", config(StorageMode::OBJECT, 4000)), 0);
  // A change of memory type alone, with the size still 4000, counts as a move and not as a storage
  // change, so name, ids and entries all stay.
  EXPECT_EQ(zrtest::diagRecords(HS::EV_OBJECT_MOVED).size(), 1u);
  EXPECT_EQ(zrtest::diagRecords(HS::EV_STORAGE_CHANGED).size(), 0u);
  EXPECT_STREQ(h.objects().object().name(), "Vigil$0");
  DatObjInfo_typ fb{};
  fb.enable = 1;
  fb.pName = "Vigil$0";
  DatObjInfo(&fb);
  EXPECT_EQ(fb.MemType, 2u);
  EXPECT_EQ(replayIds(h), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(HistoryServiceTest, BufferedHistoryKeepsItsEntriesAndAnOrphanBufferGoes) {
  {
    HistoryService h;
    ASSERT_EQ(h.initialize("Line1", config(StorageMode::BUFFERED_OBJECT, 4000, 2000)), 0);
    // The object takes the first name and its buffer the next one.
    EXPECT_STREQ(h.objects().buffer().name(), "Vigil$1");
    for (int i = 0; i < 3; ++i) record(h, 2);
  }
  zr_sim_restart();
  {
    HistoryService h;
    ASSERT_EQ(h.initialize("Line1", config(StorageMode::BUFFERED_OBJECT, 4000, 2000)), 0);
    EXPECT_EQ(replayIds(h), (std::vector<uint32_t>{1, 2, 3}));
    // Removes the history object by name and leaves its buffer Vigil$1 behind as an orphan for the
    // next start.
    DataObject object("Vigil$0");
    ASSERT_EQ(object.remove(), 0);
  }
  HistoryService h;
  ASSERT_EQ(h.initialize("Line1", config(StorageMode::BUFFERED_OBJECT, 4000, 2000)), 0);
  EXPECT_STREQ(h.objects().object().name(), "Vigil$0");
  // Vigil$0 is free again and is reused, while the new buffer gets a fresh name instead of the
  // orphan's.
  EXPECT_STREQ(h.objects().buffer().name(), "Vigil$2");
  EXPECT_EQ(zr_datobj_count(), 2u);  // the orphan Vigil$1 is gone
  EXPECT_TRUE(replayIds(h).empty());
}

// Each data-object call failing where the service uses it.
TEST_F(HistoryServiceTest, DataObjectFailuresAreLoggedAndRefused) {
  struct Case {
    const char* point;
    uint32_t priorMode;  // the history as it stood before (RAM: none)
    uint32_t mode, memory;
    int32_t event;
  };
  // datobj.create appears twice because the event depends on the situation: EV_CREATE_FAILED with
  // no earlier history, EV_CREATE_NEW_FAILED when 4000 bytes shrink to 2000. Earlier histories are
  // made with 4000 bytes, so only the rows with 2000 change the size.
  const Case cases[] = {
      {"datobj.create", StorageMode::RAM, StorageMode::OBJECT, 4000, HS::EV_CREATE_FAILED},
      {"datobj.write", StorageMode::RAM, StorageMode::OBJECT, 4000, HS::EV_CREATE_FAILED},
      {"datobj.info", StorageMode::OBJECT, StorageMode::OBJECT, 4000, HS::EV_OPEN_FAILED},
      {"datobj.read", StorageMode::OBJECT, StorageMode::OBJECT, 4000, HS::EV_OPEN_FAILED},
      {"datobj.attach", StorageMode::OBJECT, StorageMode::OBJECT, 4000, HS::EV_OPEN_FAILED},
      {"datobj.move", StorageMode::OBJECT_USER_ROM, StorageMode::OBJECT, 4000, HS::EV_MOVE_FAILED},
      {"datobj.delete", StorageMode::OBJECT, StorageMode::OBJECT, 2000, HS::EV_DELETE_OLD_FAILED},
      {"datobj.create", StorageMode::OBJECT, StorageMode::OBJECT, 2000, HS::EV_CREATE_NEW_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + " " + std::to_string(c.event));
    // SetUp runs once per test and not per row, so each row resets the platform itself.
    zr_platform_reset();
    newSession();
    if (c.priorMode != StorageMode::RAM) {
      HistoryService before;
      ASSERT_EQ(before.initialize("Line1", config(c.priorMode, 4000)), 0);
      record(before, 2);
    }
    const uint32_t objects = zr_datobj_count();
    zr_diag_clear();
    // Armed only after the earlier service is finished, so the fault hits a call made by the
    // service under test.
    zr_fault_arm(c.point, 1);
    HistoryService h;
    EXPECT_EQ(h.initialize("Line1", config(c.mode, c.memory)), HS::MEMORY_INIT);
    EXPECT_FALSE(h.hasStorage());
    const auto events = zrtest::diagRecords(c.event);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_GE(events[0].arg_count, 1u);
    // The failing call's status rides along as origin (an event without one carries "-").
    EXPECT_EQ(events[0].args[0].kind, ZR_DIAG_ARG_INT);
    EXPECT_EQ(events[0].args[0].i, int32_t(DATOBJ_ERR_IO));
    // Makes sure the error came from the armed call and not from some other cause.
    EXPECT_EQ(zr_fault_fired(), std::string(c.point));
    // A failed change keeps the old objects and drops the new ones.
    EXPECT_EQ(zr_datobj_count(), objects);
    // Nothing may stay armed when the old history is opened again below.
    zr_fault_clear_all();
    if (c.priorMode != StorageMode::RAM) {
      HistoryService again;
      ASSERT_EQ(again.initialize("Line1", config(c.priorMode, 4000)), 0);
      // The entry from before the failed start is still there under its old id.
      EXPECT_EQ(replayIds(again), std::vector<uint32_t>{1});
    }
  }
}

TEST_F(HistoryServiceTest, FailedWriteIsLoggedOnceAndOnlyStoredChangesArePassedOn) {
  HistoryService h;
  ASSERT_EQ(h.initialize("Line1", config(StorageMode::OBJECT, 4000)), 0);
  Observer o;
  h.subscribe(o, HistorySubscriptionKind::LIVE_ONLY);
  record(h, 2);
  zr_diag_clear();
  zr_fault_arm("datobj.write", 3);
  // All three writes fail, yet only one event is expected, so a lasting fault does not flood the
  // log.
  for (int i = 0; i < 3; ++i) record(h, 3);
  const auto events = zrtest::diagRecords(HS::EV_OPEN_FAILED);
  ASSERT_EQ(events.size(), 1u);
  ASSERT_GE(events[0].arg_count, 1u);
  EXPECT_EQ(events[0].args[0].i, 20611);  // the area's status as origin
  EXPECT_EQ(o.ids(), std::vector<uint32_t>{1});
  record(h, 4);
  record(h, 5);
  ASSERT_EQ(o.told.size(), 3u);
  EXPECT_EQ(o.kinds(), (std::vector<uint32_t>{2, 4, 5}));
  // Every id the observer saw is an entry of the storage.
  EXPECT_EQ(replayIds(h), o.ids());
  // Only rising order is required here, so it stays open whether a failed write uses up an id.
  EXPECT_LT(o.told[0].id, o.told[1].id);
  EXPECT_LT(o.told[1].id, o.told[2].id);
}

class ReplayChecker final : public IHistoryObserver {
 public:
  void onNewTransaction(uint32_t id, const SerializedChange&, uint32_t) override {
    // The first id may be any number, as older entries can be overwritten or cleared; after that
    // each must be one higher. Told 5, 6, 8, it marks the replay broken at 8.
    if (!ids.empty() && id != ids.back() + 1) broken = true;
    ids.push_back(id);
  }
  void onClearHistory() override {}
  std::vector<uint32_t> ids;
  bool broken = false;
};

TEST_F(HistoryServiceTest, RecordingWhileAnotherThreadReplaysAndClears) {
  HistoryService h;
  ASSERT_EQ(h.initialize("Line1", config(StorageMode::RAM, 4000)), 0);
  Observer live;
  h.subscribe(live, HistorySubscriptionKind::LIVE_ONLY);
  std::atomic<bool> done{false};
  std::atomic<int> brokenReplays{0}, replays{0};
  std::thread background([&] {
    // Runs until the writer is done but at least ten times, so a fast writer cannot leave replay
    // and clearing untested: round i = 6 always clears.
    for (int i = 0; !done.load() || i < 10; ++i) {
      ReplayChecker r;
      // The checker belongs to this thread alone; results cross over only through the atomic
      // counters.
      h.subscribe(r, HistorySubscriptionKind::REPLAY_ONLY);
      if (r.broken) ++brokenReplays;
      ++replays;
      if (i % 7 == 6) h.clearHistory();
    }
  });
  SerializedChange c = change("Line1.Temp", 2);
  // store() skips the recording settings, so each of the 3000 calls must produce a notice.
  for (int i = 0; i < 3000; ++i) h.store(c);
  // Must be set before the join, or the background loop would never end.
  done = true;
  background.join();
  EXPECT_EQ(brokenReplays.load(), 0);
  EXPECT_GE(replays.load(), 10);
  ASSERT_EQ(live.told.size(), 3000u);
  // Ids keep rising across the clearings made by the other thread. ASSERT stops at the first
  // violation instead of reporting thousands.
  for (size_t i = 1; i < live.told.size(); ++i) ASSERT_GT(live.told[i].id, live.told[i - 1].id);
}

}  // namespace
