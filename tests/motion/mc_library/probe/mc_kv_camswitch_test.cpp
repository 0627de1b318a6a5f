// The extended cam switch: its record lists alone, and the block on a drive channel wired
// by hand (the virtual axis as the master, the real axis's drive owning the outputs); the
// NC manager's outcome of each list and the drive's cyclic values are given by the test.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "../core/mc_channel_rig.hpp"
#include "mc_cycdata.h"
#include "mc_kv_camswitch_math.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_probe_kv.h"
#include "probe_lock_round.hpp"

namespace {

void fill_records(MC_KV_CAM_RECORD* r, unsigned cams) {
  for (unsigned k = 0; k < MC_KV_CAM_RECORDS; ++k)
    for (unsigned m = 0; m < MC_KV_CAMS; ++m) {
      r[k].FirstOnPosition[m] = m < cams ? 2.0f * static_cast<float>(m) : 0.0f;
      r[k].LastOnPosition[m] = m < cams ? 2.0f * static_cast<float>(m) + 1.0f : 0.0f;
    }
}

// Lists of five full records: each list is closed after more than 126 entries (never
// above 129), the next resumes at the same record and cam, and together they hold every
// record head, every cam and every count once.
TEST(McCamSwitchKvMath, FiveFullRecordsInSeveralLists) {
  auto rec = std::make_unique<MC_KV_CAM_RECORD[]>(MC_KV_CAM_RECORDS);
  fill_records(rec.get(), 64);
  McKvCamCursor c{0, 0, 0, 4};
  std::vector<McCamEntry> all;
  std::vector<unsigned> sizes;
  while (!McKvCamRecordsDone(&c)) {
    McCamEntry e[MC_KV_LIST_FULL + 3];
    const unsigned n = McKvCamRecordsFill(5, rec.get(), 100.0f, &c, 0, e);
    sizes.push_back(n);
    all.insert(all.end(), e, e + n);
    ASSERT_LT(sizes.size(), 20u);
  }
  ASSERT_GE(sizes.size(), 8u);
  for (size_t i = 0; i + 1 < sizes.size(); ++i) {
    EXPECT_GT(sizes[i], 126u) << i;
    EXPECT_LE(sizes[i], 129u) << i;
  }
  EXPECT_EQ(all.size(), 5u * (2u + 3u * 64u + 1u));
  unsigned counts64 = 0, cams = 0;
  for (const McCamEntry& e : all) {
    if (e.par == McCamconPar(5, 8) && e.value == 64) ++counts64;
    if (e.par == McCamconPar(5, 9)) ++cams;
  }
  EXPECT_EQ(counts64, 10u) << "the head's maximum and the count of 64 cams, per record";
  EXPECT_EQ(cams, 320u);
}

TEST(McCamSwitchKvMath, RecordCountAndTrackStart) {
  struct C {
    unsigned cams;
    uint32_t count;
  } const cases[] = {{0, 0}, {1, 1}, {64, 64}, {17, 17}};
  auto rec = std::make_unique<MC_KV_CAM_RECORD[]>(MC_KV_CAM_RECORDS);
  for (const C& k : cases) {
    fill_records(rec.get(), k.cams);
    McKvCamCursor c{2, 0, 0, 2};
    std::vector<McCamEntry> e(200);
    unsigned n = 0;
    while (!McKvCamRecordsDone(&c)) n += McKvCamRecordsFill(1, rec.get(), 10.0f, &c, 0, e.data() + n);
    ASSERT_EQ(n, 3u + 3u * k.cams) << k.cams;
    EXPECT_EQ(e[0].par, McCamconPar(1, 15));
    EXPECT_EQ(e[0].value, 2u);
    EXPECT_EQ(e[n - 1].par, McCamconPar(1, 8));
    EXPECT_EQ(e[n - 1].value, k.count) << "the count entry always";
  }
  EXPECT_EQ(McKvTrackStart(1.25f, 0.005f, 100, 0, 0), 125);
  EXPECT_EQ(McKvTrackStart(-1.25f, 0.005f, 100, 0, 0), -125);
  EXPECT_EQ(McKvTrackStart(1.25f, 0.005f, 100, 36000, 72000), 125 + 108000);
}

struct Entry {
  uint16_t par;
  uint32_t value;
};
using List = std::vector<Entry>;

class McCamSwitchKv : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      rig.obj(i)->factor = 100;
      rig.obj(i)->invFactor = 0.01f;
      rig.obj(i)->halfInvFactor = 0.005f;
    }
  }
  std::unique_ptr<MC_KV_DigitalCamSwitch_typ> block(unsigned cams, unsigned records = 1) {
    auto b = std::make_unique<MC_KV_DigitalCamSwitch_typ>();
    std::memset(b.get(), 0, sizeof *b);
    b->Axis = rig.ax(1);
    b->OutputAxis = rig.ax(0);
    b->OutputModule = 2;
    b->OutputNumber = 3;
    b->Hysteresis = 0.5f;
    fill_records(b->Records, 0);
    for (unsigned r = 0; r < records; ++r)
      for (unsigned m = 0; m < cams; ++m) {
        b->Records[r].FirstOnPosition[m] = 10.0f * static_cast<float>(m);
        b->Records[r].LastOnPosition[m] = 10.0f * static_cast<float>(m) + 5.0f;
      }
    b->EnableDigitalOutput = 1;
    b->Enable = 1;
    return b;
  }
  void serve() {
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    if (rig.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) {
      List v;
      for (unsigned i = 0; i < rig.entries(); ++i) {
        const MC_PAR_ENTRY& e = rig.list().entry[i];
        uint32_t x = 0;
        std::memcpy(&x, e.Value, std::min<unsigned>(e.ValueLength, 4));
        v.push_back({e.ParID, x});
      }
      lists.push_back(v);
      if (!hold) rig.accept();
    }
    served = rig.calls.size();
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  void step(MC_KV_DigitalCamSwitch_typ& b) {
    MC_KV_DigitalCamSwitch(&b);
    serve();
  }
  void running(MC_KV_DigitalCamSwitch_typ& b) {
    for (int i = 0; i < 60 && b.state != 18 && !b.Error; ++i) step(b);
    ASSERT_EQ(b.state, 18u) << b.ErrorID;
  }
  static const Entry* find(const List& l, uint16_t par) {
    for (const Entry& e : l)
      if (e.par == par) return &e;
    return nullptr;
  }
  static std::vector<uint32_t> values(const std::vector<List>& ls, uint16_t par) {
    std::vector<uint32_t> v;
    for (const List& l : ls)
      for (const Entry& e : l)
        if (e.par == par) v.push_back(e.value);
    return v;
  }
  mctest::ChannelRig rig;
  size_t served = 0;
  bool hold = false;  // lists handed over stay unanswered
  std::vector<List> lists;
};

