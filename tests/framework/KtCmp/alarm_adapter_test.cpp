// The component alarm adapter over a fake alarm component factory (by name) and the
// platform's recording basic alarm factory (by index): binding order and precedence,
// the count given, nothing replayed, builders and texts, and the second attach.
#include <gtest/gtest.h>
#include "com_access.hpp"
#include "fake_vigil.hpp"
#include "kest/AlarmSystemAdapter.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "zr/sim/alarm.h"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using Calls = std::vector<std::string>;

class AlarmAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
    ASSERT_TRUE(factory);
    factory->create(component_, "Line1", 1);
    ASSERT_TRUE(component_);
    Tavik::Pointer<KV::IAbstractService> found;
    zrtest::com()->findService(found, "kest.Com.Main", 0x300002u);
    main_ = kest::serviceCast<kest::IRegistry>(found);
    ASSERT_GE(main_->registerService(Tavik::Pointer<kest::IService>(component_.get()), nullptr), 0);
  }
  void TearDown() override { zr_platform_reset(); }

  void registerVigil(std::vector<std::string> names = {"UserLocked", "SaveFailed"}) {
    vigil_ = new zrtest::FakeVigilFactory(log_, std::move(names));
    ASSERT_GE(component_->registerService(Tavik::Pointer<kest::IService>(vigil_), nullptr), 0);
  }
  std::vector<zr_alarm_call> basicCalls() {
    std::vector<zr_alarm_call> out(zr_alarm_basic_count());
    for (uint32_t i = 0; i < out.size(); ++i) zr_alarm_basic_get(i, &out[i]);
    return out;
  }

  Tavik::Pointer<kest::IRegistry> main_, component_;
  zrtest::VigilLog log_;
  zrtest::FakeVigilFactory* vigil_ = nullptr;
};

TEST_F(AlarmAdapter, NothingBeforeABindingAndNothingReplayedAfter) {
  kest::AlarmSystemAdapter adapter;
  kest::Alarm locked(adapter, 0, "UserLocked");
  locked.set();
  locked.setDiscrete();
  EXPECT_EQ(adapter.attachTo(nullptr), static_cast<int32_t>(0xC09003EFu));
  ASSERT_EQ(adapter.attachTo(component_.get()), 0);
  locked.set();
  registerVigil();
  EXPECT_EQ(log_.calls, (Calls{"createAlarmService Line1"})) << "earlier sets are not replayed";
  locked.set();
  EXPECT_EQ(log_.calls.back(), "createOrSetExisting UserLocked 0");
}

TEST_F(AlarmAdapter, BasicFactoryWinsWithTheAlarmCountAndAVigilFactoryIsIgnoredThen) {
  kest::AlarmSystemAdapter adapter;
  kest::Alarm a0(adapter, 0, "SaveFailed"), a1(adapter, 1, "SaveFailedPartial"), a2(adapter, 2, "LoadFailed"),
      a3(adapter, 3, "LoadFailedPartial");
  ASSERT_EQ(adapter.attachTo(component_.get()), 0);
  registerVigil();
  ASSERT_TRUE(adapter.bound());
  EXPECT_FALSE(adapter.basic());
  ASSERT_TRUE(zr_alarm_basic_register(TRUE)) << "registered at the communication service, an ancestor";
  EXPECT_TRUE(adapter.basic());
  auto c = basicCalls();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, static_cast<uint32_t>(ZR_ALARM_CREATE));
  EXPECT_EQ(c[0].number, 4u) << "the count of alarms declared";
  EXPECT_STREQ(c[0].registry, "Line1");
  size_t vigilCalls = log_.calls.size();
  auto* second = new zrtest::FakeVigilFactory(log_, {"SaveFailed"});
  ASSERT_GE(main_->registerService(Tavik::Pointer<kest::IService>(second), nullptr), 0);
  EXPECT_EQ(log_.calls.size(), vigilCalls) << "an alarm component factory is ignored while a service is bound";
  a2.setDiscrete();
  a1.reset();
  c = basicCalls();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[1].kind, static_cast<uint32_t>(ZR_ALARM_SET));
  EXPECT_EQ(c[1].number, 2u);
  EXPECT_EQ(c[2].kind, static_cast<uint32_t>(ZR_ALARM_RESET));
  EXPECT_EQ(c[2].number, 2u);
  EXPECT_EQ(c[3].kind, static_cast<uint32_t>(ZR_ALARM_RESET));
  EXPECT_EQ(c[3].number, 1u);
}

