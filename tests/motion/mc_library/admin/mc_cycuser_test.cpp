// The application's cyclic-data blocks on a drive channel wired by hand
// (mc_channel_rig.hpp, POWERLINK limits): the set-up through the engines with the NC
// manager's answers given by the test (the list accepted or aborted, the drive's counter
// echoed past the rotation target), then what each block copies per call from the read
// image or into its write slot and the to-drive frame. The frames themselves travel in
// the scenario through the loaded modules (mc_parid_scenario_test.cpp).
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "../core/mc_channel_rig.hpp"
#include "mc_cycdata.h"
#include "mc_locks.h"
#include "orv10/mc/mc_cycuser.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::ChannelRig;

// Each test gets a fresh rig from gtest, so slots, locks and the call log start empty. The blocks
// are called directly, and the test moves a set-up on itself: rig.accept() for the parameter list,
// then rotate() for a read.
class CycUserRig : public ::testing::Test {
 protected:
  CycUserRig() {
    // The rig gives this answer when a block asks for a ParID's type. Later expectations rest on
    // it: a read slot of size 4, and a write offset of 4 for the value that follows.
    rig.par_type = 8;  // a 4-byte value
    rig.par_length = 4;
  }
  ORV10AXIS_typ* ax() { return rig.ax(0); }
  MC_CYC_SECTION& cyc() { return rig.mcmod(0)->cyc; }
  // Counts the lists sent since the rig was built. The log is not cleared in between, so a test
  // compares with a saved count or adds up across its blocks.
  size_t lists() {
    size_t n = 0;
    for (const auto& c : rig.calls) n += c.subject == 567 && c.action == 512;
    return n;
  }
  // The drive echoes a counter as new as the rotation target.
  void rotate() { cyc().counterReceived = cyc().rotationTarget; }
  // Checks the three places a set-up can hold: the axis's parameter list, the cyclic data and the
  // object itself. One left set would block the next set-up on this axis.
  bool locksFree() { return rig.obj(0)->parListLock.lock == 0 && cyc().lock.lock == 0 && rig.obj(0)->objLock == 0; }
  ChannelRig rig;
};

using McCycUserInit = CycUserRig;

TEST_F(McCycUserInit, TheSameParIdTwiceFinishesAtOnceAndOnlyMovesTheDestination) {
  uint32_t first = 0, second = 0;
  MC_KV_InitCyclicRead_typ a{};
  a.Axis = ax();
  a.ParID = 277;
  a.DataAddress = &first;
  // 0xFFFF accepts whatever type the ParID has; a concrete code must match the rig's answer, as
  // the start checks below show.
  a.DataType = 0xFFFF;
  a.Execute = 1;
  // One call is enough to ask the type, take the slot and send the list. State 7 then waits for
  // the list to be accepted.
  MC_KV_InitCyclicRead(&a);
  ASSERT_EQ(a.state, 7u) << a.ErrorID;
  ASSERT_EQ(rig.entries(), 3u);
  EXPECT_EQ(rig.list().entry[0].ParID, 234u);
  EXPECT_EQ(rig.list().entry[1].ParID, 235u);
  EXPECT_EQ(rig.list().entry[2].ParID, 236u);
  EXPECT_EQ(rig.value(2) & 0xFFFF, 277u);
  // An accepted list does not finish a read. The block goes on to state 8 and stays Busy until the
  // drive's counter has reached the rotation target, since image data from before that may not
  // hold the new slot yet.
  rig.accept();
  MC_KV_InitCyclicRead(&a);
  EXPECT_EQ(a.state, 8u) << "waiting for the rotation";
  EXPECT_TRUE(a.Busy);
  rotate();
  MC_KV_InitCyclicRead(&a);
  ASSERT_TRUE(a.Done) << a.ErrorID;
  EXPECT_TRUE(locksFree());
  const MC_CYC_READ_SLOT& s = cyc().read[0];
  EXPECT_EQ(s.size, 4u) << "the ParID's length";
  EXPECT_EQ(s.dest, &first);
  EXPECT_EQ(a.imgPos, s.imgPos);

  // Saved before the second block runs, because the log already holds the first block's list.
  const size_t sent = lists();
  MC_KV_InitCyclicRead_typ b{};
  b.Axis = ax();
  b.ParID = 277;
  b.DataAddress = &second;
  b.DataType = 0xFFFF;
  b.Execute = 1;
  // The ParID already has a slot, so no list, acceptance or rotation is needed. A slot has one
  // destination: `first` is replaced by `second`, and the allocation count stays at 1.
  MC_KV_InitCyclicRead(&b);
  EXPECT_TRUE(b.Done) << "in its first call";
  EXPECT_EQ(lists(), sent) << "no list";
  EXPECT_EQ(cyc().read[0].dest, &second);
  EXPECT_EQ(cyc().allocations, 1u);
  // A falling Execute resets the block's outputs but does not free the slot, so the drive's value
  // is still transferred after both blocks are idle.
  a.Execute = b.Execute = 0;
  MC_KV_InitCyclicRead(&a);
  MC_KV_InitCyclicRead(&b);
  EXPECT_FALSE(a.Done || b.Done);
  EXPECT_EQ(cyc().read[0].valid, 1u) << "the transfer stays";
}

