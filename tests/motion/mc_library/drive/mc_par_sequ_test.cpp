// The parameter-list, parameter-table and parameter-sequence blocks on a drive channel
// wired by hand (mc_channel_rig.hpp); the NC manager's outcomes (list accepted or
// rejected, the download request's done, error and status words) are set by the test.
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_channel_rig.hpp"
#include "mc_drive_fields.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_drive.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::ChannelRig;

// Fills a download request and copies it out from byte 12 on, so the descriptor holds the request
// without its first 12 bytes. The flags and format get non-zero patterns because the tests check
// which of the two words after the index a block clears: zeros there would hide a missing clear.
// The name must stay short, since strncpy adds no terminator once the field is full.
MC_PAR_DESCRIPTOR_typ sequence(uint16_t place, const char* name = "SEQ1") {
  MC_PAR_DESCRIPTOR_typ d{};
  MC_DOWNLOAD_REQ q{};
  q.dataLength = 60;
  q.dataAddress = 0x1000;
  std::strncpy(q.name, name, sizeof q.name);
  q.index = place;
  q.flags = 0x5555;
  q.format = 0x7777;
  std::memcpy(d.words, reinterpret_cast<const uint8_t*>(&q) + 12, sizeof d.words);
  return d;
}

// Gives each test a fresh channel. The two accessors look at axis 0's object only, so a test that
// switches to axis 1 still sees what the first axis holds.
class ParRig : public ::testing::Test {
 protected:
  MC_DOWNLOAD_REQ& req() { return rig.obj(0)->downloadReq; }
  uint8_t sema() { return rig.obj(0)->downloadSema.lock; }
  ChannelRig rig;
};

// ---- sequences ----
using McParSeq = ParRig;

// A download completed with status word `status` records status / 6 for its place; an
// execution of that place then runs only when the size is not 0.
TEST_F(McParSeq, DownloadRecordsTheSizeThatTheExecutionNeeds) {
  // The division is a whole-number one: 60 gives 10, 6 gives 1, and 5 gives 0. A completed
  // download can thus still leave its place unusable, and the execution then fails with the index
  // error.
  struct Row {
    int32_t status;
    uint16_t size;
    uint16_t initError;
  };
  static const Row rows[] = {{60, 10, 0}, {6, 1, 0}, {5, 0, mcERR_DATOBJ_INDEX}, {0, 0, mcERR_DATOBJ_INDEX}};
  for (const Row& row : rows) {
    ChannelRig r;
    MC_PAR_DESCRIPTOR_typ d = sequence(2);
    MC_KV_DownloadParSequ_typ b{};
    b.Axis = r.ax(0);
    b.DataAddress = &d;
    b.Execute = 1;
    // The first call already takes the request over and sends the command, so the request's fields
    // can be checked before any outcome is set.
    MC_KV_DownloadParSequ(&b);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].subject, 565u);
    EXPECT_EQ(r.calls[0].action, 339u);
    EXPECT_EQ(r.calls[0].fb, 7u);
    MC_DOWNLOAD_REQ& q = r.obj(0)->downloadReq;
    EXPECT_EQ(q.index, 2u);
    EXPECT_EQ(q.flags, 0u) << "the word after the index cleared";
    EXPECT_EQ(q.format, 0x7777u) << "the next one kept";
    EXPECT_STREQ(q.name, "SEQ1");
    EXPECT_EQ(r.ax(0)->par_pointer, &q);
    // With neither done nor error set, another call just keeps the block busy.
    MC_KV_DownloadParSequ(&b);
    EXPECT_TRUE(b.Busy);
    // The status goes in before done, because the block works out the size in the call that sees
    // done.
    q.status = row.status;
    q.done = 1;
    MC_KV_DownloadParSequ(&b);
    ASSERT_TRUE(b.Done) << row.status;
    // Places count from 1 and the array from 0, so place 2 is kept in element 1.
    EXPECT_EQ(r.mcmod(0)->seqSizes[1], row.size) << row.status;
    EXPECT_EQ(r.obj(0)->downloadSema.lock, 0u);

    MC_KV_InitParSequ_typ i{};
    i.Axis = r.ax(0);
    i.DataAddress = &d;
    i.Execute = 1;
    MC_KV_InitParSequ(&i);
    EXPECT_EQ(i.ErrorID, row.initError) << row.status;
    if (row.initError) {
      // The one call counted here is the download's; the refused execution must add none.
      EXPECT_EQ(r.calls.size(), 1u) << "no command";
      continue;
    }
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].subject, 565u);
    EXPECT_EQ(r.calls[1].action, 512u);
    EXPECT_EQ(r.calls[1].fb, 16u);
    EXPECT_EQ(q.flags, 0u);
    EXPECT_EQ(q.format, 0u) << "both words after the index cleared";
    // An execution is completed through res4, while the download above was completed through done.
    q.res4 = 1;
    MC_KV_InitParSequ(&i);
    EXPECT_TRUE(i.Done);
    EXPECT_EQ(r.obj(0)->downloadSema.lock, 0u);
  }
}