TEST_F(AlarmAdapter, BasicBuilderSetsByIndexWithTheFirstTextOnly) {
  kest::AlarmSystemAdapter adapter;
  kest::Alarm a0(adapter, 0, "A"), a1(adapter, 1, "B");
  ASSERT_TRUE(zr_alarm_basic_register(TRUE));
  ASSERT_EQ(adapter.attachTo(component_.get()), 0);
  a1.create()
      .attach_(kest::AlarmInfo<int32_t>{"n", 5})
      .attach_(kest::AlarmInfo<const char*>{"t", nullptr})
      .attach_(kest::AlarmInfo<const char*>{"t", "first"})
      .attach_(kest::AlarmInfo<const char*>{"t", "second"})
      .set();
  a0.create().attach_(kest::AlarmInfo<double>{"x", 1.5}).set();
  auto c = basicCalls();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1].kind, static_cast<uint32_t>(ZR_ALARM_SET_TEXT));
  EXPECT_EQ(c[1].number, 1u);
  EXPECT_STREQ(c[1].text, "first");
  EXPECT_EQ(c[2].kind, static_cast<uint32_t>(ZR_ALARM_SET));
  EXPECT_EQ(c[2].number, 0u);
}

TEST_F(AlarmAdapter, VigilOperationsByName) {
  kest::AlarmSystemAdapter adapter;
  kest::Alarm locked(adapter, 0, "UserLocked"), unknown(adapter, 1, "Nope");
  ASSERT_EQ(adapter.attachTo(component_.get()), 0);
  registerVigil();
  log_.calls.clear();
  locked.setDiscrete();
  unknown.setDiscrete();
  EXPECT_EQ(log_.calls, (Calls{"createAndSetNew UserLocked", "reset 1", "createAndSetNew Nope"}));
  log_.calls.clear();
  locked.reset();
  vigil_->last->active = false;
  locked.reset();
  EXPECT_EQ(log_.calls, (Calls{"findSessionByName UserLocked 0", "reset 2", "findSessionByName UserLocked 0"}));
  log_.calls.clear();
  locked.create().attach_(kest::AlarmInfo<uint32_t>{"u", 7}).attach_(kest::AlarmInfo<const char*>{"t", "x"}).set();
  EXPECT_EQ(log_.calls, (Calls{"create UserLocked", "builder.uint u=7", "builder.string t=x", "builder.set"}));
  log_.calls.clear();
  vigil_->last->giveBuilder = false;
  locked.create().set();
  EXPECT_EQ(log_.calls, (Calls{"create UserLocked", "createOrSetExisting UserLocked 0"}));
  EXPECT_EQ(log_.liveSessions, 0);
  EXPECT_EQ(log_.liveBuilders, 0);
}

TEST_F(AlarmAdapter, SecondAttachKeepsTheFirstRegistry) {
  Tavik::Pointer<kest::IRegistry> other;
  zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory")->create(other, "Line2", 1);
  ASSERT_GE(main_->registerService(Tavik::Pointer<kest::IService>(other.get()), nullptr), 0);
  kest::AlarmSystemAdapter adapter;
  kest::Alarm locked(adapter, 0, "UserLocked");
  ASSERT_EQ(adapter.attachTo(component_.get()), 0);
  EXPECT_EQ(adapter.attachTo(other.get()), -1);
  EXPECT_EQ(adapter.registry(), component_.get());
  auto* f = new zrtest::FakeVigilFactory(log_, {"UserLocked"});
  ASSERT_GE(other->registerService(Tavik::Pointer<kest::IService>(f), nullptr), 0);
  EXPECT_FALSE(adapter.bound()) << "the second registry is not listened to";
}

TEST_F(AlarmAdapter, ChildRegistryListenerHearsItsParentsServicesPresentAndLater) {
  struct Recorder : kest::IServiceCallback {
    std::vector<std::string> names;
    void onService(KV::IAbstractService* s) override { names.push_back(s->getInstanceName()); }
  } recorder;
  Tavik::Pointer<kest::IRegistry> child;
  zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory")->create(child, "Line1.Login", 1);
  ASSERT_GE(component_->registerService(Tavik::Pointer<kest::IService>(child.get()), nullptr), 0);
  registerVigil();
  ASSERT_EQ(child->addListener(&recorder), 0);
  bool heardFactory = false;
  for (auto& n : recorder.names) heardFactory = heardFactory || n == "kest.Vigil.Factory";
  EXPECT_TRUE(heardFactory) << "present in the parent";
  recorder.names.clear();
  ASSERT_TRUE(zr_alarm_basic_register(TRUE));
  EXPECT_EQ(recorder.names, (Calls{"kest.Alarm.Basic"})) << "registered later at the root";
  child->removeListener(&recorder);
}

}  // namespace