TEST_F(McCamSwitchKv, ConfigurationInOneListWithTheBitFunctions) {
  auto b = block(3);
  b->OutputParID = 1234;
  b->EnableParIDOutput = 1;
  running(*b);
  EXPECT_TRUE(b->InOperation);
  ASSERT_EQ(lists.size(), 2u) << "three cams and the configuration fit one list, then the cyclic read";
  const List& l = lists.front();
  const uint16_t s = b->camSlot;
  EXPECT_EQ(l.front().par, 777u);
  EXPECT_EQ(l.front().value, 0xA200u + s);
  EXPECT_EQ(find(l, 0xA200u + s + 8u)->value, 412u) << "the virtual master's position on its own drive";
  EXPECT_EQ(b->bitNeeded, 3u);
  const uint16_t f1 = McKvBitPar(b->bitSlot[0], 0), f2 = McKvBitPar(b->bitSlot[1], 0),
                 f3 = McKvBitPar(b->bitSlot[2], 0);
  const unsigned p = b->bitPos[0];
  EXPECT_EQ(p, 1u) << "the channel's first bit position";
  EXPECT_EQ(find(l, f1 + 8u * p)->value, 255u);
  EXPECT_EQ(find(l, f1 + 8u * (8 + p))->value, p - 1u);
  EXPECT_EQ(find(l, f1 + 8u * (16 + p))->value, 0xA200u + s + 96u) << "the cam output";
  EXPECT_EQ(find(l, f1)->value, 4u);
  EXPECT_EQ(find(l, 1234)->value, f2 + 8u * (26u + b->bitPos[1])) << "the parameter output on function 2";
  EXPECT_EQ(find(l, 5776u + 16u + 2u)->value, f3 + 8u * (26u + b->bitPos[2])) << "the digital output on 3";
  EXPECT_EQ(find(l, 6010)->value, 0x0Cu);
  EXPECT_EQ(find(l, f3)->value, 9u);
  EXPECT_EQ(l.back().par, f3);
  EXPECT_EQ(values(lists, static_cast<uint16_t>(0xA200u + s))[0], 0u);
  EXPECT_EQ(values(lists, static_cast<uint16_t>(0xA200u + s)).back(), 2u) << "cam-controller mode 2";
  EXPECT_EQ(rig.calls.front().fb, 106u);
  EXPECT_EQ(rig.calls.front().action, 2560u);
  // the output state: bit p - 1 of function 1's result, the active record from parameter 18
  rig.mcmod(0)->cyc.image[b->readOffsetBits] = static_cast<uint8_t>(1u << (p - 1u));
  rig.mcmod(0)->cyc.image[b->readOffsetRecord] = 3;
  b->ReadOutputState = 1;
  step(*b);
  EXPECT_TRUE(b->OutputState);
  EXPECT_EQ(b->ActiveRecord, 3u);
}