TEST_F(McParSeq, Refusals) {
  struct Row {
    const char* name;
    int init;
    uint16_t place;
    int no_address;
    uint16_t error;
  };
  // Valid places run from 1 to 10, so 0 and 11 are the nearest refused values. Place 3 is in range
  // but has no size recorded in a fresh rig, which is enough to refuse its execution.
  static const Row rows[] = {
      {"download, no address", 0, 1, 1, mcERR_DATA_ADDRESS}, {"init, no address", 1, 1, 1, mcERR_DATA_ADDRESS},
      {"download, place 0", 0, 0, 0, mcERR_DATOBJ_INDEX},    {"download, place 11", 0, 11, 0, mcERR_DATOBJ_INDEX},
      {"init, unused place", 1, 3, 0, mcERR_DATOBJ_INDEX},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    MC_PAR_DESCRIPTOR_typ d = sequence(row.place);
    MC_KV_DownloadParSequ_typ b{};
    b.Axis = r.ax(0);
    b.DataAddress = row.no_address ? nullptr : &d;
    b.Execute = 1;
    // Both blocks take the same instance type, so one variable serves either of them. A single
    // call is made: the refusal has to come at once, with no command sent and the semaphore free.
    row.init ? MC_KV_InitParSequ(&b) : MC_KV_DownloadParSequ(&b);
    EXPECT_TRUE(b.Error) << row.name;
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    EXPECT_TRUE(r.calls.empty()) << row.name;
    EXPECT_EQ(r.obj(0)->downloadSema.lock, 0u) << row.name;
  }
}

TEST_F(McParSeq, AxisChangedDuringTheTransferFreesTheSemaphore) {
  MC_PAR_DESCRIPTOR_typ d = sequence(4);
  MC_KV_DownloadParSequ_typ b{};
  b.Axis = rig.ax(0);
  b.DataAddress = &d;
  b.Execute = 1;
  MC_KV_DownloadParSequ(&b);
  // Makes sure the semaphore was really taken; otherwise the check for 0 at the end would prove
  // nothing.
  ASSERT_EQ(sema(), 1u);
  b.Axis = rig.ax(1);
  MC_KV_DownloadParSequ(&b);
  // The semaphore checked next is still axis 0's, although the block's input now names axis 1.
  EXPECT_EQ(b.ErrorID, mcERR_AXIS_CHANGED);
  EXPECT_EQ(sema(), 0u);
}