// The ParID's type is asked of the NC manager before the set-up (165/268): while the
// manager is busy the set-up waits and builds nothing, so the slot gets the ParID's own
// length (4) once it answers; a refusal ends the set-up with 29241 (the length unknown).
TEST_F(McCycUserInit, TheSlotWaitsForTheParIdsLength) {
  // Both values make the type query fail, but with opposite results: the busy code is retried,
  // while 32768 stands for any other refusal and is final.
  for (uint16_t refusal : {uint16_t{mcNC_BUSY}, uint16_t{32768}}) {
    SCOPED_TRACE(refusal == mcNC_BUSY ? "busy" : "refused");
    // A rig of its own for each pass, so that the slot and the log of one case cannot satisfy or
    // spoil the checks of the other.
    ChannelRig fresh;
    fresh.par_type = 8;
    fresh.par_length = 4;
    fresh.par_refusal = refusal;
    uint32_t v = 0;
    MC_KV_InitCyclicRead_typ a{};
    a.Axis = fresh.ax(0);
    a.ParID = 277;
    a.DataAddress = &v;
    a.DataType = 0xFFFF;
    a.Execute = 1;
    MC_KV_InitCyclicRead(&a);
    size_t sent = 0;
    // Wider than lists(): every action on subject 567 counts, so no other list command can slip
    // through.
    for (const auto& c : fresh.calls) sent += c.subject == 567;
    EXPECT_EQ(sent, 0u) << "no list";
    EXPECT_EQ(fresh.mcmod(0)->cyc.read[0].size, 0u) << "no slot";
    EXPECT_EQ(fresh.obj(0)->parListLock.lock, 0u);
    if (refusal != mcNC_BUSY) {
      EXPECT_TRUE(a.Error);
      EXPECT_EQ(a.ErrorID, mcERR_CYC_WRONG_TYPE);
      continue;
    }
    EXPECT_TRUE(a.Busy);
    EXPECT_FALSE(a.Error);
    // The same block instance goes on without a new edge of Execute: it repeats the query, gets
    // length 4 and now builds slot and list in one call.
    fresh.par_refusal = 0;
    MC_KV_InitCyclicRead(&a);
    EXPECT_EQ(a.state, 7u) << a.ErrorID;
    EXPECT_EQ(fresh.mcmod(0)->cyc.read[0].size, 4u) << "the ParID's length";
  }
}

