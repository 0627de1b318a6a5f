// The settings of one alarm history, read from its section "kest.Vigil.History":
// the export's file name and time stamp patterns and overwrite flag, the storage's
// mode, memory size and buffer size (the section counts in units of 1000 bytes),
// auditing and the scope of the history's change filter. Missing groups and keys give
// their defaults; values outside the accepted ones leave a field as it was.
#pragma once
#include <cstdint>
#include <string>
#include "kest/Status.hpp"

namespace kest {
namespace KsAlarm {

class ConfigGroup;

// Where the history is stored.
namespace StorageMode {
enum Enum : uint32_t { OBJECT_USER_ROM = 0, RAM = 1, OBJECT = 2, BUFFERED_OBJECT = 3 };
}

struct HistoryConfiguration {
  // 0, or 0xC092E00A when the memory size is below 1000 bytes or does not fit in 32
  // bits; the groups behind "MemorySize" are not read then.
  Status load(const ConfigGroup& root);

  std::string fileNamePattern;
  std::string timeStampPattern;
  bool overwrite = false;
  uint32_t storageMode = StorageMode::RAM;
  uint32_t memorySize = 4096;
  uint32_t bufferSize = 0;
  bool audit = false;
  uint32_t scopeType = 0;
};

}  // namespace KsAlarm
}  // namespace kest
