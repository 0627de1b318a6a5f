// The history's section: defaults of an empty or missing section, the memory types and
// their storage modes, sizes in units of 1000 bytes and the refused ones, and values
// outside the accepted ones.
#include <gtest/gtest.h>
#include <string>
#include "history/HistoryConfiguration.hpp"
#include "history/HistoryStatus.hpp"
#include "support/ConfigStorage.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using kest::KsAlarm::ConfigDefinition;
using kest::KsAlarm::ConfigStorage;
using kest::KsAlarm::HistoryConfiguration;
namespace Mode = kest::KsAlarm::StorageMode;

// Keeps the returned status beside the values, so a case can check what a refused section leaves
// behind as well as the code it gives.
struct Loaded {
  kest::Status status;
  HistoryConfiguration cfg;
};

// Puts the body under one fixed section header and reads it back through a read-only storage. The
// reset comes first, so that no value set by an earlier case is still there when the next body
// leaves it out.
Loaded load(const std::string& body) {
  zr_platform_reset();
  EXPECT_EQ(zr_config_load_text(("[Hist/kest.Vigil.History]\n" + body).c_str()), 0);
  ConfigStorage s(ConfigDefinition{"Hist", "kest.Vigil.History", nullptr},
                  kest::KsAlarm::Internal::OpenReadOnlyConfigTag{});
  Loaded l;
  l.status = l.cfg.load(s.root());
  return l;
}

// A constructed configuration holds 4096 bytes, a loaded one 4000, because loading counts in units
// of 1000. Loading therefore changes the size even when the section sets nothing.
TEST(HistoryConfiguration, DefaultsBeforeAndAfterLoading) {
  const HistoryConfiguration constructed;
  EXPECT_EQ(constructed.memorySize, 4096u);
  EXPECT_EQ(constructed.storageMode, uint32_t(Mode::RAM));
  zr_platform_reset();
  // After the reset no section "None" exists. Loading it still returns 0 and fills in the
  // defaults, just as a section with a header and no values does.
  ConfigStorage missing(ConfigDefinition{"None", "kest.Vigil.History", nullptr},
                        kest::KsAlarm::Internal::OpenReadOnlyConfigTag{});
  HistoryConfiguration fromMissing;
  EXPECT_EQ(fromMissing.load(missing.root()), 0);
  EXPECT_EQ(fromMissing.memorySize, 4000u);
  EXPECT_EQ(fromMissing.fileNamePattern, "Alarms_%Y_%m_%d_%H_%M_%S.csv");
  const Loaded l = load("");
  EXPECT_EQ(l.cfg.fileNamePattern, "Alarms_%Y_%m_%d_%H_%M_%S.csv");
  EXPECT_EQ(l.cfg.timeStampPattern, "%Y-%m-%d %H:%M:%S:%L");
  EXPECT_FALSE(l.cfg.overwrite);
  EXPECT_EQ(l.cfg.storageMode, uint32_t(Mode::RAM));
  EXPECT_EQ(l.cfg.memorySize, 4000u);
  EXPECT_EQ(l.cfg.bufferSize, 0u);
  EXPECT_FALSE(l.cfg.audit);
  EXPECT_EQ(l.cfg.scopeType, 0u);
}

TEST(HistoryConfiguration, SectionValues) {
  struct Case {
    const char* body;
    int32_t status;
    uint32_t mode, memory, buffer;
    bool audit;
    uint32_t scope;
  };
  // Sizes are multiplied by 1000, and BufferSize counts only for memory type 3: 16 gives 16000
  // there but 0 with type 1. Unknown choices fall back instead of failing: type 7 gives RAM, audit
  // type 2 gives false, scope 5 gives 0. The largest size is 4294967, as 4294967000 still fits 32
  // bits and 4294968000 does not.
  const Case cases[] = {
      {"Memory/MemorySize : UDINT = 1\n", 0, Mode::RAM, 1000, 0, false, 0},
      {"Memory/MemoryType : DINT = 1\nMemory/BufferSize : UDINT = 16\n", 0, Mode::OBJECT, 4000, 0, false, 0},
      {"Memory/MemoryType : DINT = 2\n", 0, Mode::OBJECT_USER_ROM, 4000, 0, false, 0},
      {"Memory/MemoryType : DINT = 3\nMemory/BufferSize : UDINT = 16\n", 0, Mode::BUFFERED_OBJECT, 4000, 16000,
       false, 0},
      {"Memory/MemoryType : DINT = 7\nAuditing/AuditType : DINT = 2\nScope/Type : DINT = 5\n", 0, Mode::RAM, 4000,
       0, false, 0},
      {"Auditing/AuditType : DINT = 1\nScope/Type : DINT = 1\n", 0, Mode::RAM, 4000, 0, true, 1},
      {"Memory/MemorySize : UDINT = 0\nMemory/MemoryType : DINT = 1\nAuditing/AuditType : DINT = 1\n",
       kest::KsAlarm::HistoryStatus::MEMORY_INIT, Mode::RAM, 0, 0, false, 0},
      {"Memory/MemorySize : UDINT = 4294968\nMemory/MemoryType : DINT = 1\n",
       kest::KsAlarm::HistoryStatus::MEMORY_INIT, Mode::RAM, 0, 0, false, 0},
      {"Memory/MemorySize : UDINT = 4294967\n", 0, Mode::RAM, 4294967000u, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Loaded l = load(c.body);
    // The fields are compared after a refusal too. A size of 0 or 4294968 leaves memory 0 and mode
    // RAM although the same body asks for type 1, so nothing that follows the size has been taken
    // over.
    EXPECT_EQ(l.status, c.status);
    EXPECT_EQ(l.cfg.storageMode, c.mode);
    EXPECT_EQ(l.cfg.memorySize, c.memory);
    EXPECT_EQ(l.cfg.bufferSize, c.buffer);
    EXPECT_EQ(l.cfg.audit, c.audit);
    EXPECT_EQ(l.cfg.scopeType, c.scope);
  }
  // The patterns must come back with their % fields unexpanded, since loading only stores them.
  const Loaded exportGroup = load(
      "Export/FileNamePattern : STRING = H_%Y.csv\nExport/TimeStampPattern : STRING = %H\n"
      "Export/Overwrite : BOOL = TRUE\n");
  EXPECT_EQ(exportGroup.cfg.fileNamePattern, "H_%Y.csv");
  EXPECT_EQ(exportGroup.cfg.timeStampPattern, "%H");
  EXPECT_TRUE(exportGroup.cfg.overwrite);
}

}  // namespace
