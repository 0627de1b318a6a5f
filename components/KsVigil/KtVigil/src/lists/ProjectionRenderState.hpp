// One row of a pending alarm list (the core's list and each list screen's own): the
// session with its id, the attached values of its latest change that carried any, the
// subscriber's access when the row was built, the time of the row and the alarm's
// message once it has been formatted in a language. A value type: a copy holds the
// session and the values itself and copies the message.
#pragma once
#include <cstdint>
#include "kest/Status.hpp"
#include "kest/text/TextSystem.hpp"
#include "llvm/ADT/SmallVector.h"
#include "session/AlarmSession.hpp"
#include "session/ChangeFilter.hpp"
#include "session/KeyValueContainer.hpp"
#include "session/Ref.hpp"
#include "time/Clocks.hpp"

namespace kest {
namespace KsAlarm {

class ProjectionRenderState {
 public:
  // Messages of up to 31 bytes and their zero byte stay inline.
  using Message = llvm::SmallVector<char, 32>;

  ProjectionRenderState(const SessionChanged& change, uint32_t access);

  // The row's time becomes the wall-clock time of that millisecond tick.
  void updateTime(uint32_t tick);
  // Acknowledges the session when the row has the right to; otherwise nothing.
  void tryAcknowledge() const;
  // 0 after asking the session to acknowledge (its answer is not looked at), or
  // ACK_NOT_ALLOWED when the row lacks the right.
  Status acknowledge() const;
  // Formats the alarm's message with the row's attached values into the message field,
  // ends it with one zero byte and marks the row rendered; the formatting's status. When
  // the text system cannot format, the previous text stays.
  Status renderMessage(TextSystem& texts);
  // New attached values (held) replace the row's; the row must be rendered again.
  void replaceValues(const Ref<KeyValueContainer>& values);

  static constexpr int32_t ACK_NOT_ALLOWED = statusWord(0xC0901326u);

  bool rendered = false;
  uint32_t sessionId = 0;
  Ref<AlarmSession> session;
  Ref<KeyValueContainer> values;
  uint32_t access = SessionAccess::NONE;
  AlarmTimePoint time;
  Message message;
};

}  // namespace KsAlarm
}  // namespace kest