TEST_F(McCamSwitchKv, RecordOf64CamsWritesCount64) {
  auto b = block(64);
  running(*b);
  const uint16_t p8 = static_cast<uint16_t>(0xA200u + b->camSlot + 64u);
  const std::vector<uint32_t> v = values(lists, p8);
  ASSERT_EQ(v.size(), 10u) << "head and count of five records";
  EXPECT_EQ(v[1], 64u);
  for (size_t i = 3; i < v.size(); i += 2) EXPECT_EQ(v[i], 0u) << i;
}

// Five records of many cams: record lists handed over after more than 126 entries each,
// the configuration behind the last records when that list holds at most 95 entries,
// else in a list of its own; never a list above 134 entries.
TEST_F(McCamSwitchKv, FiveFullRecordsGoOutInSeveralLists) {
  int shared = 0, separate = 0;
  for (unsigned cams : {64u, 63u, 62u, 61u, 60u, 59u}) {
    lists.clear();
    auto b = block(cams, 5);
    running(*b);
    const uint16_t c0 = static_cast<uint16_t>(0xA200u + b->camSlot);
    const auto is_record = [&](uint16_t par) {
      return par == 777u || par == c0 + 120u || par == c0 + 64u || par == c0 + 72u || par == c0 + 80u ||
             par == c0 + 88u;
    };
    size_t records = 0;
    while (records < lists.size() && find(lists[records], static_cast<uint16_t>(c0 + 72u))) ++records;
    ASSERT_GE(records, 7u) << cams;
    for (size_t i = 0; i < lists.size(); ++i) EXPECT_LE(lists[i].size(), 134u) << cams << " list " << i;
    for (size_t i = 0; i + 1 < records; ++i) EXPECT_GT(lists[i].size(), 126u) << cams << " list " << i;
    EXPECT_EQ(values(lists, static_cast<uint16_t>(c0 + 72u)).size(), 5u * cams);
    const List& last = lists[records - 1];
    size_t head = 0;
    while (head < last.size() && is_record(last[head].par)) ++head;
    if (head < last.size()) {
      ++shared;
      EXPECT_LE(head, 95u) << cams << ": the configuration behind the records";
    } else {
      ++separate;
      EXPECT_GT(last.size(), 95u) << cams;
      ASSERT_GT(lists.size(), records);
      EXPECT_EQ(lists[records].back().par, McKvBitPar(b->bitSlot[1], 0)) << cams << ": a list of its own";
    }
    b->Enable = 0;
    for (int i = 0; i < 10 && b->Busy; ++i) step(*b);
  }
  EXPECT_GT(shared, 0);
  EXPECT_GT(separate, 0);
}

