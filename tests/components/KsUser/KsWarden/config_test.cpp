// KsWardenConfig and KsWardenLoginConfig through the loaded module: Load and Save of
// the manager's section "Mgr" (no link) and of a link's section "Login" through the
// process-variable configuration service, the order of two commands in one cycle, the
// refusals, the null link, and a saved automatic logout of 0 that the login takes.
#include "kest/user/UserExportService.hpp"
#include "warden_fixture.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/pv.h"

namespace wardentest {
namespace {

// Declares the two configuration structures as process variables and drives the blocks cycle by
// cycle. A test normally runs start, then command and release in pairs; TearDown stops fb_, while
// a local block is stopped by its test.
class ConfigBlocks : public WardenModule {
 protected:
  void SetUp() override {
    WardenModule::SetUp();
    // The member names given here are also the keys in the configuration text: AutoLogout below is
    // read from the line "AutoLogout : DINT = 5".
    zr_pv_type* t = zr_pv_struct("KsWardenConfigType", sizeof(KsWardenConfigType));
    const zr_pv_type* b = zr_pv_basic(ZR_IEC_BOOL);
    const zr_pv_type* u = zr_pv_basic(ZR_IEC_UINT);
    const zr_pv_type* d = zr_pv_basic(ZR_IEC_DINT);
    ZR_PV_MEMBER(t, KsWardenConfigType, NoDelete, b);
    ZR_PV_MEMBER(t, KsWardenConfigType, PasswordLength, u);
    ZR_PV_MEMBER(t, KsWardenConfigType, LoginAttempts, u);
    ZR_PV_MEMBER(t, KsWardenConfigType, PasswordChangeInterval, d);
    ZR_PV_MEMBER(t, KsWardenConfigType, SignAttempts, u);
    ZR_PV_MEMBER(t, KsWardenConfigType, ImportRole, d);
    ASSERT_EQ(zr_pv_declare("gWardenConfig", &config_, t), 0u);
    zr_pv_type* l = zr_pv_struct("KsWardenLoginConfigType", sizeof(KsWardenLoginConfigType));
    ZR_PV_MEMBER(l, KsWardenLoginConfigType, AutoLogout, d);
    ASSERT_EQ(zr_pv_declare("gLoginConfig", &loginConfig_, l), 0u);
    fb_.Configuration = &config_;
  }
  void TearDown() override {
    // Stopping still calls the block through the module's entry, so it has to come before the base
    // class takes the module down.
    stop(fb_);
    WardenModule::TearDown();
  }
  template <class B>
  void call(B& b) {
    // One call is one cycle: the entry is picked at compile time by the block's type, and the pump
    // then lets the work it started proceed.
    if constexpr (std::is_same<B, KsWardenConfig_typ>::value) e_.config(&b);
    else e_.loginConfig(&b);
    pump();
  }
  template <class B>
  void start(B& b) {
    b.Enable = 1;
    // Ends on Active or Error, or after 10 cycles with neither. It asserts nothing itself, so the
    // caller checks which one was reached.
    for (int i = 0; i < 10 && !b.Active && !b.Error; ++i) call(b);
  }
  template <class B>
  void stop(B& b) {
    b.Enable = 0;
    b.Load = b.Save = 0;
    // Calls the block until both internal words are 0, at most 20 times. A block that was never
    // started has them at 0 already and is not called at all.
    for (int i = 0; i < 20 && (b.Internal[0] != 0 || b.Internal[1] != 0); ++i) call(b);
  }
  // A command held until it is no longer busy; its outputs then.
  template <class B>
  void command(B& b, BOOL B::*input) {
    // The input is still TRUE on return so that the outputs can be read. Call release before the
    // next command, or that one may have to wait behind this input.
    b.*input = 1;
    call(b);
    for (int i = 0; i < 10 && b.CommandBusy; ++i) call(b);
  }
  template <class B>
  void release(B& b, BOOL B::*input) {
    // One cycle with the input FALSE lets the block see the fall and take back CommandDone.
    b.*input = 0;
    call(b);
  }

