// The history screen's rows and details: each field from the entry's change record and
// the message the screen's projection formatted.
#include "screens/HistoryUIRows.hpp"
#include <cstring>
#include "StateTransition.hpp"
#include "ScreenText.hpp"
#include "time/TimeText.hpp"

namespace kest {
namespace KsAlarm {
namespace {

using ksvigil::ScreenText::toString;
using ksvigil::ScreenText::toWide;

// The fields that a row and the details share, by reference to either structure's.
struct Fields {
  UDINT& severity;
  UDINT& code;
  // References to whole arrays keep the length in the type, so the copies below need no size
  // argument and a field of another length does not compile.
  uint16_t (&message)[256];
  uint16_t (&info1)[256];
  uint16_t (&info2)[256];
  char (&scope)[256];
  char (&name)[256];
  KsVigilStateEnum& oldState;
  KsVigilStateEnum& newState;
  char (&timestamp)[51];
};

// Shared by rows and details, so both show an entry in the same way.
void fill(const Fields& f, const SerializedChange* change, const char* message, const char* pattern) {
  if (change == nullptr) {
    f.severity = 0;
    f.code = 0;
    // A terminator in the first element is enough to empty a text; the characters after it stay.
    f.message[0] = 0;
    f.info1[0] = 0;
    f.info2[0] = 0;
    f.scope[0] = '\0';
    f.name[0] = '\0';
    f.oldState = ksVIGIL_STATE_NONE;
    f.newState = ksVIGIL_STATE_NONE;
    f.timestamp[0] = '\0';
    // Neither message nor pattern has been read by now, so callers that empty a row may pass null
    // for both.
    return;
  }
  f.severity = change->severity;
  f.code = change->code;
  toWide(f.message, message != nullptr ? llvm::StringRef(message) : llvm::StringRef());
  toWide(f.info1, change->additionalInformation1);
  toWide(f.info2, change->additionalInformation2);
  // Both states are reset first, so that nothing from the entry shown before remains if the
  // transition leaves one unset.
  f.oldState = ksVIGIL_STATE_NONE;
  f.newState = ksVIGIL_STATE_NONE;
  ksvigil::assignStateTransition(f.oldState, f.newState, change->kind);
  const llvm::StringRef name(change->name);
  // Splits at the last dot: "a.b.c" gives scope "a.b" and name "c", and a trailing dot gives an
  // empty name.
  const size_t dot = name.rfind('.');
  if (dot == llvm::StringRef::npos) {
    f.scope[0] = '\0';
    toString(f.name, name);
  } else {
    toString(f.scope, name.substr(0, dot));
    toString(f.name, name.substr(dot + 1));
  }
  printTime(f.timestamp, AlarmTimePoint(Milliseconds(change->time)), pattern);
}

}  // namespace

void renderHistoryRow(KsVigilHistoryUIAlarmListType& l, uint32_t r, const SerializedChange* change,
                      const char* message, const char* pattern) {
  // Row 49 is the last; a higher index is dropped before it could write past the arrays.
  if (r >= 50) return;
  // Members are matched by position, and several share a type, so swapping two texts here would
  // still compile.
  fill(Fields{l.Severity[r], l.Code[r], l.Message[r], l.AdditionalInformation1[r], l.AdditionalInformation2[r],
              l.Scope[r], l.Name[r], l.OldState[r], l.NewState[r], l.Timestamp[r]},
       change, message, pattern);
}

void renderHistoryDetails(KsVigilHistoryUIDetailsType& d, const SerializedChange* change, const char* message,
                          const char* pattern) {
  fill(Fields{d.Severity, d.Code, d.Message, d.AdditionalInformation1, d.AdditionalInformation2, d.Scope, d.Name,
              d.OldState, d.NewState, d.Timestamp},
       change, message, pattern);
}

void clearHistoryPage(KsVigilHistoryUIConnectType& ui) {
  // Covers the full arrays whatever list size is set up.
  for (uint32_t r = 0; r < 50; ++r) renderHistoryRow(ui.AlarmList, r, nullptr, nullptr, nullptr);
  renderHistoryDetails(ui.Details, nullptr, nullptr, nullptr);
}

}  // namespace KsAlarm
}  // namespace kest