// Every block that holds the download semaphore or the list lock while it waits: an Axis
// input changed meanwhile ends in 29208 and gives back what the first axis held.
TEST_F(McParSeq, AxisChangedWhileWaitingGivesBackWhatWasTaken) {
  enum Kind { kInitSequ, kTable, kList, kReadList };
  static const struct {
    const char* name;
    Kind kind;
  } rows[] = {{"sequence execution", kInitSequ}, {"table download", kTable},
              {"parameter list", kList},         {"list read", kReadList}};
  for (const auto& row : rows) {
    ChannelRig r;
    // Place 2 needs a recorded size, or the sequence execution would be refused before it takes
    // the semaphore.
    r.mcmod(0)->seqSizes[1] = 10;
    MC_PAR_DESCRIPTOR_typ d = sequence(2);
    uint16_t id = 0;
    if (row.kind == kTable) {
      MC_KV_InitParTabObj_typ b{};
      b.Axis = r.ax(0);
      // Copies six characters without a terminator; the zeroed instance supplies it.
      std::memcpy(b.ObjectName, "PARTAB", 6);
      b.Execute = 1;
      MC_KV_InitParTabObj(&b);
      ASSERT_EQ(r.obj(0)->downloadSema.lock, 1u) << row.name;
      b.Axis = r.ax(1);
      MC_KV_InitParTabObj(&b);
      id = b.ErrorID;
    } else if (row.kind == kInitSequ) {
      MC_KV_DownloadParSequ_typ b{};
      b.Axis = r.ax(0);
      b.DataAddress = &d;
      b.Execute = 1;
      MC_KV_InitParSequ(&b);
      ASSERT_EQ(r.obj(0)->downloadSema.lock, 1u) << row.name;
      b.Axis = r.ax(1);
      MC_KV_InitParSequ(&b);
      id = b.ErrorID;
    } else {
      MC_KV_InitParList_typ b{};
      b.Axis = r.ax(0);
      // The sequence descriptor serves as a list descriptor here, since only the lock matters and
      // the list's contents are never looked at.
      b.DataAddress = &d;
      b.Execute = 1;
      // The two list blocks have the same signature, so one function pointer covers both rows.
      auto call = row.kind == kList ? MC_KV_InitParList : MC_KV_ReadParList;
      call(&b);
      ASSERT_EQ(r.obj(0)->parListLock.lock, 1u) << row.name;
      b.Axis = r.ax(1);
      call(&b);
      id = b.ErrorID;
    }
    EXPECT_EQ(id, mcERR_AXIS_CHANGED) << row.name;
    // The one command is from the first call; the call that notices the changed axis sends
    // nothing.
    EXPECT_EQ(r.calls.size(), 1u) << row.name;
    // Both axes are checked, so a lock taken on the new axis by mistake would show as well as one
    // left on the old axis.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(r.obj(i)->downloadSema.lock, 0u) << row.name << " axis " << i;
      EXPECT_EQ(r.obj(i)->parListLock.lock, 0u) << row.name << " axis " << i;
    }
  }
}

TEST_F(McParSeq, DriveErrorsByBlock) {
  // Gives place 1 a size so that the execution gets as far as the drive's error.
  rig.mcmod(0)->seqSizes[0] = 3;
  MC_PAR_DESCRIPTOR_typ d = sequence(1);
  for (int init = 0; init < 2; ++init) {
    MC_KV_DownloadParSequ_typ b{};
    b.Axis = rig.ax(0);
    b.DataAddress = &d;
    b.Execute = 1;
    init ? MC_KV_InitParSequ(&b) : MC_KV_DownloadParSequ(&b);
    // Set between the two calls: the first sends the command and the second finds the error. Each
    // block turns the same request error into its own error number.
    req().error = 1;
    init ? MC_KV_InitParSequ(&b) : MC_KV_DownloadParSequ(&b);
    EXPECT_EQ(b.ErrorID, init ? mcERR_PAR_SEQU_INIT : mcERR_PAR_SEQU_DOWNLOAD);
    EXPECT_EQ(sema(), 0u);
    // Both passes share one rig and so one request, hence the error is taken back before the
    // second block starts.
    req().error = 0;
  }
}

// ---- lists and tables ----
using McParSeqList = ParRig;