TEST_F(McCamSwitchKv, NinthBlockOnAChannelIsRefused) {
  std::vector<std::unique_ptr<MC_KV_DigitalCamSwitch_typ>> bs;
  for (int k = 0; k < 9; ++k) {
    bs.push_back(block(1));
    bs.back()->OutputModule = bs.back()->OutputNumber = 0;  // the collecting function only
  }
  for (int i = 0; i < 400; ++i)
    for (auto& b : bs)
      if (b->state != 18 && !b->Error) step(*b);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(bs[static_cast<size_t>(k)]->state, 18u) << k;
  EXPECT_TRUE(bs[8]->Error);
  EXPECT_EQ(bs[8]->ErrorID, 29233u);
  std::vector<unsigned> pos;
  for (int k = 0; k < 8; ++k) pos.push_back(bs[static_cast<size_t>(k)]->bitPos[0]);
  std::sort(pos.begin(), pos.end());
  for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(pos[k], k + 1u) << "one bit position each";
  EXPECT_EQ(rig.mcmod(0)->kvCamSwitch.bitCount, 1u) << "one shared collecting function";
  // a block that stops frees its index; the ninth then takes it and its cam controller
  const uint16_t slot = bs[3]->camSlot;
  bs[3]->Enable = 0;
  for (int i = 0; i < 10 && bs[3]->state != 0; ++i) step(*bs[3]);
  ASSERT_EQ(bs[3]->state, 0u);
  bs[8]->Enable = 0;
  step(*bs[8]);
  bs[8]->Enable = 1;
  running(*bs[8]);
  EXPECT_EQ(bs[8]->camSlot, slot);
}

TEST_F(McCamSwitchKv, CommandsWhileRunning) {
  struct C {
    const char* what;
    uint8_t select, update, record, active;
    uint16_t error;
  } const cases[] = {
      {"select", 1, 0, 2, 0, 0},
      {"rewrite another record", 0, 1, 1, 0, 0},
      {"rewrite the active record", 0, 1, 0, 0, 29217},
      {"record 5", 0, 1, 5, 0, 29217},
      {"both at once", 1, 1, 1, 0, 29256},
  };
  for (const C& c : cases) {
    lists.clear();
    auto b = block(2);
    running(*b);
    rig.mcmod(0)->cyc.image[b->readOffsetRecord] = c.active;
    b->RecordNumber = c.record;
    b->SelectRecord = c.select;
    b->UpdateRecord = c.update;
    const size_t before = lists.size();
    for (int i = 0; i < 10 && !b->Error && !b->RecordSelected && !b->RecordUpdated; ++i) step(*b);
    if (c.error) {
      EXPECT_TRUE(b->Error) << c.what;
      EXPECT_EQ(b->ErrorID, c.error) << c.what;
      ASSERT_GT(lists.size(), before) << c.what;
      EXPECT_EQ(find(lists.back(), 5776u + 16u + 2u)->value, 292u) << c.what << ": stopped first";
      EXPECT_FALSE(b->InOperation);
    } else {
      EXPECT_FALSE(b->Error) << c.what << " " << b->ErrorID;
      EXPECT_TRUE(c.select ? b->RecordSelected : b->RecordUpdated) << c.what;
      const uint16_t s = b->camSlot;
      if (c.select) EXPECT_EQ(find(lists.back(), 0xA200u + s + 128u)->value, c.record);
      else EXPECT_EQ(find(lists.back(), 0xA200u + s + 120u)->value, c.record) << "the record rewritten";
      b->SelectRecord = b->UpdateRecord = 0;
      step(*b);
      EXPECT_FALSE(b->RecordSelected || b->RecordUpdated) << c.what << ": cleared when the input falls";
      EXPECT_TRUE(b->InOperation);
    }
    b->Enable = 0;
    for (int i = 0; i < 10 && (b->Busy || b->Error); ++i) step(*b);
  }
}

