// What the pending-list tests share: a booted platform whose event service delivers
// each change inside the operation that made it (unless a test queues them), a core
// registry "Line1" owning the sessions it makes, and a pending list attached to the
// event service with an observer that records what the list notifies.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "../session/vigil_fixture.hpp"
#include "lists/ProjectedList.hpp"

namespace vigillists {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::ProjectedList;
using kest::KsAlarm::ProjectionRenderState;
using kest::KsAlarm::PropertySet;
using kest::KsAlarm::Ref;
using kest::KsAlarm::SessionChanged;
using vigiltest::Registry;

struct Notified {
  uint32_t sessionId;
  uint32_t type;
  size_t rowsAtNotice;  // rows the list held when it told
  bool operator==(const Notified& o) const {
    return sessionId == o.sessionId && type == o.type && rowsAtNotice == o.rowsAtNotice;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Notified& n) {
  return os << '{' << n.sessionId << ", " << n.type << ", " << n.rowsAtNotice << '}';
}

class RecordingObserver final : public kest::KsAlarm::IPendingListObserver {
 public:
  explicit RecordingObserver(const ProjectedList& list) : list_(list) {}
  void notifyChange(const ProjectionRenderState& row, uint32_t sessionId, uint32_t type) override {
    EXPECT_EQ(row.sessionId, sessionId);
    seen.push_back({sessionId, type, list_.rows().size()});
  }
  std::vector<Notified> seen;

 private:
  const ProjectedList& list_;
};

class ListFixture : public vigiltest::SessionFixture {
 protected:
  void SetUp() override {
    vigiltest::SessionFixture::SetUp();
    zr_com_set_deliver_at_post(TRUE);
    line1 = vigiltest::makeRegistry("Line1");
    list.filter().setRegistry(line1);
    list.filter().attachTo(vigiltest::eventService());
    list.setObserver(&observer);
  }
  void TearDown() override {
    list.filter().detach();
    sessions.clear();
    vigiltest::SessionFixture::TearDown();
  }

  // A session of the core (owned by Line1, so the list may acknowledge it), or one
  // that the list may only see (raised in Line1, owned by nobody).
  AlarmSession& make(const char* name, PropertySet& p, bool owned = true) {
    Ref<AlarmSession> s = AlarmSession::create(name, p, nullptr, line1);
    EXPECT_TRUE(s);
    if (owned) s->changeOwner(line1);
    sessions.push_back(s);
    return *s;
  }
  // A change handed to the list as its filter hands it on, with the access of a
  // session of the core.
  void feed(AlarmSession& s, uint32_t kind, uint32_t tick = 0,
            Ref<kest::KsAlarm::KeyValueContainer> values = Ref<kest::KsAlarm::KeyValueContainer>()) {
    SessionChanged c;
    c.source = line1;
    c.time = tick;
    c.session = Ref<AlarmSession>(&s);
    c.values = values;
    c.kind = kind;
    c.id = s.getId();
    list.onSessionChanged(c, kest::KsAlarm::SessionAccess::ACKNOWLEDGE);
  }
  std::vector<uint32_t> rowIds() const {
    std::vector<uint32_t> ids;
    for (const ProjectionRenderState& r : list.rows()) ids.push_back(r.sessionId);
    return ids;
  }

  Registry line1;
  ProjectedList list;
  RecordingObserver observer{list};
  std::vector<Ref<AlarmSession>> sessions;
};

}  // namespace vigillists
