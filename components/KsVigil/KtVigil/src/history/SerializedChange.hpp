// The change record of the alarm history: one recorded change of an alarm session,
// frozen at the moment of recording with everything its later readers (the history
// list, the export, the audit records) need, and its stored byte layout, which every
// history entry has and which must stay readable across restarts:
//
//   magic 0xCACE (u32) | time (i64 ms) | name | message | kind | severity | code |
//   instance id (u32 each) | additional information 1 | 2 | value count (u8) |
//   values | category
//
// little-endian, texts as a u32 byte count and the bytes. One value is its key, for a
// value with a unit the byte 0x80 and the unit, then a type tag (1 int32, 2 uint32,
// 3 float64, 4 Boolean as one byte, 5 text) and the value. At most 255 values are
// stored, and the count byte says how many were. Parsing cuts each text to its limit
// and passes over the rest, so the fields behind it are read at their place.
#pragma once
#include <cstdint>
#include <string>
#include "kest/Status.hpp"
#include "kest/storage/Stream.hpp"
#include "session/KeyValueContainer.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

struct SessionChanged;

class SerializedChange {
 public:
  static constexpr uint32_t MAGIC = 0xCACEu;
  static constexpr uint32_t MAX_ALARM_NAME_SIZE = 256;
  static constexpr uint32_t MAX_ALARM_MESSAGE_SIZE = 65536;
  static constexpr uint32_t MAX_ALARM_ADDITIONAL_INFO_SIZE = 65536;
  static constexpr uint32_t MAX_ALARM_CATEGORY_SIZE = 256;
  static constexpr uint32_t MAX_ATTACHED_VALUE_KEY_SIZE = 128;
  static constexpr uint32_t MAX_ATTACHED_VALUE_UNIT_SIZE = 256;
  static constexpr uint32_t MAX_ATTACHED_VALUE_TEXT_SIZE = 128;
  static constexpr uint32_t MAX_STORED_VALUES = 255;
  static constexpr uint8_t UNIT_MARK = 0x80;

  SerializedChange() = default;
  explicit SerializedChange(KeyValueContainer* values) : values(values) {}
  // Freezes the change: wall-clock time of its tick, kind, the session's id, the
  // definition's texts and numbers, the category, the scoped name and the values (a
  // compact copy of the change's values, which also become the session's latest;
  // else the session's latest).
  explicit SerializedChange(const SessionChanged& change);

  void serializeTo(Storage::IOutStream& out) const;
  // Writes the bytes serializeTo writes into the `room` bytes at `at` and returns
  // their end, or null when they do not fit (then what lies there is undefined). The
  // faster way for a record that fits one place.
  uint8_t* serializeInto(uint8_t* at, uint32_t room) const;
  // 0, or -1 when the bytes do not start with the record's magic (nothing changed).
  Status parseFrom(Storage::IInStream& in);

  int64_t time = 0;
  uint32_t kind = 0;
  uint32_t severity = 0;
  uint32_t code = 0;
  uint32_t instanceId = 0;
  std::string name;
  std::string message;
  std::string category;
  std::string additionalInformation1;
  std::string additionalInformation2;
  Ref<KeyValueContainer> values;
};

}  // namespace KsAlarm
}  // namespace kest