TEST_F(McParSeqList, DescriptorWordsBecomeTheListHeader) {
  uint8_t entries[40] = {};
  MC_PAR_DESCRIPTOR_typ d{};
  MC_PAR_LIST_HDR want{};
  want.length = 40;
  want.pEntries = reinterpret_cast<MC_PAR_ENTRY*>(entries);
  want.tailCount = 1;
  want.listMode = MC_LIST_MODE_PAR;
  want.entryFormat = 3;
  // As with the sequences, the descriptor is the header from byte 12 on, so the length, entry
  // pointer and format set above must turn up unchanged in the channel's list header.
  std::memcpy(d.words, reinterpret_cast<const uint8_t*>(&want) + 12, sizeof d.words);
  for (int read = 0; read < 2; ++read) {
    ChannelRig r;
    MC_KV_InitParList_typ b{};
    b.Axis = r.ax(0);
    b.DataAddress = &d;
    b.Execute = 1;
    // Initialising and reading build the same header and differ only in the action and block
    // number they send: 512 and 15 against 265 and 148.
    read ? MC_KV_ReadParList(&b) : MC_KV_InitParList(&b);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].subject, 567u);
    EXPECT_EQ(r.calls[0].action, read ? 265u : 512u);
    EXPECT_EQ(r.calls[0].fb, read ? 148u : 15u);
    const MC_PAR_LIST_HDR& h = r.list().hdr;
    EXPECT_EQ(h.length, 40u);
    // Compared as void pointers because the header's entry pointer and the byte array have
    // different types.
    EXPECT_EQ(static_cast<void*>(h.pEntries), static_cast<void*>(entries));
    EXPECT_EQ(h.entryFormat, 3u);
    EXPECT_EQ(r.ax(0)->par_pointer, &r.list().hdr);
    read ? MC_KV_ReadParList(&b) : MC_KV_InitParList(&b);
    EXPECT_TRUE(b.Busy);
    // The outcome is played by hand in the header: transferred and accepted together let the next
    // call finish and give the lock back.
    r.obj(0)->parList.hdr.transferred = 2;
    r.obj(0)->parList.hdr.accepted = 1;
    read ? MC_KV_ReadParList(&b) : MC_KV_InitParList(&b);
    EXPECT_TRUE(b.Done);
    EXPECT_EQ(r.obj(0)->parListLock.lock, 0u);
  }
}

// A descriptor is the application's: its last two bytes (26 and 27) may hold anything.
// After its list the next block's list is handed over in its first call (no overflow
// left behind for it).
TEST_F(McParSeqList, ADescriptorLeavesNoOverflowForTheNextList) {
  uint8_t entries[20] = {};
  MC_PAR_DESCRIPTOR_typ d{};
  MC_PAR_LIST_HDR want{};
  want.length = 20;
  want.pEntries = reinterpret_cast<MC_PAR_ENTRY*>(entries);
  want.listMode = MC_LIST_MODE_PAR;
  want.entryFormat = 3;
  std::memcpy(d.words, reinterpret_cast<const uint8_t*>(&want) + 12, sizeof d.words);
  uint8_t* raw = reinterpret_cast<uint8_t*>(d.words);
  // Written after the copy, which would otherwise overwrite them. Counted from the start of the
  // list header they are bytes 38 and 39, as the descriptor begins at byte 12.
  raw[26] = 0x5A;
  raw[27] = 0xA5;
  ChannelRig r;
  MC_KV_InitParList_typ b{};
  b.Axis = r.ax(0);
  b.DataAddress = &d;
  b.Execute = 1;
  MC_KV_InitParList(&b);
  r.accept();
  MC_KV_InitParList(&b);
  // The first list has to be finished before the next block starts, since both use axis 0's list.
  ASSERT_TRUE(b.Done);
  MC_WriteParameter_typ w{};
  w.Axis = r.ax(0);
  w.ParameterNumber = 7;  // the lag-error limit: a one-entry list
  w.Value = 5.0f;
  w.Execute = 1;
  MC_WriteParameter(&w);
  ASSERT_EQ(r.calls.size(), 2u) << "the parameter's list handed over in its first call";
  EXPECT_EQ(r.calls[1].subject, 567u);
  EXPECT_EQ(r.calls[1].fb, mcFB_WRITE_PARAMETER);
  r.accept();
  MC_WriteParameter(&w);
  EXPECT_TRUE(w.Done) << w.ErrorID;
}