  KsWardenConfigType config_{};
  KsWardenLoginConfigType loginConfig_{};
  KsWardenConfig_typ fb_{};
};

TEST_F(ConfigBlocks, ManagerSettingsAreLoadedAndSavedWithoutALink) {
  start(fb_);
  ASSERT_TRUE(fb_.Active) << std::hex << fb_.StatusID;
  command(fb_, &KsWardenConfig_typ::Load);
  EXPECT_TRUE(fb_.CommandDone) << "keys missing in the section are a warning";
  // A warning stands in StatusID while CommandDone is set and Error is not. The load still fills
  // the structure: it started as zeros and now holds 3 attempts and a length of 5.
  EXPECT_EQ(fb_.StatusID, ksWARDEN_WRN_CONFIG_LOAD);
  EXPECT_FALSE(fb_.Error);
  EXPECT_EQ(config_.LoginAttempts, 3);
  EXPECT_EQ(config_.PasswordLength, 5);
  release(fb_, &KsWardenConfig_typ::Load);
  EXPECT_FALSE(fb_.CommandDone);

  config_.LoginAttempts = 7;
  command(fb_, &KsWardenConfig_typ::Save);
  EXPECT_TRUE(fb_.CommandDone) << std::hex << fb_.StatusID;
  release(fb_, &KsWardenConfig_typ::Save);
  // Overwriting the 7 in memory makes sure that the 7 found after the load was read back from the
  // saved section.
  config_.LoginAttempts = 0;
  command(fb_, &KsWardenConfig_typ::Load);
  EXPECT_EQ(config_.LoginAttempts, 7) << "saved into section Mgr";
  release(fb_, &KsWardenConfig_typ::Load);
}

// SignAttempts serves as the marker: 9 is saved, then 1 is put in memory. As long as it stays 1 no
// load has run; when it returns to 9 the load has.
TEST_F(ConfigBlocks, SaveAndLoadInOneCycleRunTheSaveFirst) {
  start(fb_);
  config_.SignAttempts = 9;
  fb_.Save = 1;
  fb_.Load = 1;
  call(fb_);
  for (int i = 0; i < 5; ++i) call(fb_);
  EXPECT_TRUE(fb_.CommandDone);
  config_.SignAttempts = 1;  // a load now would bring 9 back
  for (int i = 0; i < 3; ++i) call(fb_);
  EXPECT_EQ(config_.SignAttempts, 1) << "the load waits while Save holds the command";
  release(fb_, &KsWardenConfig_typ::Save);
  for (int i = 0; i < 5; ++i) call(fb_);
  EXPECT_EQ(config_.SignAttempts, 9) << "Load, still TRUE, starts once Save has fallen";
  release(fb_, &KsWardenConfig_typ::Load);
}

TEST_F(ConfigBlocks, RefusalsOfTheConfigurationService) {
  start(fb_);
  struct Case {
    const char* what;
    const char* fault;
    bool withdraw;
    // The status expected from each command; 0 means that the command must succeed although the
    // other one is refused.
    int32_t load, save;
  } cases[] = {{"refused", "pvconfig.read", false, ksWARDEN_ERR_CONFIG_LOAD, 0},
               {"refused write", "pvconfig.write", false, 0, ksWARDEN_ERR_CONFIG_SAVE},
               {"not registered", nullptr, true, ksWARDEN_ERR_CONFIG_LOAD, ksWARDEN_ERR_CONFIG_SAVE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Armed for 100 hits, so the fault outlasts every cycle of the two commands and a repeated
    // attempt cannot slip through.
    if (c.fault != nullptr) zr_fault_arm(c.fault, 100);
    if (c.withdraw) {
      ASSERT_TRUE(zr_com_withdraw("kest.Com.PvConfig"));
    }
    command(fb_, &KsWardenConfig_typ::Load);
    EXPECT_EQ(fb_.StatusID, c.load);
    EXPECT_EQ(fb_.Error, c.load != 0 ? 1 : 0);
    release(fb_, &KsWardenConfig_typ::Load);
    command(fb_, &KsWardenConfig_typ::Save);
    EXPECT_EQ(fb_.StatusID, c.save);
    release(fb_, &KsWardenConfig_typ::Save);
    zr_fault_clear_all();
    if (c.withdraw) {
      // The service is published again, so that later work finds it.
      ASSERT_TRUE(zr_com_republish("kest.Com.PvConfig"));
    }
  }
}

// KsLink stays null here, and the block ends in Error without ever becoming Active. Dropping
// Enable then clears the status back to 0.
TEST_F(ConfigBlocks, LoginConfigurationNeedsALink) {
  KsWardenLoginConfig_typ lc{};
  lc.Configuration = &loginConfig_;
  start(lc);
  EXPECT_FALSE(lc.Active);
  EXPECT_TRUE(lc.Error);
  EXPECT_EQ(lc.StatusID, ksWARDEN_ERR_KSLINK_NULL);
  stop(lc);
  EXPECT_EQ(lc.StatusID, 0);
}

TEST_F(ConfigBlocks, SavedAutomaticLogoutOfZeroEndsTheAutomaticLogout) {
  // The section is named after the link, "Line1/Login", and starts with 5, so the load below must
  // replace the 0 in loginConfig_.
  ASSERT_EQ(zr_config_load_text("[Line1/Login]\nAutoLogout : DINT = 5\n"), 0);
  LoginBlock b;
  initLogin(b, &link_);
  enable(b);
  KsWardenLoginConfig_typ lc{};
  lc.KsLink = &link_;
  lc.Configuration = &loginConfig_;
  start(lc);
  ASSERT_TRUE(lc.Active) << std::hex << lc.StatusID;
  command(lc, &KsWardenLoginConfig_typ::Load);
  EXPECT_EQ(loginConfig_.AutoLogout, 5);
  release(lc, &KsWardenLoginConfig_typ::Load);
  loginConfig_.AutoLogout = 0;
  command(lc, &KsWardenLoginConfig_typ::Save);
  EXPECT_TRUE(lc.CommandDone) << std::hex << lc.StatusID;
  release(lc, &KsWardenLoginConfig_typ::Save);
  loginAndRelease(b, u"op", u"abc12");
  // 60 times 1000000 microseconds moves the clock on by one minute before the login block gets its
  // next cycle.
  zr_clock_advance_us(60u * 1000000u);
  cycle(b);
  EXPECT_EQ(text(b.fb.CurrentUser), u"op") << "no automatic logout any more";
  stop(lc);
  disable(b);
}

// A save of section "Mgr" after the library was unloaded and loaded again reaches the
// export service's configuration proxy of the new load (one kept from the first load
// would call the destroyed service); "ImportRole" 7 is outside the modes and is read as 0.
TEST_F(ConfigBlocks, SaveOfTheManagerSectionAfterAReloadReachesOnlyTheNewLoad) {
  ASSERT_EQ(zr_module_unload("KsWarden"), 0u);
  load();
  // Makes sure the reloaded module has published its export service again before the manager's
  // section is saved.
  ASSERT_TRUE(zrtest::findAs<kest::IUserExportService>("kest.User.Export"));
  start(fb_);
  ASSERT_TRUE(fb_.Active);
  // 4 and 7 must both be saved with status 0, so a value outside the modes is no error for the
  // block. 7 comes last and is what the section holds afterwards.
  for (int32_t role : {4, 7}) {
    config_.ImportRole = static_cast<KsWardenImportModeEnum>(role);
    command(fb_, &KsWardenConfig_typ::Save);
    EXPECT_TRUE(fb_.CommandDone) << std::hex << fb_.StatusID;
    EXPECT_EQ(fb_.StatusID, 0);
    release(fb_, &KsWardenConfig_typ::Save);
  }
  command(fb_, &KsWardenConfig_typ::Load);
  EXPECT_EQ(config_.ImportRole, 7) << "the section keeps what was saved";
  release(fb_, &KsWardenConfig_typ::Load);
}

}  // namespace
}  // namespace wardentest
