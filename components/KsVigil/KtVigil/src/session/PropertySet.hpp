// The properties of one configured alarm, shared by all its sessions and counted:
// whether it is switched off, severity, code, behaviour and recording bits, the
// acknowledgement mode, its texts, the link to its core's category map current when it
// was loaded and its attached-value definitions. The alarm definitions create and fill it.
//
// Behaviour and recording are bit sets of small fields; a field is "set" when any of
// its bits is 1, and the setters store 0 or 1 in it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include "kest/PlatformHeap.hpp"
#include "session/AttachedValue.hpp"
#include "session/CategoryLink.hpp"
#include "session/Ref.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsAlarm {

namespace Behavior {
constexpr uint32_t AUTO_RESET = 0x1u;                    // bit 0
constexpr uint32_t MULTIPLE_INSTANCES = 0x6u;            // bits 1-2
constexpr uint32_t REACTION_UNTIL_ACKNOWLEDGED = 0x38u;  // bits 3-5
constexpr uint32_t SNIPPETS = 0xF00u;                    // bits 8-11
constexpr uint32_t TIME_STAMP = 0x1F0000u;               // bits 16-20
}  // namespace Behavior

namespace Recording {
constexpr uint32_t INACTIVE_TO_ACTIVE = 0x1u;              // bit 0, kind 2
constexpr uint32_t ACTIVE_TO_INACTIVE = 0x6u;              // bits 1-2, kind 3
constexpr uint32_t UNACKNOWLEDGED_TO_ACKNOWLEDGED = 0x38u;  // bits 3-5, kind 4
constexpr uint32_t ACKNOWLEDGED_TO_UNACKNOWLEDGED = 0xF00u;  // bits 8-11, kind 5
constexpr uint32_t UPDATE = 0x1F0000u;                     // bits 16-20, kind 6
}  // namespace Recording

// Acknowledgement modes.
namespace Acknowledge {
constexpr uint32_t NONE = 0;              // acknowledges itself on activation and after a reset
constexpr uint32_t REQUIRED = 1;          // allowed at any time
constexpr uint32_t AFTER_INACTIVE = 2;    // allowed only while inactive
constexpr uint32_t REQUIRED_RETRACT = 3;  // as 1; setting it again while active withdraws it
}  // namespace Acknowledge

class PropertySet final : public kest::Internal::PlatformHeapObject {
 public:
  PropertySet() = default;
  PropertySet(const PropertySet&) = delete;
  PropertySet& operator=(const PropertySet&) = delete;

  void addRef() { references_.fetch_add(1, std::memory_order_relaxed); }
  void acquire() { addRef(); }
  void release() {
    zr_race_before(&references_);  // the holders' last accesses, before the last one disposes
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      zr_race_after(&references_);
      delete this;
    }
  }
  int32_t referenceCount() const { return references_.load(std::memory_order_relaxed); }

  static constexpr uint32_t field(uint32_t bits, uint32_t mask) { return bits & mask; }
  static uint32_t withField(uint32_t bits, uint32_t mask, bool on) {
    return on ? ((bits & ~mask) | (mask & (~mask + 1u))) : (bits & ~mask);  // lowest bit of the field
  }

  bool autoReset() const { return (behavior & Behavior::AUTO_RESET) != 0; }
  bool multipleInstances() const { return (behavior & Behavior::MULTIPLE_INSTANCES) != 0; }
  bool reactionUntilAcknowledged() const { return (behavior & Behavior::REACTION_UNTIL_ACKNOWLEDGED) != 0; }
  bool snippets() const { return (behavior & Behavior::SNIPPETS) != 0; }
  bool timeStamp() const { return (behavior & Behavior::TIME_STAMP) != 0; }
  void setBehavior(uint32_t mask, bool on) { behavior = withField(behavior, mask, on); }
  bool records(uint32_t mask) const { return (recording & mask) != 0; }
  void setRecording(uint32_t mask, bool on) { recording = withField(recording, mask, on); }

  bool disabled = false;
  uint32_t severity = 0;
  uint32_t code = 0;
  uint32_t behavior = 0x8u;  // reactionUntilAcknowledged
  uint32_t acknowledge = Acknowledge::REQUIRED;
  uint32_t recording = 0x10Bu;  // the first four kinds, no updates
  std::string message;
  std::string additionalInformation1;
  std::string additionalInformation2;
  CategoryRef categoryMap;
  Ref<AttachedValue> attachedValues;

 private:
  ~PropertySet() = default;

  std::atomic<int32_t> references_{0};
};

}  // namespace KsAlarm
}  // namespace kest
