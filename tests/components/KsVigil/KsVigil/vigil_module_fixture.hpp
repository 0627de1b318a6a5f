// The fixture of the alarm library's tests through the loaded module: a fresh platform
// with the KsVigil module loaded and booted through the platform's loader, its exported
// calls, and an alarm core in the registry "Line1": the module's own KsVigilCore block,
// cycled until it is active, with a pending list of the test's attached to the event
// service over the core's alarm service. Fixtures whose blocks must share "Line1" with
// the core (a registry holds one component block) or whose core's list handler comes
// and goes without the core set testCore_: their core is the test core adapter, built
// in "Line1" as the block's adapter builds it.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include "KsVigil.h"
#include "com_access.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/Service.hpp"
#include "lists/ProjectedList.hpp"
#include "mapping/ReactionService.hpp"
#include "service/CoreAlarmService.hpp"
#include "registry_link.hpp"
#include "session/AlarmSession.hpp"
#include "vigil_core_adapter.hpp"
#include "zr/sim/com.h"
#include "zr/sim/loader.h"
#include "zr/sim/reset.h"

namespace vigilmodule {

using Registry = Tavik::Pointer<kest::IRegistry>;
using kest::KsAlarm::ProjectedList;
using kest::KsAlarm::ProjectionRenderState;

struct Calls {
  UDINT (*set)(KsComIdentType*, const char*) = nullptr;
  DINT (*reset)(KsComIdentType*, const char*) = nullptr;
  DINT (*resetId)(KsComIdentType*, UDINT) = nullptr;
  DINT (*acknowledge)(KsComIdentType*, const char*) = nullptr;
  DINT (*acknowledgeId)(KsComIdentType*, UDINT) = nullptr;
  BOOL (*checkState)(KsComIdentType*, const char*, KsVigilStateEnum) = nullptr;
  BOOL (*checkStateId)(KsComIdentType*, UDINT, KsVigilStateEnum) = nullptr;
  BOOL (*checkReaction)(KsComIdentType*, const char*) = nullptr;
};

// Records what the pending list tells its observer.
struct Notified {
  uint32_t sessionId;
  uint32_t type;
};
class RecordingObserver final : public kest::KsAlarm::IPendingListObserver {
 public:
  void notifyChange(const ProjectionRenderState&, uint32_t sessionId, uint32_t type) override {
    seen.push_back({sessionId, type});
  }
  std::vector<Notified> seen;
};

inline kest::IEventService& eventService() {
  static kest::IEventService* s = zrtest::findAs<kest::IEventService>("kest.Com.Event").get();
  return *s;
}

// A component registry below `parent` (the default root when empty).
inline Registry makeRegistry(const char* name, Registry parent = Registry()) {
  auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
  Registry r;
  factory->create(r, name, 1);
  if (!parent) {
    Tavik::Pointer<KV::IAbstractService> root;
    zrtest::com()->findService(root, "kest.Com.Default", KV::kRegistryKind);
    parent = Registry(static_cast<kest::IRegistry*>(root.get()));
  }
  EXPECT_GE(parent->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr), 0);
  return r;
}

