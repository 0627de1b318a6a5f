// Test fixture of the logger block's tests: the KsCom library loaded through the
// platform's loader, a component registry "Line1" below the main registry, and one
// KsComLoggerUI instance with its screen structure, declared as the process variable
// "Screen" (so the logger's instance name and own registry are "Screen"). A cycle is
// one call of the block followed by the background and event work it caused.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "KsComLogger.h"
#include "com_access.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IComService.hpp"
#include "kest/platform/IDiagnosticService.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/loader.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace kscomtest {

using zrtest::com;
using zrtest::findAs;

// A new registry `name` registered below `parent`.
inline Tavik::Pointer<kest::IRegistry> makeRegistry(const char* name, kest::IRegistry* parent) {
  auto factory = findAs<kest::IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<kest::IRegistry> r;
  factory->create(r, name, 1);
  if (r) {
    EXPECT_GE(parent->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr), 0);
  }
  return r;
}

using zrtest::linkTo;

// A status of facility 145 with the given severity (0..3) and code.
inline int32_t statusOf(uint32_t severity, uint32_t code, uint32_t facility = 145) {
  return static_cast<int32_t>((severity << 30) | (facility << 16) | code);
}

// Sends one diagnostic log event (on behalf of a registry, or of a source name).
inline void logEvent(int32_t status, kest::IRegistry* registry, const char* text, const char* source = nullptr) {
  auto diag = findAs<kest::IDiagnosticService>("kest.Com.Diag");
  ASSERT_TRUE(diag);
  Tavik::Pointer<kest::IDiagnosticService::LogEvent> ev;
  diag->createEvent(ev, status, Tavik::Pointer<kest::IRegistry>(registry), source);
  ASSERT_TRUE(ev);
  ev->attach(text);
  diag->sendEvent(ev);
}

// The text argument of the newest recorded event of that status ("" when none).
inline std::string lastText(int32_t status, std::string* source = nullptr) {
  for (uint32_t i = zr_diag_count(); i-- > 0;) {
    zr_diag_record r;
    zr_diag_get(i, &r);
    if (r.status != status) continue;
    if (source != nullptr) *source = r.source;
    for (uint32_t a = 0; a < r.arg_count && a < ZR_DIAG_MAX_ARGS; ++a)
      if (r.args[a].kind == ZR_DIAG_ARG_TEXT) return r.args[a].text;
    return "";
  }
  return "";
}

inline uint32_t countStatus(int32_t status) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < zr_diag_count(); ++i) {
    zr_diag_record r;
    zr_diag_get(i, &r);
    if (r.status == status) ++n;
  }
  return n;
}

class LoggerScreen : public ::testing::Test {
 protected:
  using Block = void (*)(KsComLoggerUI_typ*);

  void SetUp() override {
    zr_platform_reset();
    zr_module* m = nullptr;
    ASSERT_EQ(zr_module_load(KSCOM_MODULE, nullptr, &m), ZR_LD_OK) << zr_loader_error();
    zr_loader_boot();
    block_ = reinterpret_cast<Block>(zr_module_symbol(m, "KsComLoggerUI"));
    ASSERT_NE(block_, nullptr);
    main_ = GetServiceRegistry();
    line1_ = makeRegistry("Line1", main_);
    ASSERT_TRUE(line1_);
    link_ = linkTo(line1_.get());
    inst_ = std::make_unique<KsComLoggerUI_typ>();
    ui_ = std::make_unique<KsComLoggerUIConnectType>();
    std::memset(inst_.get(), 0, sizeof *inst_);
    std::memset(ui_.get(), 0, sizeof *ui_);
    inst_->KsLink = &link_;
    inst_->UIConnect = ui_.get();
    inst_->UISetup.LoggerListSize = 20;
    zr_pv_type* t = zr_pv_struct("KsComLoggerUI", sizeof(KsComLoggerUI_typ));
    ZR_PV_MEMBER(t, KsComLoggerUI_typ, Enable, zr_pv_basic(ZR_IEC_BOOL));
    ASSERT_EQ(zr_pv_declare("Screen", inst_.get(), t), 0u);
  }

  void TearDown() override {
    // Let the block end its logger the way an application does, then reset.
    inst_->Enable = 0;
    for (int i = 0; i < 10 && inst_->Internal[1] != 0; ++i) cycle();
    zr_platform_reset();
  }

  void call() { block_(inst_.get()); }
  void cycle() {
    call();
    zr_com_pump_all(20);
  }
  // Enable and run until the block is active.
  void start() {
    inst_->Enable = 1;
    for (int i = 0; i < 5 && !inst_->Active; ++i) cycle();
    ASSERT_TRUE(inst_->Active) << std::hex << inst_->StatusID;
  }
  // Events 1..n (message "event <i>") on behalf of Line1, then the events delivered.
  void logMany(int n, int first = 1, uint32_t severity = 1) {
    for (int i = first; i < first + n; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "event %d", i);
      logEvent(statusOf(severity, static_cast<uint32_t>(i)), line1_.get(), text);
    }
    zr_com_pump_all(20);
  }
  // The filled rows' codes, top row first (rows with StatusID 0 end the list).
  std::vector<int> shownCodes() const {
    std::vector<int> codes;
    for (int r = 0; r < KSCOM_LOGGERUI_ROWS && ui_->List.StatusID[r] != 0; ++r) codes.push_back(ui_->List.ErrorNumber[r]);
    return codes;
  }

  Block block_ = nullptr;
  kest::IRegistry* main_ = nullptr;
  Tavik::Pointer<kest::IRegistry> line1_;
  KsComIdentType link_{};
  std::unique_ptr<KsComLoggerUI_typ> inst_;
  std::unique_ptr<KsComLoggerUIConnectType> ui_;
};

// Codes from..to counting down (the newest first).
inline std::vector<int> down(int from, int to) {
  std::vector<int> v;
  for (int i = from; i >= to; --i) v.push_back(i);
  return v;
}

}  // namespace kscomtest
