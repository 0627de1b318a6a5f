// What the mapping tests share: cores built by the test core adapter in registries
// made for them, their sections written from fixture lines before the core starts, and
// a session raised with a monitoring kind set before its activation, as a limit does.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "../service/service_fixture.hpp"
#include "../session/vigil_fixture.hpp"
#include "vigil_core_adapter.hpp"

namespace vigilmap {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::Ref;
using vigiltest::Registry;

class MappingFixture : public vigiltest::SessionFixture {
 protected:
  struct Core {
    Registry registry;
    std::unique_ptr<vigiltest::CoreAdapter> adapter;
    vigiltest::CoreAdapter* operator->() { return adapter.get(); }
  };

  void TearDown() override {
    for (auto it = cores_.rbegin(); it != cores_.rend(); ++it) (*it)->adapter->shutdown();
    zr_com_set_threaded(FALSE);
    zr_com_pump_all(100);
    for (auto it = cores_.rbegin(); it != cores_.rend(); ++it) EXPECT_EQ((*it)->registry->remove(), 0);
    cores_.clear();
    SessionFixture::TearDown();
  }

  // A core in a new registry below `parent` (the root when null), its sections loaded
  // first: `mapping` into "kest.Vigil.Core", `alarms` into "kest.Vigil.Core.Configuration".
  Core& core(const char* name, Core* parent, const std::string& mapping, const std::string& alarms = "") {
    if (!mapping.empty()) {
      EXPECT_EQ(vigilsvc::loadSection(name, "kest.Vigil.Core", mapping), 0);
    }
    if (!alarms.empty()) {
      EXPECT_EQ(vigilsvc::loadSection(name, "kest.Vigil.Core.Configuration", alarms), 0);
    }
    cores_.push_back(std::unique_ptr<Core>(new Core()));
    Core& c = *cores_.back();
    c.registry = vigiltest::makeRegistry(name, parent != nullptr ? parent->registry : Registry());
    c.adapter.reset(new vigiltest::CoreAdapter());
    EXPECT_EQ(c.adapter->onCreated(c.registry), 0);
    return c;
  }

  // A session of the alarm raised in the core with the monitoring kind.
  Ref<AlarmSession> raise(Core& c, const char* alarm, int32_t kind = 0) {
    Ref<AlarmSession> s = c->core().createLocalSession(alarm, nullptr);
    EXPECT_TRUE(s) << alarm;
    if (!s) return s;
    s->setMonitoringKind(kind);
    s->activate();
    return s;
  }

  std::vector<std::unique_ptr<Core>> cores_;
};

}  // namespace vigilmap