TEST_F(McParSeqList, Refusals) {
  MC_PAR_DESCRIPTOR_typ d{};
  struct Row {
    const char* name;
    uint16_t fb;
    const char* object;
    int no_address, reject;
    uint16_t error;
  };
  // The fb column picks the block: 15 initialises a list, 148 reads one and 17 loads a table. A
  // rejected list gives a different error for each of the two list blocks. For tables, 12
  // characters is the shortest name refused as too long; the next test shows that 11 pass.
  static const Row rows[] = {
      {"list, no address", 15, "", 1, 0, mcERR_DATA_ADDRESS},
      {"read, no address", 148, "", 1, 0, mcERR_DATA_ADDRESS},
      {"list rejected", 15, "", 0, 1, mcERR_PAR_LIST_INIT},
      {"read rejected", 148, "", 0, 1, mcERR_SCALED_VALUE},
      {"table, no name", 17, "", 0, 0, mcERR_NO_DATOBJ_NAME},
      {"table, 12 characters", 17, "PARTABLE1234", 0, 0, mcERR_SCALED_VALUE},
      {"table, 13 characters", 17, "PARTABLE12345", 0, 0, mcERR_SCALED_VALUE},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    uint16_t id = 0;
    uint8_t err = 0;
    if (row.fb == 17) {
      MC_KV_InitParTabObj_typ b{};
      b.Axis = r.ax(0);
      // Copies the characters without a terminator, so the longest name does not need room for
      // one. The empty name copies nothing and leaves the zeroed field as it is.
      std::memcpy(b.ObjectName, row.object, std::strlen(row.object));
      b.Execute = 1;
      MC_KV_InitParTabObj(&b);
      id = b.ErrorID;
      err = b.Error;
    } else {
      MC_KV_InitParList_typ b{};
      b.Axis = r.ax(0);
      b.DataAddress = row.no_address ? nullptr : &d;
      b.Execute = 1;
      row.fb == 15 ? MC_KV_InitParList(&b) : MC_KV_ReadParList(&b);
      if (row.reject) r.reject();
      // Rows without an address are called a second time too: with Execute still set, the error
      // must still be there and nothing may have been sent.
      row.fb == 15 ? MC_KV_InitParList(&b) : MC_KV_ReadParList(&b);
      id = b.ErrorID;
      err = b.Error;
    }
    EXPECT_TRUE(err) << row.name;
    EXPECT_EQ(id, row.error) << row.name;
    // A rejected list was sent once before its rejection; the other rows are refused before any
    // command.
    EXPECT_EQ(r.calls.size(), row.reject ? 1u : 0u) << row.name << ": nothing sent";
    EXPECT_EQ(r.obj(0)->parListLock.lock, 0u) << row.name;
    EXPECT_EQ(r.obj(0)->downloadSema.lock, 0u) << row.name;
  }
}

// Follows a table from its name to completion, then a second instance on the same axis into the
// drive's error.
TEST_F(McParSeqList, TableByNameOfElevenCharacters) {
  MC_KV_InitParTabObj_typ b{};
  b.Axis = rig.ax(0);
  std::strcpy(b.ObjectName, "PARTABLE123");
  b.Execute = 1;
  MC_KV_InitParTabObj(&b);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].subject, 566u);
  EXPECT_EQ(rig.calls[0].action, 339u);
  EXPECT_EQ(rig.calls[0].fb, 17u);
  EXPECT_STREQ(req().name, "PARTABLE123");
  // A table is requested by its name alone, so no data address goes with it.
  EXPECT_EQ(req().dataAddress, 0u);
  req().done = 1;
  MC_KV_InitParTabObj(&b);
  EXPECT_TRUE(b.Done);
  // The test set done but left the status at 0, so the 1 found here was written by the block.
  EXPECT_EQ(req().status, 1) << "set when still 0";
  EXPECT_EQ(sema(), 0u);
  // A new instance can start on the same request because the first one gave the semaphore back.
  MC_KV_InitParTabObj_typ e{};
  e.Axis = rig.ax(0);
  std::strcpy(e.ObjectName, "PT");
  e.Execute = 1;
  MC_KV_InitParTabObj(&e);
  req().error = 1;
  MC_KV_InitParTabObj(&e);
  EXPECT_EQ(e.ErrorID, mcERR_PAR_TABLE_DOWNLOAD);
  EXPECT_EQ(sema(), 0u);
}

}  // namespace