// The track options and a changed output enable go out in one list each while the block
// keeps running; a changed MasterParID stops the output first and reports 29266.
TEST_F(McCamSwitchKv, TrackOptionsOutputEnableAndMasterParID) {
  auto b = block(2);
  running(*b);
  const uint16_t s = b->camSlot;
  b->FilterTime = 0.25f;
  b->Hysteresis = 1.0f;
  b->UpdateTrackOptions = 1;
  for (int i = 0; i < 5 && !b->TrackOptionsUpdated; ++i) step(*b);
  ASSERT_TRUE(b->TrackOptionsUpdated);
  const List& t = lists.back();
  ASSERT_EQ(t.size(), 4u);
  float v = 0;
  std::memcpy(&v, &find(t, 0xA200u + s + 48u)->value, 4);
  EXPECT_FLOAT_EQ(v, 0.25f) << "the filter time unchanged";
  std::memcpy(&v, &find(t, 0xA200u + s + 56u)->value, 4);
  EXPECT_FLOAT_EQ(v, 100.0f) << "hysteresis x the master's factor";
  b->UpdateTrackOptions = 0;
  step(*b);
  EXPECT_FALSE(b->TrackOptionsUpdated);
  b->EnableDigitalOutput = 0;
  step(*b);
  step(*b);
  ASSERT_EQ(lists.back().size(), 1u);
  EXPECT_EQ(lists.back()[0].par, McKvBitPar(b->bitSlot[1], b->bitPos[1])) << "operand a of the block's bit";
  EXPECT_EQ(lists.back()[0].value, 0u);
  EXPECT_TRUE(b->InOperation);
  b->MasterParID = 1234;
  for (int i = 0; i < 5 && !b->Error; ++i) step(*b);
  EXPECT_EQ(b->ErrorID, 29266u);
  EXPECT_EQ(find(lists.back(), 5776u + 16u + 2u)->value, 292u) << "stopped first";
}

TEST_F(McCamSwitchKv, InvalidOutputRefused) {
  auto b = block(1);
  b->OutputModule = 1;  // drive-type code 0 needs modules 2 to 4
  step(*b);
  EXPECT_TRUE(b->Error);
  EXPECT_EQ(b->ErrorID, 29217u);
  EXPECT_TRUE(lists.empty());
}

// The locks of the extended cam switch that leaves a lock-holding state on an error or a
// lost network: its own list while the configuration, an update or the stop travels
// (17), the list and the cyclic-data lock while the cyclic read's list travels (7), the
// cyclic-data lock while the read areas rotate (8). Each is given back by the call that
// leaves the state, once: a holder that has since taken the lock under the block's old
// ticket keeps it over the block's further calls in its error state (Enable TRUE).
struct KvCamHeldRow {
  const char* name;
  int what;  // 0 the configuration, 1 an update, 2 the stop, 3 the cyclic read's list, 4 the rotation
  bool rejected;  // the list rejected, else the network lost
};
class McCamSwitchKvHeld : public McCamSwitchKv, public ::testing::WithParamInterface<KvCamHeldRow> {};

TEST_P(McCamSwitchKvHeld, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  const KvCamHeldRow& r = GetParam();
  auto b = block(2);
  if (r.what == 1 || r.what == 2) {
    running(*b);
    if (HasFatalFailure()) return;
    hold = true;
    if (r.what == 1) b->UpdateTrackOptions = 1;
    else b->Enable = 0;
    step(*b);
    b->Enable = 1;  // enabled again while the stop travels
  } else {
    hold = r.what == 0;
    const uint8_t at = r.what == 0 ? 17 : r.what == 3 ? 7 : 8;
    if (r.what == 3) {
      for (int i = 0; i < 10 && b->state != 17; ++i) step(*b);
      hold = true;  // the configuration accepted, the cyclic read's list unanswered
    }
    for (int i = 0; i < 10 && b->state != at && !b->Error; ++i) step(*b);
  }
  const uint8_t at = r.what <= 2 ? 17 : r.what == 3 ? 7 : 8;
  ASSERT_EQ(b->state, at) << r.name << " " << b->ErrorID;
  ASSERT_EQ(rig.obj(0)->parListLock.lock, at == 8 ? 0u : 1u) << r.name;
  ASSERT_EQ(rig.mcmod(0)->cyc.lock.lock, at == 7 || at == 8 ? 1u : 0u) << r.name;
  if (r.rejected) rig.reject();
  else rig.axes[0].put8(NC_AX_NET_UP, 0);
  MC_KV_DigitalCamSwitch(b.get());
  ASSERT_TRUE(b->Error) << r.name;
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << r.name << ": the list given back with the state";
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 0u) << r.name << ": the cyclic-data lock given back";
  ORV10AXIS_typ* ax = rig.ax(0);
  uint8_t list = 0, held_cyc = 0;
  holdAtTicket([&](uint8_t* t) { return lockMcObjParArray(ax, t); },
               [&](uint8_t t) { return unlockMcObjParArray(ax, t); }, b->listTicket, &list);
  if (HasFatalFailure()) return;
  holdAtTicket([&](uint8_t* t) { return lockCyclData(ax, t); }, [&](uint8_t t) { return unlockCyclData(ax, t); },
               b->cycTicket, &held_cyc);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 5; ++i) MC_KV_DigitalCamSwitch(b.get());
  EXPECT_TRUE(b->Error) << r.name;
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << r.name << ": the holder keeps its list lock";
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 1u) << r.name << ": the holder keeps its cyclic-data lock";
  EXPECT_EQ(unlockMcObjParArray(ax, list), 1);
  EXPECT_EQ(unlockCyclData(ax, held_cyc), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, McCamSwitchKvHeld,
                         ::testing::Values(KvCamHeldRow{"configuration_network_lost", 0, false},
                                           KvCamHeldRow{"update_network_lost", 1, false},
                                           KvCamHeldRow{"stop_network_lost", 2, false},
                                           KvCamHeldRow{"stop_rejected", 2, true},
                                           KvCamHeldRow{"cyclic_read_network_lost", 3, false},
                                           KvCamHeldRow{"rotation_network_lost", 4, false}),
                         mctest::CaseName());

