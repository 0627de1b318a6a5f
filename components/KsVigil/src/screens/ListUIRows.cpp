// The alarm-list screen's rows and details: each field from the entry's session, its
// properties and the message the screen's list rendered.
#include "screens/ListUIRows.hpp"
#include <cstring>
#include "ScreenText.hpp"
#include "session/AtomicSessionState.hpp"
#include "time/TimeText.hpp"

namespace kest {
namespace KsAlarm {
namespace {

using ksvigil::ScreenText::toString;
using ksvigil::ScreenText::toWide;

// The entry's message: the rendered text up to its zero byte (empty when not rendered).
llvm::StringRef messageOf(const ProjectionRenderState& entry) {
  if (entry.message.empty()) return llvm::StringRef();
  return llvm::StringRef(entry.message.data(), strnlen(entry.message.data(), entry.message.size()));
}

// The fields that a row and the details share, by reference to either structure's.
struct Fields {
  UDINT& severity;
  UDINT& code;
  uint16_t (&message)[256];
  uint16_t (&info1)[256];
  uint16_t (&info2)[256];
  UDINT& instanceId;
  char (&scope)[256];
  char (&name)[256];
  BOOL& active;
  BOOL& acknowledged;
  char (&timestamp)[51];
};

void fill(const Fields& f, const ProjectionRenderState* entry, const char* pattern) {
  if (entry == nullptr || !entry->session) {
    f.severity = 0;
    f.code = 0;
    f.message[0] = 0;
    f.info1[0] = 0;
    f.info2[0] = 0;
    f.instanceId = 0;
    f.scope[0] = '\0';
    f.name[0] = '\0';
    f.active = 0;
    f.acknowledged = 0;
    f.timestamp[0] = '\0';
    return;
  }
  const AlarmSession& s = *entry->session;
  const uint32_t state = s.getState();
  const PropertySet& p = s.properties();
  f.active = (state & AtomicSessionState::ACTIVE) != 0 ? 1 : 0;
  f.acknowledged = (state & AtomicSessionState::ACKNOWLEDGED) != 0 ? 1 : 0;
  f.severity = p.severity;
  f.code = p.code;
  toWide(f.message, messageOf(*entry));
  toWide(f.info1, p.additionalInformation1);
  toWide(f.info2, p.additionalInformation2);
  f.instanceId = s.getId();
  printTime(f.timestamp, entry->time, pattern);
  s.copyContextPath(f.scope, sizeof f.scope);
  toString(f.name, s.name());
}

}  // namespace

void renderRow(KsVigilListUIAlarmListType& list, uint32_t r, const ProjectionRenderState* entry, const char* pattern) {
  if (r >= 50) return;
  fill(Fields{list.Severity[r], list.Code[r], list.Message[r], list.AdditionalInformation1[r],
              list.AdditionalInformation2[r], list.InstanceID[r], list.Scope[r], list.Name[r], list.StateActive[r],
              list.StateAcknowledged[r], list.Timestamp[r]},
       entry, pattern);
}

void renderDetails(KsVigilListUIDetailsType& d, const ProjectionRenderState* entry, const char* pattern) {
  fill(Fields{d.Severity, d.Code, d.Message, d.AdditionalInformation1, d.AdditionalInformation2, d.InstanceID, d.Scope,
              d.Name, d.StateActive, d.StateAcknowledged, d.Timestamp},
       entry, pattern);
  std::memset(&d.Backtrace, 0, sizeof d.Backtrace);
}

void clearPage(KsVigilListUIConnectType& ui) {
  for (uint32_t r = 0; r < 50; ++r) renderRow(ui.AlarmList, r, nullptr, nullptr);
  renderDetails(ui.Details, nullptr, nullptr);
}

}  // namespace KsAlarm
}  // namespace kest
