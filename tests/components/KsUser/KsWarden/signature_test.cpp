// KsWardenSignature through the loaded module: each outcome shown for one call, the
// block without an "ESign" section, and the refused configuration callback.
#include "kest/user/SignatureService.hpp"
#include "warden_fixture.hpp"

namespace wardentest {
namespace {

class Outcome final : public kest::IAsyncResult {
 public:
  bool started() override { return true; }
  bool completed() override { return ++ends, true; }
  bool failed(int32_t s) override { return ++ends, status = s, true; }
  bool aborted() override { return ++ends, true; }
  int ends = 0;
  int32_t status = 0;
};

class SignatureBlock : public WardenModule {
 protected:
  const char* extraConfig() override {
    return "[Line1/ESign]\nUserLevel : DINT = -1\nActions/[0]/ID : DINT = 42\nActions/[0]/UserLevel : DINT = 50\n"
           "[WardenMgmt/Mgr]\nSignAttempts : UDINT = 2\n";
  }
  void cycle() {
    e_.signature(&s_);
    pump();
  }
  void start() {
    s_.KsLink = &link_;
    s_.Enable = 1;
    for (int i = 0; i < 10 && !s_.Active && !s_.Error; ++i) cycle();
  }
  void stop() {
    s_.Enable = 0;
    for (int i = 0; i < 20 && s_.Internal[0] != 0; ++i) cycle();
  }
  kest::ISignatureService* sign() {
    Tavik::Pointer<KV::IAbstractService> found;
    line1_->find(found, "Sign", 0);
    return found && found->hasInterface(kest::ISignatureService::id_)
               ? static_cast<kest::ISignatureService*>(found.get())
               : nullptr;
  }
  KsWardenSignature_typ s_{};
};

TEST_F(SignatureBlock, ReleaseAndRejectionAreShownForOneCallEach) {
  start();
  ASSERT_TRUE(s_.Active) << std::hex << s_.StatusID;
  ASSERT_NE(sign(), nullptr);
  struct Case {
    const char* what;
    const char* password;
    int attempts;
    bool released;
  } cases[] = {{"released", "Root1", 1, true}, {"rejected after the attempts", "wrong", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < c.attempts; ++i) {
      Outcome o;
      sign()->sign("root", c.password, "", 42, &o);
      pump();
      EXPECT_EQ(o.ends, 1);
    }
    e_.signature(&s_);
    EXPECT_EQ(s_.ActionID, 42);
    EXPECT_EQ(s_.Released, c.released ? 1 : 0);
    EXPECT_EQ(s_.Rejected, c.released ? 0 : 1);
    e_.signature(&s_);
    EXPECT_EQ(s_.ActionID, 0);
    EXPECT_FALSE(s_.Released);
    EXPECT_FALSE(s_.Rejected);
  }
  stop();
}

TEST_F(WardenModule, SignatureBlockWithoutAnESignSectionBecomesActive) {
  KsWardenSignature_typ s{};
  s.KsLink = &link_;
  s.Enable = 1;
  for (int i = 0; i < 10 && !s.Active; ++i) {
    e_.signature(&s);
    pump();
  }
  EXPECT_TRUE(s.Active);
  EXPECT_EQ(s.StatusID, 0);
  s.Enable = 0;
  for (int i = 0; i < 20 && s.Internal[0] != 0; ++i) {
    e_.signature(&s);
    pump();
  }
}

TEST_F(SignatureBlock, RefusedConfigurationCallbackFailsTheStart) {
  zr_fault_arm("config.registerCallback", 1);
  start();
  EXPECT_FALSE(s_.Active);
  EXPECT_TRUE(s_.Error);
  EXPECT_EQ(s_.StatusID, ksWARDEN_SIGN_CONFIG_FAILED);
  auto logged = zrtest::diagRecords(ksWARDEN_SIGN_CONFIG_FAILED);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_STREQ(logged[0].source, "Line1");
  ASSERT_GE(logged[0].arg_count, 2u);
  EXPECT_STREQ(logged[0].args[1].text, "kest.Com.Config");
  stop();
}

}  // namespace
}  // namespace wardentest
