// The sector index's full re-index over hand-made rings: partly overwritten and cut
// short entries, entries wrapping the ring's end, and the walk between entries.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "history/SectorIndex.hpp"

namespace {

using kest::KsAlarm::SectorIndex;
using kest::KsAlarm::SectorInfo;
namespace S = kest::KsAlarm::SectorState;
constexpr uint32_t NONE = SectorIndex::NONE;

// Each pair is a sector's id and state. Sectors lie 256 bytes apart starting at offset 256, so the
// fourth is at 1024. reindex() runs once all are added, because it judges each sector by its
// neighbours in the ring.
SectorIndex make(const std::vector<std::pair<uint32_t, uint32_t>>& sectors) {
  SectorIndex index;
  uint32_t offset = 256;
  for (const auto& s : sectors) {
    index.addSector(SectorInfo(offset, s.first, s.second));
    offset += 256;
  }
  index.reindex();
  return index;
}

// One digit per sector in ring order: 0 is WHOLE, 1 FIRST, 3 LAST and 4 FREE.
std::string states(const SectorIndex& index) {
  std::string out;
  for (uint32_t p = 0; p < index.size(); ++p) out += std::to_string(index[p].state);
  return out;
}

struct ReindexCase {
  const char* what;
  std::vector<std::pair<uint32_t, uint32_t>> sectors;
  // first, last and nextToWrite are positions in the ring, while newest is a sector's id.
  uint32_t first, last, newest, nextToWrite;
  const char* states;
};

// In the wrapping case the newest entry starts at position 3 with id 11 and ends at position 0
// with id 12. So last is 3, newest is 12 and writing goes on at position 1.
TEST(SectorIndex, ReindexFindsOldestAndNewestAndFreesOrphans) {
  const std::vector<ReindexCase> cases = {
      {"only free", {{0, S::FREE}, {0, S::FREE}, {0, S::FREE}}, NONE, NONE, 0, 0, "444"},
      {"oldest entry partly overwritten",
       {{2, S::MIDDLE}, {3, S::LAST}, {4, S::WHOLE}, {5, S::WHOLE}}, 2, 3, 5, 0, "4400"},
      {"entry cut short by a restart: no entry, its sectors free",
       {{7, S::WHOLE}, {8, S::FIRST}, {9, S::MIDDLE}, {0, S::FREE}}, 0, 0, 7, 1, "0444"},
      {"entry wrapping the ring's end",
       {{12, S::LAST}, {9, S::WHOLE}, {10, S::WHOLE}, {11, S::FIRST}}, 1, 3, 12, 1, "3001"},
      {"first sector followed by a whole entry",
       {{0, S::FREE}, {3, S::FIRST}, {5, S::WHOLE}, {6, S::WHOLE}}, 2, 3, 6, 0, "4400"},
      {"lone last sector before free ones", {{4, S::LAST}, {0, S::FREE}, {6, S::WHOLE}}, 2, 2, 6, 0, "440"},
  };
  for (const ReindexCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SectorIndex index = make(c.sectors);
    EXPECT_EQ(index.firstLastEntry(), std::make_pair(c.first, c.last));
    EXPECT_EQ(index.newestId(), c.newest);
    EXPECT_EQ(index.nextSectorToWrite(), c.nextToWrite);
    // Orphans are really turned into free sectors by the re-index, not just skipped.
    EXPECT_EQ(states(index), c.states);
  }
}

TEST(SectorIndex, WalkBetweenEntries) {
  const SectorIndex single = make({{0, S::FREE}, {5, S::WHOLE}, {0, S::FREE}});
  // A lone entry is its own successor, so a walk must stop when it is back at its start.
  EXPECT_EQ(single.nextEntry(1), 1u);
  const SectorIndex two = make({{4, S::FIRST}, {5, S::MIDDLE}, {6, S::LAST}, {7, S::WHOLE}});
  // The entry at 0 covers three sectors, so the next one begins at 3; from there the walk wraps to
  // 0.
  EXPECT_EQ(two.nextEntry(0), 3u);
  EXPECT_EQ(two.nextEntry(3), 0u);
  EXPECT_EQ(two.nextSector(3), 0u);
  EXPECT_EQ(two.nextSector(NONE), NONE);
  // An index without sectors answers NONE even though reindex() never ran.
  EXPECT_EQ(SectorIndex().firstLastEntry(), std::make_pair(NONE, NONE));
}

}  // namespace