// The start checks of the read blocks, a row each, for the set-up and the enabled block.
TEST_F(McCycUserInit, StartChecks) {
  struct Row {
    const char* name;
    bool address;
    // `kind` goes into the axis's if_kind, 0 for the CAN row and 1 for POWERLINK. The two "all
    // areas" rows differ in nothing else, so the error depends on the network alone. An `error` of
    // 0 means the start is accepted.
    uint16_t mode, kind, data_type;
    uint16_t error;
  } rows[] = {
      {"address 0", false, 0, 1, 0xFFFF, mcERR_DATA_ADDRESS},
      {"mode above 1", true, 2, 1, 0xFFFF, mcERR_SCALED_VALUE},
      {"all areas on CAN", true, 1, 0, 0xFFFF, mcERR_NOT_ON_CAN},
      {"wrong type", true, 0, 1, 3, mcERR_CYC_WRONG_TYPE},
      {"all areas on POWERLINK", true, 1, 1, 0xFFFF, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ax()->if_kind = r.kind;
    uint32_t v = 0;
    MC_KV_InitCyclicRead_typ i{};
    i.Axis = ax();
    i.ParID = 277;
    i.DataAddress = r.address ? &v : nullptr;
    i.DataType = r.data_type;
    i.Mode = r.mode;
    i.Execute = 1;
    MC_KV_InitCyclicRead(&i);
    EXPECT_EQ(i.ErrorID, r.error);
    EXPECT_EQ(i.Error, r.error != 0);
    MC_KV_CyclicRead_typ c{};
    c.Axis = ax();
    // A different ParID from the set-up block's, so this block cannot finish at once on a slot
    // that the other has already taken.
    c.ParID = 278;
    c.DataAddress = r.address ? &v : nullptr;
    c.DataType = r.data_type;
    c.Mode = r.mode;
    c.Enable = 1;
    MC_KV_CyclicRead(&c);
    EXPECT_EQ(c.ErrorID, r.error);
    EXPECT_EQ(c.Error, r.error != 0);
    EXPECT_FALSE(c.Valid);
    // The accepted row is still in its set-up here and may hold locks; a refused start must have
    // left none behind.
    EXPECT_TRUE(locksFree() || !r.error);
    i.Execute = 0;
    c.Enable = 0;
    for (int k = 0; k < 3; ++k) {  // out of the error, and the set-ups released
      MC_KV_InitCyclicRead(&i);
      MC_KV_CyclicRead(&c);
    }
    EXPECT_FALSE(i.Error || c.Error);
    // Nobody accepts the list of the accepted row, so its set-up stays half done. The locks are
    // released with their current tickets, and slots, areas, counters and the list's transferred
    // flag are put back by hand, so that each row starts from an empty channel.
    unlockMcObjParArray(ax(), rig.obj(0)->parListLock.ticket);
    unlockCyclData(ax(), cyc().lock.ticket);
    std::memset(&cyc().read, 0, sizeof cyc().read);
    std::memset(&cyc().area, 0, sizeof cyc().area);
    cyc().areasInRotation = cyc().allocations = 0;
    rig.obj(0)->parList.hdr.transferred = 1;
  }
  ax()->if_kind = 1;
}

using McCycUserRead = CycUserRig;

TEST_F(McCycUserRead, AllAreasSendsOneTriplePerAreaAndCopiesFromTheAreaUnpackedLast) {
  uint32_t v = 0;
  MC_KV_CyclicRead_typ b{};
  b.Axis = ax();
  b.ParID = 277;
  b.DataAddress = &v;
  b.DataType = 0xFFFF;
  b.Mode = MC_CYCUSER_ALL_AREAS;
  b.Enable = 1;
  MC_KV_CyclicRead(&b);
  ASSERT_EQ(b.state, 7u) << b.ErrorID;
  ASSERT_EQ(rig.entries(), 24u) << "8 areas on POWERLINK";
  // The entries come in threes, one triple per area: area 2 has entries 6 to 8, with 234 = 2 (the
  // area), 235 = 0 (the index in it) and 236 = 277 (the ParID).
  for (unsigned a = 0; a < 8; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(rig.list().entry[3 * a].ParID, 234u);
    EXPECT_EQ(rig.value(3 * a) & 0xFF, a);
    EXPECT_EQ(rig.list().entry[3 * a + 1].ParID, 235u);
    EXPECT_EQ(rig.value(3 * a + 1) & 0xFF, 0u);
    EXPECT_EQ(rig.list().entry[3 * a + 2].ParID, 236u);
    EXPECT_EQ(rig.value(3 * a + 2) & 0xFFFF, 277u);
  }
  rig.accept();
  MC_KV_CyclicRead(&b);
  // Comes after the call that sees the accepted list, because rotate() copies the target as it
  // stands at that moment.
  rotate();
  MC_KV_CyclicRead(&b);
  ASSERT_EQ(b.state, 10u);
  EXPECT_TRUE(b.Valid);
  EXPECT_TRUE(b.Busy);
  // Twelve frames over eight areas make the area wrap: frame 9 carries area 1 again, now with 1009
  // instead of 1001, so a value left from the first round would be noticed.
  for (uint32_t frame = 0; frame < 12; ++frame) {  // the unpacker's work, one area per frame
    SCOPED_TRACE(frame);
    const unsigned area = frame % 8;
    const uint32_t value = 1000 + frame;
    // The slots lie in read[] with six per area, so area 3 starts at read[18]. The ParID has the
    // first slot of each area, and each of these slots has its own place in the image.
    std::memcpy(&cyc().image[cyc().read[area * 6].imgPos], &value, 4);
    // Tells the block which area's copy is the newest. A block that read area 0 in every call
    // would match in frames 0 and 8 and fail in the others.
    cyc().lastArea = static_cast<uint8_t>(area);
    MC_KV_CyclicRead(&b);
    EXPECT_EQ(v, value) << "fresh in every frame";
  }
  b.Enable = 0;
  MC_KV_CyclicRead(&b);
  EXPECT_FALSE(b.Valid || b.Busy);
  EXPECT_EQ(b.state, 0u);
}

TEST_F(McCycUserRead, ChangedDataAddressOfZeroKeepsTheOldAddress) {
  uint32_t v = 0, w = 0;
  MC_KV_CyclicRead_typ b{};
  b.Axis = ax();
  b.ParID = 277;
  b.DataAddress = &v;
  b.DataType = 0xFFFF;
  b.Enable = 1;
  MC_KV_CyclicRead(&b);
  rig.accept();
  MC_KV_CyclicRead(&b);
  rotate();
  MC_KV_CyclicRead(&b);
  ASSERT_EQ(b.state, 10u);
  const uint32_t value = 77;
  // Written straight into the image at the block's own position, in place of a received frame.
  std::memcpy(&cyc().image[b.imgPos], &value, 4);
  // The address is checked for 0 at the start; in operation a 0 is ignored and the value still
  // goes to the last good address, here `v`.
  b.DataAddress = nullptr;
  MC_KV_CyclicRead(&b);
  EXPECT_EQ(v, 77u);
  EXPECT_TRUE(b.Valid);
  b.DataAddress = &w;
  MC_KV_CyclicRead(&b);
  EXPECT_EQ(w, 77u) << "a non-zero address is taken over";
  rig.mcmod(0)->cycCfgState = 3;  // the channel configured anew
  // The image still holds 77, so clearing `w` shows whether this call copies anything.
  w = 0;
  MC_KV_CyclicRead(&b);
  EXPECT_FALSE(b.Valid);
  EXPECT_EQ(w, 0u) << "nothing copied";
}

TEST_F(McCycUserRead, DataInfoOfTwoAreasAt400UsReportsARotationOf800) {
  rig.nc.cycle_us = 400;
  uint8_t d[5] = {};
  for (int k = 0; k < 5; ++k) {  // four 1-byte slots fill area 0, the fifth opens area 1
    int16_t img = 0;
    uint8_t area = 0, index = 0, valid = 0;
    // Allocates the slots directly, without blocks, lists or locks. ParIDs 600 to 603 fill area 0
    // and 604 is the first in area 1.
    ASSERT_EQ(CyclicReadAlloc(ax(), static_cast<int16_t>(600 + k), 1, &d[k], &img, &area, &index, &valid, 0), 0u);
  }
  MC_KV_CyclicReadDataInfo_typ b{};
  b.Axis = ax();
  b.Enable = 1;
  MC_KV_CyclicReadDataInfo(&b);
  ASSERT_TRUE(b.Valid) << b.ErrorID;
  EXPECT_EQ(b.AreaCount, 2u);
  EXPECT_EQ(b.SlotAllocations, 5u);
  EXPECT_EQ(b.FrameTime, 400u);
  // One area travels per frame, so a full rotation takes the frame time times the areas in use:
  // 400 * 2 = 800.
  EXPECT_EQ(b.RotationTime, 800u);
  EXPECT_EQ(b.CurrentArea, 1u) << "selector 0: the last area was requested";
  EXPECT_EQ(b.AreaInfo[0].BytesUsed, 4u);
  EXPECT_EQ(b.AreaInfo[0].Slots1, 4u);
  EXPECT_EQ(b.AreaInfo[0].ParID[3], 603u);
  EXPECT_EQ(b.AreaInfo[0].ParID[4], 0u);
  EXPECT_EQ(b.AreaInfo[1].ParID[0], 604u);
  EXPECT_EQ(b.AreaInfo[2].BytesUsed, 0u);
  EXPECT_EQ(cyc().lock.lock, 0u) << "the lock only for the snapshot";
  // The current area is the one before the selector, wrapped over the two areas in use: selector 1
  // gives area 0, selector 0 gave area 1.
  cyc().areaSelector = 1;
  cyc().divReload = 2;  // every second call of the task class
  // Cleared so that the 800 below must come from the next call: 400 us times a divider of 2.
  b.FrameTime = 0;
  MC_KV_CyclicReadDataInfo(&b);
  EXPECT_EQ(b.CurrentArea, 0u);
  EXPECT_EQ(b.FrameTime, 800u) << "the class's cycle times the frame divider";
  uint8_t t = 0;
  // With the lock held by the test, the block does not wait for it but drops Valid for this call.
  // The ticket in `t` is needed to release the lock.
  ASSERT_TRUE(lockCyclData(ax(), &t));
  MC_KV_CyclicReadDataInfo(&b);
  EXPECT_FALSE(b.Valid) << "the lock busy";
  unlockCyclData(ax(), t);
  b.Enable = 0;
  MC_KV_CyclicReadDataInfo(&b);
  EXPECT_EQ(b.AreaCount, 0u);
  EXPECT_FALSE(b.Busy);
}

using McCycUserWrite = CycUserRig;

TEST_F(McCycUserWrite, InitWriteSendsTheVariableAndCyclicWriteItsOwnValueAtOnceWithMode256) {
  uint32_t source = 0x11223344;
  MC_KV_InitCyclicWrite_typ i{};
  i.Axis = ax();
  i.ParID = 1000;
  i.DataAddress = &source;
  i.DataType = 0xFFFF;
  i.Execute = 1;
  MC_KV_InitCyclicWrite(&i);
  MC_KV_InitCyclicWrite(&i);
  ASSERT_EQ(i.state, 10u) << i.ErrorID;
  ASSERT_EQ(rig.entries(), 2u);
  EXPECT_EQ(rig.list().entry[0].ParID, 232u);
  EXPECT_EQ(rig.list().entry[1].ParID, 207u);
  rig.accept();
  // Unlike a read, a write is done as soon as its list is accepted; there is no rotation to wait
  // for.
  MC_KV_InitCyclicWrite(&i);
  ASSERT_TRUE(i.Done);
  EXPECT_TRUE(locksFree());
  EXPECT_EQ(cyc().write[i.slot].source, &source);
  EXPECT_EQ(cyc().write[i.slot].valid, 1u);

  // The frame is wired up after the first set-up. The record keeps a bare pointer into this
  // vector, so the vector must not be resized or go away while blocks are called.
  std::vector<uint8_t> to(12, 0);
  NC_CYC_DATA_REC& f = rig.mod.cyc_data[0];
  f.to_present = 1;
  f.to_frame = to.data();
  f.to_length = static_cast<uint16_t>(to.size());
  int16_t value = -2;
  MC_KV_CyclicWrite_typ w{};
  w.Axis = ax();
  w.ParID = 1001;
  w.DataAddress = &value;
  w.DataType = 0xFFFF;
  w.Mode = MC_CYCUSER_WRITE_NOW;
  w.Enable = 1;
  // Set before the block's first call, which asks for the type: ParID 1001 is a 2-byte value,
  // unlike the 4-byte ParID 1000.
  rig.par_type = 3;
  rig.par_length = 2;
  MC_KV_CyclicWrite(&w);
  MC_KV_CyclicWrite(&w);
  rig.accept();
  MC_KV_CyclicWrite(&w);
  ASSERT_TRUE(w.Valid) << w.ErrorID << " state " << int(w.state);
  const MC_CYC_WRITE_SLOT& s = cyc().write[w.slot];
  EXPECT_EQ(s.frameOfs, 4u) << "behind the 4-byte value";
  int16_t own = 0, framed = 0;
  std::memcpy(&own, s.own, 2);
  // The data area starts 2 bytes into the frame, so this value lies at 2 + 4 = 6, in bytes 6 and
  // 7.
  std::memcpy(&framed, &to[2 + s.frameOfs], 2);
  EXPECT_EQ(own, -2);
  EXPECT_EQ(framed, -2) << "into the current frame at once";
  // The enabled block copies the variable into the slot's own buffer in each call, so a new value
  // needs no new set-up.
  value = 300;
  MC_KV_CyclicWrite(&w);
  std::memcpy(&own, s.own, 2);
  EXPECT_EQ(own, 300);
  // The slot forgets its source but stays valid with its own buffer, so the frame layout does not
  // change when the block is switched off.
  w.Enable = 0;
  MC_KV_CyclicWrite(&w);
  EXPECT_FALSE(w.Valid || w.Busy);
  EXPECT_EQ(s.source, nullptr);
  EXPECT_EQ(s.valid, 1u) << "the drive keeps receiving the last value";
}

// The start checks of the write blocks: the set-up and the enabled block alike.
TEST_F(McCycUserWrite, StartChecks) {
  struct Row {
    const char* name;
    bool address;
    uint16_t par_id, data_type;
    uint16_t error;
  } rows[] = {
      {"address 0", false, 1000, 0xFFFF, mcERR_DATA_ADDRESS},
      {"ParID 0", true, 0, 0xFFFF, mcERR_SCALED_VALUE},
      {"wrong type", true, 1000, 7, mcERR_CYC_WRONG_TYPE},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    uint32_t v = 0;
    MC_KV_InitCyclicWrite_typ i{};
    i.Axis = ax();
    i.ParID = r.par_id;
    i.DataAddress = r.address ? &v : nullptr;
    i.DataType = r.data_type;
    i.Execute = 1;
    MC_KV_CyclicWrite_typ w{};
    w.Axis = ax();
    w.ParID = r.par_id;
    w.DataAddress = r.address ? &v : nullptr;
    w.DataType = r.data_type;
    w.Enable = 1;
    // Two calls, because a good set-up write has its list out after the second one; that makes the
    // count of 0 lists below meaningful. Both blocks use the same axis, so a lock left by one
    // would also hold up the other.
    for (int k = 0; k < 2; ++k) {
      MC_KV_InitCyclicWrite(&i);
      MC_KV_CyclicWrite(&w);
    }
    EXPECT_EQ(i.ErrorID, r.error);
    EXPECT_TRUE(i.Error);
    EXPECT_EQ(w.ErrorID, r.error);
    EXPECT_TRUE(w.Error);
    EXPECT_FALSE(w.Valid || w.Busy);
    EXPECT_TRUE(locksFree());
    EXPECT_EQ(lists(), 0u);
  }
}

// A list that another command ends early ends the set-up without an error, the locks
// released, until Execute or Enable falls.
TEST_F(McCycUserWrite, AbortedListEndsTheSetUpWithTheLocksReleased) {
  uint32_t v = 0;
  MC_KV_InitCyclicWrite_typ i{};
  i.Axis = ax();
  i.ParID = 1000;
  i.DataAddress = &v;
  i.DataType = 0xFFFF;
  i.Execute = 1;
  MC_KV_InitCyclicWrite(&i);
  MC_KV_InitCyclicWrite(&i);
  ASSERT_EQ(i.state, 10u);
  // Set in place of rig.accept(), as when another command replaces the list before it is through.
  rig.obj(0)->parList.hdr.aborted = 1;
  MC_KV_InitCyclicWrite(&i);
  EXPECT_FALSE(i.Busy || i.Done || i.Error);
  EXPECT_TRUE(locksFree());
  // The drive never confirmed this slot, so it is given back, whereas a finished set-up keeps its
  // slot.
  EXPECT_EQ(cyc().write[0].key, 0) << "the slot released";
  MC_KV_InitCyclicWrite(&i);
  EXPECT_FALSE(i.Busy) << "no new set-up while Execute stays high";
  i.Execute = 0;
  MC_KV_InitCyclicWrite(&i);
  EXPECT_EQ(i.state, 0u);

  MC_KV_CyclicWrite_typ w{};
  w.Axis = ax();
  w.ParID = 1000;
  w.DataAddress = &v;
  w.DataType = 0xFFFF;
  w.Enable = 1;
  MC_KV_CyclicWrite(&w);
  ASSERT_EQ(w.state, 10u);
  rig.obj(0)->parList.hdr.aborted = 1;
  MC_KV_CyclicWrite(&w);
  EXPECT_FALSE(w.Busy || w.Valid || w.Error);
  EXPECT_TRUE(locksFree());
  MC_KV_CyclicWrite(&w);
  // The log covers both blocks: one list from the set-up block and one from this one. The third
  // follows only after Enable has been low for a call.
  EXPECT_EQ(lists(), 2u) << "not set up again while Enable stays high";
  w.Enable = 0;
  MC_KV_CyclicWrite(&w);
  EXPECT_EQ(w.state, 0u);
  w.Enable = 1;
  MC_KV_CyclicWrite(&w);
  EXPECT_EQ(lists(), 3u) << "a new Enable sets it up again";
}

}  // namespace
