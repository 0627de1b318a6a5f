// The mapping configuration block's models over a mapping section, and the search of an
// alarm definition by name.
#include "mapping/MappingConfigModel.hpp"
#include <cstring>
#include "kest/String.hpp"
#include "llvm/ADT/SmallString.h"
#include "service/ConfigVisitor.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {

// Translates between action groups in the configuration and the fixed array of numbered actions in
// the block's structure. A named mapping is first found by walking the elements, then its actions
// go through the same list code as the default mapping. The word table serves both directions,
// number to word and back. Groups are left again even when entering or creating them failed, which
// keeps the caller's position. The search visitor stands apart: it gathers its result from
// callbacks, to be read after the visit.
constexpr uint32_t MAX_ACTION = 8;
const char* const WORDS[MAX_ACTION + 1] = {nullptr,   "Reaction", "Escalate", "EscalateReaction", "Replace",
                                           "SendMessage", "Remain", "Aggregate", "AggregateLocal"};

// The key that carries an action's text: "Name" or "Reaction" (null: none).
const char* textKey(uint32_t type) {
  switch (type) {
    case 1:
    case 4:
    case 7:
    case 8:
      return "Name";
    case 3:
      return "Reaction";
    default:
      return nullptr;
  }
}

// "[i]" as a NUL-terminated element name.
llvm::SmallString<16> element(unsigned long i) {
  llvm::SmallString<16> name;
  name.push_back('[');
  appendUnsignedNumber(name, i, 10);
  name.push_back(']');
  return name;
}

const char* textOf(IConfigReader& reader, const char* key) {
  const char* v = reader.property(key).getText("");
  return v != nullptr ? v : "";
}

}  // namespace

const char* actionWord(uint32_t type) { return type <= MAX_ACTION ? WORDS[type] : nullptr; }

uint32_t actionNumber(llvm::StringRef word) {
  // Starts at 1 because entry 0 is null, having no word to compare.
  for (uint32_t i = 1; i <= MAX_ACTION; ++i)
    if (word == WORDS[i]) return i;
  return 0;
}

// The unsigned cast refuses negative numbers too, since they become far larger than 8.
Status checkActionTypes(const KsVigilMappingConfigType& config) {
  for (const KsVigilActionConfigType& a : config.Action)
    if (static_cast<uint32_t>(a.Type) > MAX_ACTION) return Code::ERR_CONFIG_INVALID;
  return 0;
}

void ActionConfigModel::readFromConfig(IConfigReader& reader, KsVigilActionConfigType& action) {
  const uint32_t type = actionNumber(textOf(reader, "Type"));
  action.Type = static_cast<KsVigilActionEnum>(type);
  // For a type without text, such as Escalate, Name keeps what it held before the call.
  if (const char* key = textKey(type)) copyCString(action.Name, textOf(reader, key));
}

Status ActionConfigModel::writeToConfig(IConfigAccessor& accessor, const KsVigilActionConfigType& action,
                                        unsigned long index) {
  const uint32_t type = static_cast<uint32_t>(action.Type);
  Status result = accessor.createGroup(element(index).c_str());
  if (result >= 0) {
    // A positive status also means success; it becomes 0 so that callers see 0 or a failure.
    result = 0;
    const char* word = actionWord(type);
    const int32_t st = accessor.setProperty("Type", word != nullptr ? word : "", IConfigReader::STRING);
    if (st < 0) result = st;
    if (const char* key = textKey(type)) {
      char name[sizeof action.Name];
      copyCString(name, action.Name);  // the block's text need not be terminated
      const int32_t sn = accessor.setProperty(key, name, IConfigReader::STRING);
      // A failed Type write came first, so its status is kept.
      if (sn < 0 && result >= 0) result = sn;
    }
  }
  accessor.leaveGroup();
  return result;
}

Status MappingActionsConfigModel::readFromConfiguration(IConfigReader& reader, KsVigilMappingConfigType* config) {
  if (config == nullptr) return Code::ERR_CONFIG_NULL;
  uint32_t j = 0;
  for (; j < KSVIGIL_MAPPING_ACTIONS; ++j) {
    const bool entered = reader.enterGroup(element(j).c_str()) >= 0;
    if (entered) ActionConfigModel::readFromConfig(reader, config->Action[j]);
    reader.leaveGroup();
    if (!entered) break;
  }
  // Reading ends at the first missing group: with "[0]", "[1]" and "[3]" present, two actions are
  // read and entries 2 to 19 are set to none.
  for (; j < KSVIGIL_MAPPING_ACTIONS; ++j) {
    config->Action[j].Type = ksVIGIL_ACT_NONE;
    config->Action[j].Name[0] = '\0';
  }
  return 0;
}

