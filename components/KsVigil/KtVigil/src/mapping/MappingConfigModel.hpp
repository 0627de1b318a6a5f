// Reading one mapping of a core's mapping section into the mapping configuration
// block's structure and writing it back, and finding one alarm definition by name for
// the alarm configuration block.
//
// The block's adapter enters "Mapping" (by alarm name, key "Alarm"), "BySeverity" (key
// "Severity") or "Default" and hands the reader or accessor standing there to a model.
// A mapping is the element whose key value equals the block's Name exactly; its
// actions are the element groups "[0]" to "[19]" below it. Every model leaves the
// reader where it found it.
//
// Writing checks every action number first: one above 8 has no word, and the write is
// refused with ERR_CONFIG_INVALID before anything is written.
#pragma once
#include <cstdint>
#include <string>
#include "kest/Status.hpp"
#include "kest/platform/IConfig.hpp"
#include "llvm/ADT/StringRef.h"
#include "mapping/MappingConfigType.h"

namespace kest {
namespace KsAlarm {

// The configuration word of an action number (null for 0 and above 8), and the number
// of a word (0 for an unknown or empty one).
const char* actionWord(uint32_t type);
uint32_t actionNumber(llvm::StringRef word);
// ERR_CONFIG_INVALID when an action number is above 8, else 0.
Status checkActionTypes(const KsVigilMappingConfigType& config);

class ActionConfigModel {
 public:
  // Reads the action group the reader stands in.
  static void readFromConfig(IConfigReader& reader, KsVigilActionConfigType& action);
  // Creates or opens "[index]", writes the action there and leaves it; the first
  // failing write's status, else 0.
  static Status writeToConfig(IConfigAccessor& accessor, const KsVigilActionConfigType& action, unsigned long index);
};

class MappingActionsConfigModel {
 public:
  static Status readFromConfiguration(IConfigReader& reader, KsVigilMappingConfigType* config);
  // Writes the actions up to the first none and deletes the stale groups after them; a
  // default list whose first action is none writes nothing and keeps its first group.
  static Status writeToConfiguration(IConfigAccessor& accessor, const KsVigilMappingConfigType* config,
                                     bool isDefault);
};

class MappingConfigModel {
 public:
  MappingConfigModel(llvm::StringRef searched, llvm::StringRef key) : searched_(searched.str()), key_(key.str()) {}

  // MAPPING_NOT_FOUND when no element has the searched value.
  Status readFromConfiguration(IConfigReader& reader, KsVigilMappingConfigType* config);
  // Creates the element (numbered after the last one) when it does not exist.
  Status writeToConfiguration(IConfigAccessor& accessor, const KsVigilMappingConfigType* config);

 private:
  // Enters the elements in turn until one has the searched value; true: the reader
  // stands in it. `count` gets the number of elements passed.
  bool moveToCorrectNode_(IConfigReader& reader, uint32_t& count);

  std::string searched_;
  std::string key_;
};

class DefaultMappingConfigModel {
 public:
  static Status readFromConfiguration(IConfigReader& reader, KsVigilMappingConfigType* config);
  static Status writeToConfiguration(IConfigAccessor& accessor, const KsVigilMappingConfigType* config);
};

// Visits the list of alarm definitions for the element whose "Name" is the searched
// one. Only groups named "[" signed 32-bit decimal "]" count as elements; nothing
// below an element is entered, and the visit stops once the name is found.
class AlarmSearchConfigVisitor final : public IConfigVisitor {
 public:
  explicit AlarmSearchConfigVisitor(llvm::StringRef name) : name_(name.str()) {}
  bool enterGroup(const char* name) override;
  bool leaveGroup() override;
  bool property(IConfigProperty& property) override;

  bool found() const { return found_; }
  int32_t index() const { return index_; }
  int32_t highestIndex() const { return highest_; }

  // The number of an element name, false for any other name.
  static bool elementIndex(llvm::StringRef name, int32_t& index);

 private:
  std::string name_;
  int32_t index_ = 0;
  int32_t highest_ = -1;
  bool inside_ = false;
  bool found_ = false;
};

}  // namespace KsAlarm
}  // namespace kest
