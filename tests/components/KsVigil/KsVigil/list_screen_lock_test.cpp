// The alarm-list screen over the library's static build, where the test can reach the
// screen's own list and make sessions of its own: while another context holds the
// list's lock the screen's cycle renders nothing and leaves its commands set, without
// waiting, and once the lock is free the page shows the change and the commands are
// carried out; a row that the screen may only see is acknowledged neither by row nor
// by id.
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>
#include "KsVigil.h"
#include "KsVigilInternal.hpp"
#include "com_access.hpp"
#include "kest/platform/IEventService.hpp"
#include "registry_link.hpp"
#include "screens/ListUIAdapter.hpp"
#include "session/AlarmSession.hpp"
#include "session/PropertySet.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

using Registry = Tavik::Pointer<kest::IRegistry>;

class ListScreenLock : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ksvigil::setupLibrary(zrtest::com(), nullptr);
    kest::KsAlarm::AlarmSession::setEvents(zrtest::findAs<kest::IEventService>("kest.Com.Event").get());
    line1_ = zrtest::makeRegistry("Line1");
    link_ = zrtest::linkTo(line1_.get());
    ui_.reset(new KsVigilListUIConnectType{});
  }
  void TearDown() override {
    screen_.Enable = 0;
    core_.Enable = 0;
    for (int i = 0; i < 10 && (screen_.Internal[1] != 0 || core_.Internal[1] != 0); ++i) cycle();
    ksvigil::exitLibrary(zrtest::com());
    kest::KsAlarm::AlarmSession::setEvents(nullptr);
    zr_platform_reset();
  }
  // The core with the alarm "A" set, then the screen.
  void start() {
    core_.KsLink = &link_;
    core_.Enable = 1;
    for (int i = 0; i < 10 && !core_.Active; ++i) cycle();
    ASSERT_NE(KsVigilSet(&link_, "A"), 0u);
    zr_com_pump_all(100);
    screen_.KsLink = &link_;
    screen_.UISetup.AlarmListSize = 20;
    screen_.UISetup.AlarmListScrollWindow = 1;
    screen_.UIConnect = ui_.get();
    screen_.Enable = 1;
    for (int i = 0; i < 10 && !screen_.Active; ++i) cycle();
    ASSERT_TRUE(screen_.Active) << std::hex << screen_.StatusID;
    cycle();
  }
  void cycle() {
    KsVigilCore(&core_);
    if (screen_.KsLink != nullptr) KsVigilListUI(&screen_);
    zr_com_pump_all(100);
  }

  Registry line1_;
  KsComIdentType link_{};
  std::unique_ptr<KsVigilListUIConnectType> ui_;
  KsVigilCore_typ core_{};
  KsVigilListUI_typ screen_{};
};

TEST_F(ListScreenLock, ABusyListSkipsTheCycleWithoutWaiting) {
  start();
  ASSERT_STREQ(ui_->AlarmList.Name[0], "A");


  auto* adapter = reinterpret_cast<kest::KsAlarm::ListUIAdapter*>(static_cast<uintptr_t>(screen_.Internal[0]));
  ASSERT_NE(adapter, nullptr);
  ASSERT_NE(KsVigilSet(&link_, "B"), 0u);
  zr_com_pump_all(100);  // the change is in the screen's list
  std::atomic<int> step{0};
  std::thread holder([&] {
    kest::KsAlarm::ProjectedUIList& list = adapter->list();
    list.lock().lock();
    step = 1;
    while (step.load() != 2) std::this_thread::yield();
    list.lock().unlock();
    step = 3;
  });
  while (step.load() != 1) std::this_thread::yield();
  ui_->AlarmList.StepDown = 1;
  ui_->Acknowledge = 1;
  KsVigilListUI(&screen_);  // returns at once
  EXPECT_STREQ(ui_->AlarmList.Name[0], "A") << "nothing rendered";
  EXPECT_TRUE(ui_->AlarmList.StepDown) << "the commands wait";
  EXPECT_TRUE(ui_->Acknowledge);
  step = 2;
  holder.join();
  KsVigilListUI(&screen_);  // the change count moved: the page first
  EXPECT_STREQ(ui_->AlarmList.Name[0], "B");
  EXPECT_STREQ(ui_->AlarmList.Name[1], "A");
  EXPECT_FALSE(ui_->Acknowledge);
  KsVigilListUI(&screen_);
  EXPECT_FALSE(ui_->AlarmList.StepDown);
  EXPECT_EQ(ui_->AlarmList.SelectedIndex, 1u);
}

// A session raised in Line1 but owned by nobody: the screen sees it, may not acknowledge it.
TEST_F(ListScreenLock, ARowWithoutTheRightIsNotAcknowledged) {
  start();
  kest::KsAlarm::Ref<kest::KsAlarm::PropertySet> p(new kest::KsAlarm::PropertySet());
  kest::KsAlarm::Ref<kest::KsAlarm::AlarmSession> foreign =
      kest::KsAlarm::AlarmSession::create("Foreign", *p, nullptr, line1_);
  ASSERT_TRUE(foreign);
  foreign->activate();
  cycle();
  cycle();
  ASSERT_STREQ(ui_->AlarmList.Name[0], "Foreign");
  struct Case {
    const char* what;
    bool byRow;
  } cases[] = {{"Acknowledge", true}, {"AcknowledgeID", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_.ErrorReset = 0;
    cycle();
    if (c.byRow) ui_->Acknowledge = 1;
    else ui_->AcknowledgeID = foreign->getId();
    cycle();
    EXPECT_EQ(screen_.StatusID, ksVIGIL_ERR_ACK_NOT_ALLOWED);
    EXPECT_EQ(ui_->Status, ksVIGIL_LIST_UI_STATUS_ERROR);
    EXPECT_EQ(foreign->getState() & 4u, 0u) << "not acknowledged";
    screen_.ErrorReset = 1;
    cycle();
    EXPECT_EQ(screen_.StatusID, 0);
  }
  foreign->reset();
  foreign->acknowledge();
  cycle();
}

}  // namespace
