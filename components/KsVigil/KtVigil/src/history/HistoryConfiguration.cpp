// Reading a history's section.
#include "history/HistoryConfiguration.hpp"
#include "history/HistoryStatus.hpp"
#include "support/ConfigStorage.hpp"

namespace kest {
namespace KsAlarm {

Status HistoryConfiguration::load(const ConfigGroup& root) {
  const ConfigGroup exportGroup = root.findGroup("Export");
  fileNamePattern = exportGroup.read("FileNamePattern", "Alarms_%Y_%m_%d_%H_%M_%S.csv");
  timeStampPattern = exportGroup.read("TimeStampPattern", "%Y-%m-%d %H:%M:%S:%L");
  overwrite = exportGroup.read("Overwrite", false);

  const ConfigGroup memory = root.findGroup("Memory");
  // Widened to 64 bits before multiplying so that an overflow shows: 4294967 gives 4294967000 and
  // fits, 4294968 gives 4294968000 and is refused below.
  const uint64_t size = static_cast<uint64_t>(memory.readUnsigned_("MemorySize", 4)) * 1000u;
  if (size > 0xFFFFFFFFu) {
    memorySize = 0;
    return HistoryStatus::MEMORY_INIT;
  }
  memorySize = static_cast<uint32_t>(size);
  // Sizes are multiples of 1000, so this catches a configured 0.
  if (memorySize <= 999) return HistoryStatus::MEMORY_INIT;
  // The section's numbers are not those of StorageMode: 0 means RAM (1), 1 means OBJECT (2) and 2
  // means OBJECT_USER_ROM (0). They must be mapped, not cast.
  switch (memory.readSigned_("MemoryType", 0)) {
    case 0: storageMode = StorageMode::RAM; break;
    case 1: storageMode = StorageMode::OBJECT; break;
    case 2: storageMode = StorageMode::OBJECT_USER_ROM; break;
    case 3: {
      storageMode = StorageMode::BUFFERED_OBJECT;
      const uint64_t buffer = static_cast<uint64_t>(memory.readUnsigned_("BufferSize", 0)) * 1000u;
      // An oversized buffer counts as 0 and does not fail the load, unlike an oversized memory
      // size.
      bufferSize = buffer > 0xFFFFFFFFu ? 0u : static_cast<uint32_t>(buffer);
      break;
    }
    default: break;
  }
  switch (root.findGroup("Auditing").readSigned_("AuditType", 0)) {
    case 0: audit = false; break;
    case 1: audit = true; break;
    default: break;
  }
  const int32_t scope = root.findGroup("Scope").readSigned_("Type", 0);
  if (scope == 0 || scope == 1) scopeType = static_cast<uint32_t>(scope);
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