Status MappingActionsConfigModel::writeToConfiguration(IConfigAccessor& accessor,
                                                       const KsVigilMappingConfigType* config, bool isDefault) {
  if (config == nullptr) return Code::ERR_CONFIG_NULL;
  const Status valid = checkActionTypes(*config);
  if (valid < 0) return valid;
  Status result = 0;
  uint32_t j = 0;
  // An empty default list deletes from "[1]" on, whereas an empty named mapping takes the other
  // branch, writes nothing and deletes from "[0]" on.
  if (isDefault && config->Action[0].Type == ksVIGIL_ACT_NONE) {
    j = 1;
  } else {
    for (; j < KSVIGIL_MAPPING_ACTIONS && config->Action[j].Type != ksVIGIL_ACT_NONE; ++j) {
      const Status st = ActionConfigModel::writeToConfig(accessor, config->Action[j], j);
      if (st < 0) result = st;
    }
  }
  // After three written actions j is 3, so "[3]" and the following groups go; the first delete
  // that fails is taken as the end of the list.
  for (; j < KSVIGIL_MAPPING_ACTIONS; ++j)
    if (accessor.deleteGroup(element(j).c_str()) < 0) break;
  return result;
}

bool MappingConfigModel::moveToCorrectNode_(IConfigReader& reader, uint32_t& count) {
  count = 0;
  int32_t st = reader.enterGroup("[0]");
  while (st >= 0) {
    if (std::strcmp(textOf(reader, key_.c_str()), searched_.c_str()) == 0) return true;
    ++count;
    // Moves on to the sibling instead of nesting, so a single leaveGroup ends the walk however
    // many elements were passed.
    st = reader.nextGroup(element(count).c_str());
  }
  reader.leaveGroup();
  return false;
}

Status MappingConfigModel::readFromConfiguration(IConfigReader& reader, KsVigilMappingConfigType* config) {
  if (config == nullptr) return Code::ERR_CONFIG_NULL;
  uint32_t count = 0;
  if (!moveToCorrectNode_(reader, count)) return VigilStatus::MAPPING_NOT_FOUND;
  const Status st = MappingActionsConfigModel::readFromConfiguration(reader, config);
  reader.leaveGroup();
  return st;
}

Status MappingConfigModel::writeToConfiguration(IConfigAccessor& accessor, const KsVigilMappingConfigType* config) {
  if (config == nullptr) return Code::ERR_CONFIG_NULL;
  // Checked before an element is created, so a refused write leaves no empty mapping behind.
  const Status valid = checkActionTypes(*config);
  if (valid < 0) return valid;
  uint32_t count = 0;
  Status result = 0;
  if (!moveToCorrectNode_(accessor, count)) {
    // With "[0]" to "[2]" present and none matching, count is 3 and the new element is "[3]".
    result = accessor.createGroup(element(count).c_str());
    if (result < 0) {
      accessor.leaveGroup();
      return result;
    }
    result = accessor.setProperty(key_.c_str(), searched_.c_str(), IConfigReader::STRING);
    if (result >= 0) result = 0;
  }
  const Status st = MappingActionsConfigModel::writeToConfiguration(accessor, config, false);
  if (st < 0) result = st;
  accessor.leaveGroup();
  return result;
}

Status DefaultMappingConfigModel::readFromConfiguration(IConfigReader& reader, KsVigilMappingConfigType* config) {
  return MappingActionsConfigModel::readFromConfiguration(reader, config);
}

Status DefaultMappingConfigModel::writeToConfiguration(IConfigAccessor& accessor,
                                                       const KsVigilMappingConfigType* config) {
  return MappingActionsConfigModel::writeToConfiguration(accessor, config, true);
}

// For example "[12]" gives 12 and "[-1]" gives -1, while "[]" is too short and "[-]" has no
// digits; index is written only on success.
bool AlarmSearchConfigVisitor::elementIndex(llvm::StringRef name, int32_t& index) {
  if (name.size() < 3 || name.front() != '[' || name.back() != ']') return false;
  llvm::StringRef digits = name.substr(1, name.size() - 2);
  const bool negative = digits.startswith("-");
  if (negative) digits = digits.drop_front(1);
  if (digits.empty()) return false;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Checking after each digit keeps long numbers from overflowing value. The bound is 2147483648
    // rather than one less, so that "[-2147483648]" passes; the positive "[2147483648]" is refused
    // below, once the sign is known.
    if (value > 0x80000000ll) return false;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFll) return false;
  index = static_cast<int32_t>(value);
  return true;
}

bool AlarmSearchConfigVisitor::enterGroup(const char* name) {
  // After a match no further element may be entered, so index_ stays on the one found; inside_
  // keeps nested groups from being counted as elements.
  if (found_ || inside_ || name == nullptr) return false;
  int32_t i = 0;
  if (!elementIndex(name, i)) return false;
  index_ = i;
  if (i > highest_) highest_ = i;
  inside_ = true;
  return true;
}

bool AlarmSearchConfigVisitor::leaveGroup() {
  if (found_) return false;
  inside_ = false;
  return true;
}

bool AlarmSearchConfigVisitor::property(IConfigProperty& property) {
  if (propertyKey(property) != "Name") return true;
  if (propertyText(property) == name_) {
    // index_ already holds this element's number from enterGroup, so the flag completes the
    // result.
    found_ = true;
    return false;
  }
  return true;
}

}  // namespace KsAlarm
}  // namespace kest