class VigilModule : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ASSERT_EQ(zr_module_load(KSVIGIL_MODULE, "KsVigil", &module_), ZR_LD_OK) << zr_loader_error();
    zr_loader_boot();
    ASSERT_TRUE(zr_module_initialised(module_));
    c_.set = sym<decltype(c_.set)>("KsVigilSet");
    c_.reset = sym<decltype(c_.reset)>("KsVigilReset");
    c_.resetId = sym<decltype(c_.resetId)>("KsVigilResetID");
    c_.acknowledge = sym<decltype(c_.acknowledge)>("KsVigilAcknowledge");
    c_.acknowledgeId = sym<decltype(c_.acknowledgeId)>("KsVigilAcknowledgeID");
    c_.checkState = sym<decltype(c_.checkState)>("KsVigilCheckState");
    c_.checkStateId = sym<decltype(c_.checkStateId)>("KsVigilCheckStateID");
    c_.checkReaction = sym<decltype(c_.checkReaction)>("KsVigilCheckReaction");
    ASSERT_TRUE(c_.set && c_.reset && c_.resetId && c_.acknowledge && c_.acknowledgeId && c_.checkState &&
                c_.checkStateId && c_.checkReaction);
    // The core in this program is the test's own copy of the alarm core: its sessions
    // publish to the platform's event service as the module's do.
    kest::KsAlarm::AlarmSession::setEvents(&eventService());
  }
  void TearDown() override {
    zr_com_set_threaded(FALSE);
    zr_com_pump_all(100);
    list_.filter().detach();
    if (core_) {
      core_->shutdown();
      core_.reset();
    }
    stopCoreBlock();
    zr_com_pump_all(100);
    kest::KsAlarm::AlarmSession::setEvents(nullptr);
    dropListRows();
    zr_platform_reset();
  }

  // The test's list holds rows of the module's sessions, which go when the module is
  // unloaded: the list is made anew, empty, before that (a test may set up again).
  void dropListRows() {
    list_.~ProjectedList();
    new (&list_) ProjectedList();
  }

  // Starts the core in "Line1" from the given definitions and attaches the test's list.
  void startCore(const std::string& definitions = "[0]/Name : STRING = Temp\n") {
    ASSERT_EQ(zr_config_load_text(("[Line1/kest.Vigil.Core.Configuration]\n" + escaped(definitions)).c_str()), 0);
    line1_ = makeRegistry("Line1");
    link_ = zrtest::linkTo(line1_.get());
    if (testCore_) {
      core_.reset(new vigiltest::CoreAdapter);
      ASSERT_EQ(core_->onCreated(line1_), 0);
    } else {
      auto block = sym<void (*)(KsVigilCore_typ*)>("KsVigilCore");
      ASSERT_NE(block, nullptr);
      coreBlock_ = block;
      coreFb_.KsLink = &link_;
      coreFb_.Enable = 1;
      for (int i = 0; i < 10 && !coreFb_.Active && !coreFb_.Error; ++i) cycleCore();
      ASSERT_TRUE(coreFb_.Active) << std::hex << coreFb_.StatusID;
    }
    list_.filter().setRegistry(line1_);
    list_.filter().alarmService().assign(&coreService());
    list_.filter().attachTo(eventService());
    list_.setObserver(&observer_);
  }
  // One cycle of the core block (when it runs), then the background.
  void cycleCore() {
    if (coreBlock_ != nullptr) coreBlock_(&coreFb_);
    zr_com_pump_all(100);
  }
  // Enable of the core block falls; its cycles until it has shut down.
  void stopCoreBlock() {
    if (coreBlock_ == nullptr || coreFb_.KsLink == nullptr) return;
    coreFb_.Enable = 0;
    for (int i = 0; i < 10 && coreFb_.Internal[1] != 0; ++i) cycleCore();
    coreFb_.KsLink = nullptr;
  }
  // The core's services in "Line1".
  kest::KsAlarm::CoreAlarmService& coreService() {
    if (core_) return core_->core();
    return *static_cast<kest::KsAlarm::CoreAlarmService*>(
        kest::serviceCast<kest::IVigilService>(service("kest.Vigil.Service")).get());
  }
  kest::KsAlarm::StdReactionService& reactionService() {
    if (core_) return core_->reactions();
    return *static_cast<kest::KsAlarm::StdReactionService*>(
        kest::serviceCast<kest::KsAlarm::IReactionService>(service("kest.Vigil.Reaction")).get());
  }
  Tavik::Pointer<KV::IAbstractService> service(const char* name) {
    Tavik::Pointer<KV::IAbstractService> found;
    if (line1_) line1_->find(found, name, 1);
    return found;
  }

  // Definition lines start with an element group ("[0]/Name ..."): their '[' is
  // escaped, since a '[' first on a fixture line opens a section.
  static std::string escaped(const std::string& lines) {
    std::string out;
    bool lineStart = true;
    for (char ch : lines) {
      if (lineStart && ch == '[') out += "\\x5B";
      else out += ch;
      lineStart = ch == '\n';
    }
    return out;
  }

  template <class F>
  F sym(const char* name) {
    return reinterpret_cast<F>(zr_module_symbol(module_, name));
  }

  Calls c_;
  zr_module* module_ = nullptr;
  Registry line1_;
  KsComIdentType link_{};
  bool testCore_ = false;  // set before startCore: the test core adapter in place of the block
  std::unique_ptr<vigiltest::CoreAdapter> core_;
  void (*coreBlock_)(KsVigilCore_typ*) = nullptr;
  KsVigilCore_typ coreFb_{};
  // The test's pending list; its rows hold the core's sessions (see dropListRows).
  ProjectedList list_;
  RecordingObserver observer_;
};

}  // namespace vigilmodule
