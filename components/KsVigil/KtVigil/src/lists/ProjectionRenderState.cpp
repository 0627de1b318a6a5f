// A pending list's row: building it from a change, its time, its acknowledgement and
// the formatting of its message.
#include "lists/ProjectionRenderState.hpp"
#include "support/KeyValueTextArguments.hpp"

namespace kest {
namespace KsAlarm {

// Builds a row from a change and later renews its time, values and message one by one. New values
// only clear the rendered mark, so the old text stays until renderMessage formats it again.
ProjectionRenderState::ProjectionRenderState(const SessionChanged& change, uint32_t accessGiven)
    : sessionId(change.id), session(change.session), values(change.values), access(accessGiven),
      time(HighResolutionClock::fromSystemCount(Milliseconds(change.time))) {}

void ProjectionRenderState::updateTime(uint32_t tick) {
  time = HighResolutionClock::fromSystemCount(Milliseconds(tick));
}

void ProjectionRenderState::tryAcknowledge() const {
  if ((access & 2u) != 0 && session) session->acknowledge();
}

Status ProjectionRenderState::acknowledge() const {
  // Bit 2 is the right to acknowledge: an access of 3 passes, an access of 1 is refused.
  if ((access & 2u) == 0) return ACK_NOT_ALLOWED;
  if (session) session->acknowledge();
  return Code::OK;
}

void ProjectionRenderState::replaceValues(const Ref<KeyValueContainer>& newValues) {
  rendered = false;
  values = newValues;
}

Status ProjectionRenderState::renderMessage(TextSystem& texts) {
  Status st = Code::OK;
  if (session) {
    const std::string& text = session->properties().message;
    if (values) {
      KeyValueTextArgumentProvider arguments(*values);
      st = texts.formatText(text, message, arguments);
    } else {
      st = texts.formatText(text, message);
    }
  }
  // A text that already ends in a zero byte gets no second one; a row without a session and with
  // an empty message becomes that single byte.
  if (message.empty() || message.back() != '\0') message.push_back('\0');
  rendered = true;
  return st;
}

}  // namespace KsAlarm
}  // namespace kest
