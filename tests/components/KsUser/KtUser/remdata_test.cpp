// The remanent account file: a wrong header, reuse of a freed record in place, three
// writes before the background runs, a damaged file cut at its first bad record, and
// the chains that reloads and clears forget, freed once no saver or holder names them.
#include <cstdio>
#include <fstream>
#include <iterator>
#include "kest/user/RemData.hpp"
#include "user_fixture.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/com.h"

using namespace kest::User;

namespace {

class RemFile : public usertest::UserCore {
 protected:
  std::vector<unsigned char> bytes() {
    std::ifstream in(file("UsrMgmt.bin"), std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void write(const std::vector<unsigned char>& b, const char* name = "UsrMgmt.bin") {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // The current header, with the default 600,000 key rounds; the first version's.
  static std::vector<unsigned char> header() {
    return {0x74, 0x73, 0x65, 0x6B, 0x44, 0x4D, 0x45, 0x52, 0x00, 0x41, 0x54, 0x32, 0xC0, 0x27, 0x09, 0x00};
  }
  static std::vector<unsigned char> headerV1() {
    return {0x74, 0x73, 0x65, 0x6B, 0x44, 0x4D, 0x45, 0x52, 0x00, 0x41, 0x54, 0x41};
  }
  static void record(std::vector<unsigned char>& b, uint16_t tag, uint16_t length, uint16_t dataLength,
                     const char* name) {
    size_t at = b.size();
    b.resize(at + length);
    b[at] = tag & 0xFF;
    b[at + 1] = tag >> 8;
    b[at + 2] = length & 0xFF;
    b[at + 3] = length >> 8;
    b[at + 4] = dataLength & 0xFF;
    b[at + 6] = 2;
    std::memcpy(&b[at + 8 + dataLength], name, std::strlen(name) + 1);
  }
};

TEST_F(RemFile, MissingFileStartsWithTheHeaderAndAWrongOneIsReplaced) {
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  EXPECT_EQ(bytes(), header());
  write({'j', 'u', 'n', 'k'});
  RemDataMgr again;
  EXPECT_EQ(again.initialize("UsrMgmt.bin", "KsUserRemData"), static_cast<int32_t>(0xC00003E7u));
  EXPECT_EQ(bytes(), header());
}

TEST_F(RemFile, FreedRecordIsReusedInPlaceKeepingItsLength) {
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  unsigned char* longName = rem.createBuffer("a-long-user-name", 2, 104);
  ASSERT_TRUE(rem.persistBuffer(longName));
  pump();
  ASSERT_EQ(bytes().size(), 16u + 132u);

  RemDataMgr loaded;
  ASSERT_EQ(loaded.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  unsigned char* d = loaded.createBuffer("a-long-user-name", 2, 104);
  EXPECT_TRUE(loaded.deleteBuffer(d));
  EXPECT_FALSE(loaded.deleteBuffer(d)) << "a free record is not deleted twice";
  unsigned char* reused = loaded.createBuffer("bob", 2, 104);
  EXPECT_EQ(reused, d) << "the free record is taken in place";
  EXPECT_TRUE(loaded.persistBuffer(reused));
  pump();
  auto b = bytes();
  ASSERT_EQ(b.size(), 16u + 132u);
  EXPECT_EQ(b[16], 0x2F);
  EXPECT_EQ(b[18], 132) << "the reused record keeps its length";
  EXPECT_EQ(std::memcmp(&b[16 + 8 + 104], "bob", 4), 0);
  EXPECT_FALSE(loaded.persistBuffer(reused + 1)) << "not the data of a record";
}

TEST_F(RemFile, AGrownRecordKeepsItsDataAndClearStartsAnew) {
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  unsigned char* small = rem.createBuffer("bob", 2, 8);
  std::memcpy(small, "12345678", 8);
  EXPECT_EQ(rem.createBuffer("bob", 2, 4), small) << "long enough: the same record";
  unsigned char* grown = rem.createBuffer("bob", 2, 104);
  ASSERT_NE(grown, small);
  EXPECT_EQ(std::memcmp(grown, "12345678", 8), 0);
  EXPECT_EQ(grown[8], 0);
  EXPECT_FALSE(rem.deleteBuffer(small)) << "the old record is free already";
  pump();
  RemDataMgr loaded;
  ASSERT_EQ(loaded.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  unsigned char* back = loaded.createBuffer("bob", 2, 104);
  EXPECT_EQ(std::memcmp(back, "12345678", 8), 0) << "the grown record was written";
  EXPECT_EQ(loaded.clear(), 0);
  EXPECT_EQ(bytes(), header());
  EXPECT_EQ(loaded.elementCount(), 0u);
}

TEST_F(RemFile, ThreeWritesBeforeThePumpUseOneExtraSaver) {
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  unsigned char* a = rem.createBuffer("a", 2, 104);
  unsigned char* b = rem.createBuffer("b", 2, 104);
  unsigned char* c = rem.createBuffer("c", 2, 104);
  EXPECT_TRUE(rem.persistBuffer(a));
  EXPECT_TRUE(rem.persistBuffer(b));
  EXPECT_TRUE(rem.persistBuffer(c));
  EXPECT_EQ(rem.extraSavers(), 1u);
  pump();
  EXPECT_EQ(bytes().size(), 16u + 3u * 116u);
  RemDataMgr loaded;
  ASSERT_EQ(loaded.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  EXPECT_EQ(loaded.elementCount(), 1u) << "all three records are in the loaded image";
}

TEST_F(RemFile, DamagedRecordsEndTheUsablePartAndAreLogged) {
  struct Case {
    const char* what;
    uint16_t tag, length, dataLength;
  } cases[] = {
      {"length 0", 0x412F, 0, 0},
      {"length not a multiple of 4", 0x412F, 118, 104},
      {"length beyond the file", 0x412F, 400, 104},
      {"no NUL in the record", 0x412F, 112, 104},
      {"unknown tag", 0x1234, 116, 104},
  };
  for (auto& c : cases) {
    zr_diag_clear();
    auto b = header();
    record(b, 0x412F, 120, 104, "good");
    size_t bad = b.size();
    b.resize(bad + 116, 0xAA);
    b[bad] = c.tag & 0xFF;
    b[bad + 1] = c.tag >> 8;
    b[bad + 2] = c.length & 0xFF;
    b[bad + 3] = c.length >> 8;
    b[bad + 4] = c.dataLength & 0xFF;
    write(b);
    RemDataMgr rem;
    ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0) << c.what;
    auto logged = usertest::diagRecords(static_cast<int32_t>(0xC0901B5Eu));
    ASSERT_EQ(logged.size(), 1u) << c.what;
    EXPECT_EQ(bytes().size(), 16u + 120u) << c.what << ": the file keeps the good record only";
    unsigned char* good = rem.createBuffer("good", 2, 104);
    unsigned char* fresh = rem.createBuffer("fresh", 2, 104);
    EXPECT_EQ(rem.elementCount(), 2u) << c.what << ": the good record was found, the new one appended";
    EXPECT_TRUE(rem.persistBuffer(fresh));
    (void)good;
    pump();
    RemDataMgr reloaded;
    ASSERT_EQ(reloaded.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
    reloaded.createBuffer("fresh", 2, 104);
    EXPECT_EQ(reloaded.elementCount(), 1u) << c.what << ": the appended record is found after a restart";
  }
}

// A file with one good locked record ("good") and a damaged record behind it.
std::vector<unsigned char> damagedFile(std::vector<unsigned char> b) {
  const size_t h = b.size();
  b.resize(h + 120, 0);
  b[h] = 0x2F, b[h + 1] = 0x41, b[h + 2] = 120, b[h + 4] = 104, b[h + 6] = 2;
  b[h + 8] = 1;  // locked
  std::memcpy(&b[h + 8 + 104], "good", 5);
  b.resize(b.size() + 16, 0xAA);
  return b;
}

TEST_F(RemFile, AFailingRewriteKeepsTheOldFileAndItsLockedUser) {
  const auto damaged = damagedFile(header());
  struct Case {
    const char* point;
    int32_t count;
  } cases[] = {{"file.create", 1}, {"file.write", 1}, {"file.close", 1}, {"file.rename", 1}};
  for (const Case& c : cases) {
    zr_fault_clear_all();
    write(damaged);
    {
      zr_fault_arm(c.point, c.count);
      RemDataMgr rem;
      rem.initialize("UsrMgmt.bin", "KsUserRemData");
      zr_fault_clear_all();
    }
    ASSERT_GE(bytes().size(), 16u + 120u) << c.point << ": the file was not cut";
    RemDataMgr restarted;
    ASSERT_EQ(restarted.initialize("UsrMgmt.bin", "KsUserRemData"), 0) << c.point;
    EXPECT_EQ(restarted.createBuffer("good", 2, 104)[0], 1) << c.point << ": the user is still locked";
    EXPECT_EQ(bytes().size(), 16u + 120u) << c.point << ": the rewrite succeeded now";
  }
}

TEST_F(RemFile, AFlippedHeaderByteKeepsEveryRecord) {
  auto b = damagedFile(header());
  b.resize(16 + 120);
  b[5] ^= 0x01;
  write(b);
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  EXPECT_EQ(rem.createBuffer("good", 2, 104)[0], 1) << "the record behind the damaged header is kept";
  EXPECT_EQ(usertest::diagRecords(static_cast<int32_t>(0xC0901B5Eu)).size(), 1u) << "the repair is logged";
  auto repaired = bytes();
  ASSERT_EQ(repaired.size(), 16u + 120u);
  EXPECT_EQ(std::vector<unsigned char>(repaired.begin(), repaired.begin() + 16), header());
}

TEST_F(RemFile, ACurrentFileThatFailsItsCheckIsReadFromTheBackup) {
  auto good = damagedFile(header());
  good.resize(16 + 120);
  write(good, "UsrMgmt.bin.bak");
  struct Case {
    const char* what;
    std::vector<unsigned char> current;
  } cases[] = {{"empty", {}}, {"junk", {'j', 'u', 'n', 'k', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}}};
  for (const Case& c : cases) {
    write(c.current);
    RemDataMgr rem;
    ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0) << c.what;
    EXPECT_EQ(rem.createBuffer("good", 2, 104)[0], 1) << c.what << ": the backup's record is back";
    EXPECT_EQ(bytes(), good) << c.what;
  }
  std::remove(file("UsrMgmt.bin").c_str());
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  EXPECT_EQ(rem.createBuffer("good", 2, 104)[0], 1) << "missing: a cut between the renames";
}

TEST_F(RemFile, AFirstVersionFileIsReadAndRewrittenWithTheRoundCountInItsHeader) {
  auto old = damagedFile(headerV1());
  old.resize(12 + 120);
  old[12 + 8 + 24] = 0x5A;  // a password key of the old round count
  write(old);
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  EXPECT_TRUE(rem.legacyKeys());
  EXPECT_EQ(rem.keyRounds(), 600000u);
  unsigned char* good = rem.createBuffer("good", 2, 104);
  EXPECT_EQ(good[0], 1) << "the record is kept";
  auto b = bytes();
  ASSERT_EQ(b.size(), 16u + 120u);
  EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 16), header());
  good[1] = 7;
  ASSERT_TRUE(rem.persistBuffer(good));
  pump();
  EXPECT_EQ(bytes()[16 + 8 + 1], 7) << "records are written at their place behind the longer header";

  auto custom = header();
  custom[12] = 0xE8, custom[13] = 0x03, custom[14] = 0;  // 1000 rounds
  write(custom);
  RemDataMgr mine;
  ASSERT_EQ(mine.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  EXPECT_EQ(mine.keyRounds(), 1000u);
  EXPECT_FALSE(mine.legacyKeys());
}

TEST_F(RemFile, FailedSaverWriteIsLoggedAndARefusedPostFreesTheSaver) {
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  unsigned char* a = rem.createBuffer("a", 2, 104);
  zr_fault_arm("file.write", 1);
  EXPECT_TRUE(rem.persistBuffer(a));
  pump();
  EXPECT_EQ(usertest::diagRecords(static_cast<int32_t>(0xC0901B5Eu)).size(), 1u);
  zr_fault_arm("com.post", 3);
  EXPECT_FALSE(rem.persistBuffer(a));
  EXPECT_FALSE(rem.persistBuffer(a));
  EXPECT_FALSE(rem.persistBuffer(a));
  EXPECT_EQ(rem.extraSavers(), 0u) << "a refused post gives its ready saver back";
  EXPECT_TRUE(rem.persistBuffer(a));
  pump();
  EXPECT_EQ(bytes().size(), 16u + 116u) << "the next write places the record";
}

// Reloads and clears, every other one with a save still in flight: the forgotten chain
// waits for its saver only, which writes nothing into the file that took its place, and
// the records saved since are where they belong.
TEST_F(RemFile, ForgottenChainsGoOnceTheirSaversEnd) {
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  unsigned char* kept = rem.createBuffer("kept", 2, 104);
  kept[0] = 0x11;
  ASSERT_TRUE(rem.persistBuffer(kept));
  rem.releaseBuffer(kept);
  pump();
  const auto loaded = bytes();
  ASSERT_EQ(loaded.size(), 16u + 120u);
  for (int i = 0; i < 200; ++i) {
    const bool inFlight = i % 2 == 1, clearing = i % 4 >= 2;
    SCOPED_TRACE(std::string(clearing ? "clear" : "reload") + (inFlight ? " with a save in flight" : ""));
    unsigned char* d = rem.createBuffer("kept", 2, 104);
    ASSERT_NE(d, nullptr);
    if (inFlight) {
      d[1] = static_cast<unsigned char>(i);  // a change that the reload or clear overtakes
      ASSERT_TRUE(rem.persistBuffer(d));
    }
    rem.releaseBuffer(d);
    if (clearing) {
      ASSERT_EQ(rem.clear(), 0);
    } else {
      ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
    }
    EXPECT_EQ(rem.retiredChains(), inFlight ? 1u : 0u) << i;
    unsigned char* fresh = rem.createBuffer("fresh", 2, 104);
    fresh[0] = 0x22;
    ASSERT_TRUE(rem.persistBuffer(fresh));
    rem.releaseBuffer(fresh);
    pump();
    ASSERT_EQ(rem.retiredChains(), 0u) << i << ": the chain went with its saver";
    // The file: the loaded records (none after a clear) and "fresh" behind them, the
    // overtaken change nowhere.
    auto expect = clearing ? header() : loaded;
    record(expect, 0x412F, 120, 104, "fresh");
    expect[expect.size() - 120 + 8] = 0x22;
    ASSERT_EQ(bytes(), expect) << i;
    write(loaded);
    ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
    ASSERT_EQ(bytes(), loaded);
  }
  EXPECT_EQ(rem.retiredChains(), 0u);
}

// An account still held (a login in flight) writes into its forgotten record without
// harm and reaches no file; the chain goes with the last holder, saver or not.
TEST_F(RemFile, AHeldRecordOutlivesAClearUntilItsHolderLetsGo) {
  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  unsigned char* held = rem.createBuffer("held", 2, 104);
  unsigned char* again = rem.createBuffer("held", 2, 104);
  ASSERT_EQ(again, held) << "two accounts of one user hold one record";
  ASSERT_TRUE(rem.persistBuffer(held));
  ASSERT_EQ(rem.clear(), 0);
  pump();
  EXPECT_EQ(rem.retiredChains(), 1u) << "the saver ended, the holders remain";
  held[0] = 1;
  EXPECT_FALSE(rem.persistBuffer(held)) << "a forgotten record is no record of the file";
  rem.releaseBuffer(held);
  EXPECT_EQ(rem.retiredChains(), 1u) << "one holder is left";
  again[1] = 2;
  rem.releaseBuffer(again);
  EXPECT_EQ(rem.retiredChains(), 0u);
  pump();
  EXPECT_EQ(bytes(), header());
}

}  // namespace
