// A change record from a session change: where the history meets the alarm core's
// sessions, their definitions and attached values.
#include <cstring>
#include "history/SerializedChange.hpp"
#include "service/CategoryMap.hpp"
#include "session/AlarmSession.hpp"
#include "session/ChangeFilter.hpp"
#include "time/Clocks.hpp"

namespace kest {
namespace KsAlarm {

// Fills the record from the change first and then from its session; texts are copied into the
// record, while the values are held by reference count and may be shared with the session.
SerializedChange::SerializedChange(const SessionChanged& change) {
  const int64_t tick = static_cast<int32_t>(change.time);
  time = HighResolutionClock::fromSystemCount(Milliseconds(tick)).timeSinceEpoch().count();
  kind = change.kind;
  AlarmSession* session = change.session.get();
  // Without a session only time, kind and the change's own value container are taken; id, texts
  // and numbers keep their defaults.
  if (session == nullptr) {
    values = change.values;
    return;
  }
  instanceId = session->getId();
  if (change.values) {
    // Record and session share this one copy, not the container the change carries.
    values = Ref<KeyValueContainer>(new KeyValueContainerCompact(*change.values));
    session->replaceLatestValues(values);
  } else {
    values = session->latestValues();
  }
  const PropertySet& p = session->properties();
  message = p.message;
  severity = p.severity;
  code = p.code;
  additionalInformation1 = p.additionalInformation1;
  additionalInformation2 = p.additionalInformation2;
  const CategoryName found = p.categoryMap.getCategory(severity, code);
  category.assign(found.text().data(), found.text().size());
  char scope[256];
  const uint32_t scopeLength = session->copyContextPath(scope, sizeof scope);
  if (scopeLength != 0) {
    // A length of 256 or more means the path was cut, so it is fetched again with room for its
    // terminator.
    if (scopeLength < sizeof scope) {
      name.assign(scope, scopeLength);
    } else {
      std::string full(scopeLength + 1, '\0');
      session->copyContextPath(&full[0], scopeLength + 1);
      name.assign(full.data(), scopeLength);
    }
    name += '.';
  }
  name.append(session->name().data(), session->name().size());
}

}  // namespace KsAlarm
}  // namespace kest