// The REALs the block sends, through its inputs: at the start (every input), on
// UpdateRecord (the record it rewrites) and on UpdateTrackOptions (the track options).
// A value that is not finite, a negative hysteresis, or a value that times the master's
// factor (100) lies beyond the drive's 32 bits is refused with 29217 before any list: a
// refused start hands nothing to the NC manager; a refused update while the function
// runs stops it (the stop list only, none of the update's entries) and then reports.
// The rows just inside 32 bits go through, scaled.
struct KvRealRow {
  const char* name;
  int when;           // 0 the start, 1 UpdateRecord (record 1), 2 UpdateTrackOptions
  const char* input;  // first, last, hysteresis, on, off, filter, period, trackstart
  float value;
  uint16_t error;
};
class McCamSwitchKvNonFinite : public McCamSwitchKv, public ::testing::WithParamInterface<KvRealRow> {};

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kAbove = 2.1475e7f;  // x 100 = 2147500000, beyond INT32_MAX
constexpr float kBelow = 2.147e7f;   // x 100 = 2147000000, inside

TEST_P(McCamSwitchKvNonFinite, RealsRefusedBeforeAnyList) {
  const KvRealRow& r = GetParam();
  auto b = block(2);
  const std::string in = r.input;
  const unsigned rec = r.when == 0 ? 0u : 1u;
  auto set = [&] {
    if (in == "first") {
      b->Records[rec].FirstOnPosition[0] = r.value;
      b->Records[rec].LastOnPosition[0] = 5.0f;
    }
    if (in == "last") b->Records[rec].LastOnPosition[0] = r.value;
    if (in == "hysteresis") b->Hysteresis = r.value;
    if (in == "on") b->OnCompensation = r.value;
    if (in == "off") b->OffCompensation = r.value;
    if (in == "filter") b->FilterTime = r.value;
    if (in == "period") b->Period = r.value;
    if (in == "trackstart") b->TrackStart = r.value;
  };
  if (r.when == 0) {
    set();
    step(*b);
    if (r.error) {
      EXPECT_TRUE(b->Error) << r.name;
      EXPECT_EQ(b->ErrorID, r.error) << r.name;
      EXPECT_TRUE(lists.empty()) << r.name << ": nothing handed to the NC manager";
      EXPECT_TRUE(rig.calls.empty()) << r.name;
    } else {
      running(*b);
      EXPECT_FALSE(b->Error) << r.name;
    }
    return;
  }
  running(*b);
  if (HasFatalFailure()) return;
  const size_t before = lists.size();
  const uint16_t s = b->camSlot;
  set();
  b->RecordNumber = 1;
  (r.when == 1 ? b->UpdateRecord : b->UpdateTrackOptions) = 1;
  for (int i = 0; i < 10 && !b->Error && !b->RecordUpdated && !b->TrackOptionsUpdated; ++i) step(*b);
  if (!r.error) {
    EXPECT_FALSE(b->Error) << r.name << " " << b->ErrorID;
    ASSERT_EQ(lists.size(), before + 1) << r.name;
    const uint16_t par = static_cast<uint16_t>(0xA200u + s + 8u * (r.when == 1 ? 10u : 7u));
    const Entry* e = find(lists.back(), par);
    ASSERT_NE(e, nullptr) << r.name;
    float v = 0;
    std::memcpy(&v, &e->value, 4);
    EXPECT_FLOAT_EQ(v, r.value * 100.0f) << r.name << ": scaled by the master's factor";
    return;
  }
  EXPECT_TRUE(b->Error) << r.name;
  EXPECT_EQ(b->ErrorID, r.error) << r.name;
  EXPECT_FALSE(b->InOperation) << r.name;
  ASSERT_EQ(lists.size(), before + 1) << r.name << ": the stop list only";
  const List& l = lists.back();
  const Entry* out = find(l, 5776u + 16u + 2u);
  ASSERT_NE(out, nullptr) << r.name << ": the stop list";
  EXPECT_EQ(out->value, 292u) << r.name << ": the output tied to the constant zero";
  for (unsigned k : {4u, 5u, 6u, 7u, 9u, 10u, 11u})
    EXPECT_EQ(find(l, static_cast<uint16_t>(0xA200u + s + 8u * k)), nullptr) << r.name << ": parameter " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, McCamSwitchKvNonFinite,
    ::testing::Values(KvRealRow{"start_period_NaN", 0, "period", kNan, 29217},
                      KvRealRow{"start_period_inf", 0, "period", kInf, 29217},
                      KvRealRow{"start_period_above_32_bits", 0, "period", kAbove, 29217},
                      KvRealRow{"start_period_inside", 0, "period", kBelow, 0},
                      KvRealRow{"start_track_start_minus_inf", 0, "trackstart", -kInf, 29217},
                      KvRealRow{"start_track_start_below_32_bits", 0, "trackstart", -kAbove, 29217},
                      KvRealRow{"start_track_start_inside", 0, "trackstart", -kBelow, 0},
                      KvRealRow{"start_position_NaN", 0, "first", kNan, 29217},
                      KvRealRow{"start_position_above_32_bits", 0, "first", kAbove, 29217},
                      KvRealRow{"start_hysteresis_negative", 0, "hysteresis", -1.0f, 29217},
                      KvRealRow{"start_hysteresis_above_32_bits", 0, "hysteresis", kAbove, 29217},
                      KvRealRow{"record_first_NaN", 1, "first", kNan, 29217},
                      KvRealRow{"record_first_inf", 1, "first", kInf, 29217},
                      KvRealRow{"record_first_minus_inf", 1, "first", -kInf, 29217},
                      KvRealRow{"record_first_above_32_bits", 1, "first", kAbove, 29217},
                      KvRealRow{"record_first_below_32_bits", 1, "first", -kAbove, 29217},
                      KvRealRow{"record_last_NaN", 1, "last", kNan, 29217},
                      KvRealRow{"record_first_inside", 1, "first", kBelow, 0},
                      KvRealRow{"track_hysteresis_NaN", 2, "hysteresis", kNan, 29217},
                      KvRealRow{"track_hysteresis_inf", 2, "hysteresis", kInf, 29217},
                      KvRealRow{"track_hysteresis_negative", 2, "hysteresis", -1.0f, 29217},
                      KvRealRow{"track_hysteresis_above_32_bits", 2, "hysteresis", kAbove, 29217},
                      KvRealRow{"track_on_compensation_NaN", 2, "on", kNan, 29217},
                      KvRealRow{"track_on_compensation_minus_inf", 2, "on", -kInf, 29217},
                      KvRealRow{"track_off_compensation_inf", 2, "off", kInf, 29217},
                      KvRealRow{"track_filter_time_NaN", 2, "filter", kNan, 29217},
                      KvRealRow{"track_hysteresis_inside", 2, "hysteresis", kBelow, 0}),
    mctest::CaseName());

}  // namespace
