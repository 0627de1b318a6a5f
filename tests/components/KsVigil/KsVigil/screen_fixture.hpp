// The fixture of the operator-screen tests through the loaded module: a fresh platform
// with the KsVigil module loaded and booted, a core block KsVigilCore running in the
// registry "Line1" with the alarms "A00" .. "A59" defined (message "{$ns/hot} Ann",
// "Hot" in English and "Heiss" in German) and "Long" (texts that must be cut), and an
// alarm-list screen KsVigilListUI linked to that registry over a UIConnect of the
// test's. A cycle calls the blocks as a task does and then runs the background and the
// events.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include "KsVigil.h"
#include "com_access.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/eventlog.h"
#include "zr/sim/loader.h"
#include "zr/sim/reset.h"

namespace vigilscreens {

using Registry = Tavik::Pointer<kest::IRegistry>;

inline std::string alarmName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "A%02d", i);
  return name;
}

// The UTF-8 form of a WSTRING field holding ASCII only.
inline std::string ascii(const uint16_t* field) {
  std::string out;
  for (size_t i = 0; i < 256 && field[i] != 0; ++i) out += static_cast<char>(field[i]);
  return out;
}

class ScreenModule : public ::testing::Test {
 protected:
  static constexpr int kDefined = 60;

  void SetUp() override {
    zr_platform_reset();
    ASSERT_EQ(zr_module_load(KSVIGIL_MODULE, "KsVigil", &module_), ZR_LD_OK) << zr_loader_error();
    zr_loader_boot();
    ASSERT_TRUE(zr_module_initialised(module_));
    core_ = sym<void (*)(KsVigilCore_typ*)>("KsVigilCore");
    screen_ = sym<void (*)(KsVigilListUI_typ*)>("KsVigilListUI");
    set_ = sym<UDINT (*)(KsComIdentType*, const char*)>("KsVigilSet");
    reset_ = sym<DINT (*)(KsComIdentType*, const char*)>("KsVigilReset");
    acknowledge_ = sym<DINT (*)(KsComIdentType*, const char*)>("KsVigilAcknowledge");
    ASSERT_TRUE(core_ && screen_ && set_ && reset_ && acknowledge_);
    zr_text_set("ns", "hot", "en", "Hot");
    zr_text_set("ns", "hot", "de", "Heiss");
    std::string definitions = "[Line1/kest.Vigil.Core.Configuration]\n";
    for (int i = 0; i < kDefined; ++i) {
      const std::string at = "\\x5B" + std::to_string(i) + "]/";
      definitions += at + "Name : STRING = " + alarmName(i) + "\n";
      definitions += at + "Message : STRING = {$ns/hot} " + alarmName(i) + "\n";
      definitions += at + "Code : UDINT = " + std::to_string(100 + i) + "\n";
    }
    // "Long": a message of 254 units and a character of two behind them, and a text cut
    // inside a sequence.
    const std::string at = "\\x5B" + std::to_string(kDefined) + "]/";
    definitions += at + "Name : STRING = Long\n";
    definitions += at + "Message : STRING = " + std::string(254, 'x') + "\\xF0\\x9F\\x98\\x80\n";
    definitions += at + "AdditionalInformation1 : STRING = ab\\xE2\\x82\n";
    ASSERT_EQ(zr_config_load_text(definitions.c_str()), 0);
    line1_ = zrtest::makeRegistry("Line1");
    link_ = zrtest::linkTo(line1_.get());
    ui_.reset(new KsVigilListUIConnectType{});
    list_ = &ui_->AlarmList;
  }
  void TearDown() override {
    zr_com_set_threaded(FALSE);
    stop();
    zr_com_pump_all(100);
    zr_platform_reset();
  }


  void cycle() {
    if (core_block_.KsLink != nullptr) core_(&core_block_);
    if (screen_block_.KsLink != nullptr) screen_(&screen_block_);
    zr_com_pump_all(100);
  }
  void startCore() {
    core_block_.KsLink = &link_;
    core_block_.Enable = 1;
    for (int i = 0; i < 8 && !core_block_.Active; ++i) cycle();
    ASSERT_TRUE(core_block_.Active) << std::hex << core_block_.StatusID;
  }
  // The screen with the given setup; the cycles until its first page shows the
  // messages of the first fill.
  void startScreen(UINT rows = 20, USINT window = 1, const char* pattern = "") {
    screen_block_.KsLink = &link_;
    screen_block_.UISetup.AlarmListSize = rows;
    screen_block_.UISetup.AlarmListScrollWindow = window;
    std::snprintf(screen_block_.UISetup.TimeStampPattern, sizeof screen_block_.UISetup.TimeStampPattern, "%s",
                  pattern);
    if (screen_block_.UIConnect == nullptr && connect_) screen_block_.UIConnect = ui_.get();
    screen_block_.Enable = 1;
    for (int i = 0; i < 8 && !screen_block_.Active; ++i) cycle();
    cycle();
    cycle();
  }
  void stop() {
    screen_block_.Enable = 0;
    core_block_.Enable = 0;
    for (int i = 0; i < 10 && (screen_block_.Internal[1] != 0 || core_block_.Internal[1] != 0); ++i) cycle();
  }
  void setAlarms(int from, int to) {
    for (int i = from; i < to; ++i) ASSERT_NE(set_(&link_, alarmName(i).c_str()), 0u) << i;
    zr_com_pump_all(100);  // the core's list has them before a screen starts
  }
  // Inactive and acknowledged: the alarm leaves the pending lists.
  void finish(int i) {
    EXPECT_EQ(reset_(&link_, alarmName(i).c_str()), 0);
    EXPECT_EQ(acknowledge_(&link_, alarmName(i).c_str()), 0);
  }
  // The core's alarm service taken out of the registry (the screen loses its core) and
  // registered again.
  void withdrawCoreService() {
    Tavik::Pointer<KV::IAbstractService> found;
    line1_->find(found, "kest.Vigil.Service", 1);
    ASSERT_TRUE(found);
    coreService_ = Tavik::Pointer<kest::IService>(static_cast<kest::IService*>(found.get()));
    ASSERT_GE(line1_->unregisterService(coreService_), 0);
    cycle();
  }
  void restoreCoreService() {
    ASSERT_GE(line1_->registerService(coreService_, nullptr), 0);
    coreService_.reset();
    cycle();
  }
  void press(BOOL KsVigilListUIAlarmListType::*button) {
    list_->*button = 1;
    cycle();
  }

  template <class F>
  F sym(const char* name) {
    return reinterpret_cast<F>(zr_module_symbol(module_, name));
  }

  zr_module* module_ = nullptr;
  void (*core_)(KsVigilCore_typ*) = nullptr;
  void (*screen_)(KsVigilListUI_typ*) = nullptr;
  UDINT (*set_)(KsComIdentType*, const char*) = nullptr;
  DINT (*reset_)(KsComIdentType*, const char*) = nullptr;
  DINT (*acknowledge_)(KsComIdentType*, const char*) = nullptr;
  Registry line1_;
  Tavik::Pointer<kest::IService> coreService_;
  KsComIdentType link_{};
  bool connect_ = true;  // startScreen connects UIConnect
  std::unique_ptr<KsVigilListUIConnectType> ui_;
  KsVigilListUIAlarmListType* list_ = nullptr;
  // The application's instances, living as long as the test.
  KsVigilCore_typ core_block_{};
  KsVigilListUI_typ screen_block_{};
};

}  // namespace vigilscreens
