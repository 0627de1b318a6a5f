// A core's pending list of active alarms for the query benchmarks (the alarm library's
// internal build): `count` sessions in a registry "Line1", each activated and entered
// into the list, alarm i named and described by the caller's function (its name, and
// its property set, which it may fill). The sessions are disabled when it goes.
#pragma once
#include <string>
#include <vector>
#include "lists/ProjectedList.hpp"
#include "com_access.hpp"
#include "registry_link.hpp"
#include "session/AlarmSession.hpp"
#include "session/PropertySet.hpp"

namespace zrbench {

class PendingAlarms {
 public:
  template <class Describe>
  PendingAlarms(int count, Describe describe) : line1_(zrtest::makeRegistry("Line1")) {
    using namespace kest::KsAlarm;
    for (int i = 0; i < count; ++i) {
      Ref<PropertySet> p(new PropertySet());
      const std::string name = describe(i, *p);
      Ref<AlarmSession> s = AlarmSession::create(name, *p, nullptr, line1_);
      s->activate();
      SessionChanged c;
      c.source = line1_;
      c.session = s;
      c.id = s->getId();
      c.kind = SessionChangedKind::InactiveToActive;
      list.onSessionChanged(c, SessionAccess::ACKNOWLEDGE);
      properties_.push_back(p);
      sessions_.push_back(s);
    }
  }
  ~PendingAlarms() {
    for (auto& s : sessions_) s->disable();
  }
  PendingAlarms(const PendingAlarms&) = delete;
  PendingAlarms& operator=(const PendingAlarms&) = delete;

  kest::KsAlarm::ProjectedList list;

 private:
  Tavik::Pointer<kest::IRegistry> line1_;
  std::vector<kest::KsAlarm::Ref<kest::KsAlarm::PropertySet>> properties_;
  std::vector<kest::KsAlarm::Ref<kest::KsAlarm::AlarmSession>> sessions_;
};

}  // namespace zrbench
