// The signature service over the user manager: release and insufficient level, the
// attempt limit and its counter, busy refusals, the action list and the ident, abort,
// a service without its section, unknown users reported as wrong passwords, and a
// service destroyed while its check is in flight.
#include <functional>
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/user/Signature/Signature.hpp"
#include "manager_fixture.hpp"

using namespace kest::User;
using usertest::code;
using usertest::Result;

namespace {

// Runs a Signature service, registered under Line1, against real accounts of the user manager. The
// fixture starts the manager with its rules, loads the ESign section and only then creates the
// service and attaches its configuration. A test signs through sign(), which pumps the background
// work and returns the status, then reads the outcome from state() and the reported events from
// the recorder. An outcome that ends an action stays pending until state() collects it, and that
// pending state decides whether the next request is accepted.
constexpr const char* kESign =
    "[Line1/ESign]\nUserLevel : DINT = -1\nActions/[0]/ID : DINT = 42\nActions/[0]/UserLevel : DINT = 50\n";

// sign_ is a raw pointer whose reference the fixture manages by hand: makeSign() acquires it and
// dropSign() gives it back. TearDown() therefore drops the service before the registry it is
// registered in and before the manager it uses.
class SignTest : public usertest::ManagerCore {
 protected:
  void SetUp() override {
    ManagerCore::SetUp();
    line_ = makeRegistry("Line1", false);
  }
  void TearDown() override {
    dropSign();
    line_.reset();
    ManagerCore::TearDown();
  }
  // A null esign leaves the section out altogether. The text is loaded before makeSign(), because
  // attaching the configuration there is what makes the service take it up.
  void startSign(const char* esign = kESign, const char* rules = "SignAttempts : UDINT = 3\n") {
    start((std::string(usertest::kScenarioRules) + rules).c_str());
    if (esign != nullptr) {
      ASSERT_EQ(zr_config_load_text(esign), 0);
    }
    makeSign();
  }
  // May be called again after the service has gone, which the tests rely on: a test or a callback
  // may drop it and TearDown() calls this once more. The service leaves the registry before the
  // fixture's reference is released.
  void dropSign() {
    if (sign_ == nullptr) return;
    line_->unregisterService(Tavik::Pointer<kest::IService>(sign_));
    sign_->release();
    sign_->remove();
    sign_ = nullptr;
  }
  // Overwrites sign_ without looking at it, so an earlier service must have been dropped first.
  void makeSign() {
    sign_ = new Signature(Tavik::Pointer<kest::IUserManagerService>(manager_));
    sign_->acquire();
    ASSERT_GE(line_->registerService(Tavik::Pointer<kest::IService>(sign_), nullptr), 0);
    sign_->attachConfiguration("Line1");
  }
  // Returns 0 for a release and the error code otherwise, and checks that the caller was answered
  // exactly once. It does not call state(), so a successful signature stays uncollected and a
  // second sign() would be refused as busy.
  int32_t sign(const char* user, const char* password, int32_t action = 42, const char* comment = "ok") {
    Result r;
    sign_->sign(user, password, comment, action, &r);
    pump();
    EXPECT_EQ(r.ends, 1) << user;
    return r.status;
  }
  std::vector<zrtest::EventRecord> signEvents() const {
    std::vector<zrtest::EventRecord> out;
    for (auto& r : recorder_->records())
      if (r.type == usertest::kSignEvent) out.push_back(r);
    return out;
  }
  // Joins the type digits of the signature events in the order they were recorded, so "13" would
  // mean a failed attempt followed by a rejection.
  std::string types() const {
    std::string t;
    for (auto& e : signEvents()) t += e["typ"];
    return t;
  }

  Tavik::Pointer<kest::IRegistry> line_;
  Signature* sign_ = nullptr;
};

TEST_F(SignTest, TooLowALevelFailsAndTheRightUserReleases) {
  startSign();
  // The password is right, but action 42 asks for level 50, which op does not reach.
  EXPECT_EQ(sign("op", "abc12"), code(0xC0926005u));
  // A refused level leaves nothing to collect, so the next signature is accepted without a state()
  // call that returned an outcome.
  EXPECT_EQ(sign_->state(), 0);
  EXPECT_EQ(sign("root", "Root1", 42, "batch 7"), 0);
  auto ev = signEvents();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0]["typ"], "1");
  EXPECT_EQ(ev[0]["err"], std::to_string(code(0xC0926005u)));
  EXPECT_EQ(ev[0]["cmt"], "");
  // The order of the keys is checked as well as their presence.
  EXPECT_EQ(ev[1].keys(),
            (std::vector<std::string>{"desc", "op", "map", "typ", "err", "act", "typt", "id", "cmt"}));
  EXPECT_EQ(ev[1]["desc"], "ESignature");
  EXPECT_EQ(ev[1]["typ"], "0");
  EXPECT_EQ(ev[1]["typt"], "OK");
  EXPECT_EQ(ev[1]["op"], "root");
  EXPECT_EQ(ev[1]["act"], "42");
  EXPECT_EQ(ev[1]["cmt"], "batch 7");
  EXPECT_EQ(ev[1]["id"], "Line1") << "an empty Ident takes the registry's name";
  EXPECT_EQ(ev[1]["map"], "Line1");
  // Reading the state collects it: the first call returns the release, the second finds the
  // service idle again.
  EXPECT_EQ(sign_->state(), 1);
  EXPECT_EQ(sign_->state(), 0);
  EXPECT_EQ(sign("op", "abc12", 7), 0) << "an action without an entry takes the default level -1";
}

TEST_F(SignTest, ThreeFailuresRejectTheAction) {
  startSign();
  EXPECT_EQ(sign("root", "bad"), code(0xC0926000u));
  EXPECT_EQ(sign("root", "bad"), code(0xC0926000u));
  // The third failure reaches the limit of 3, so the caller gets the rejection code in place of
  // the wrong-password one.
  EXPECT_EQ(sign("root", "bad"), code(0xC0926026u));
  // Three calls leave four events: each wrong password is reported as type 1, and the third adds
  // the rejection as type 3.
  EXPECT_EQ(types(), "1113");
  EXPECT_EQ(signEvents().back()["typt"], "FATAL");
  EXPECT_EQ(signEvents().back()["err"], std::to_string(code(0xC0926026u)));
  EXPECT_EQ(sign_->state(), 2);
  EXPECT_EQ(sign_->state(), 0);
  EXPECT_EQ(sign_->failedCount(), 0u);
}

// A low-level operator's correct password does not clear the count between guesses
// of another user's password.
TEST_F(SignTest, ACorrectPasswordOfTooLowALevelKeepsTheFailedCount) {
  startSign(kESign, "SignAttempts : UDINT = 3\nLoginAttempts : UDINT = 0\n");
  EXPECT_EQ(sign("root", "guess1"), code(0xC0926000u));
  EXPECT_EQ(sign("op", "abc12"), code(0xC0926005u));
  EXPECT_EQ(sign("root", "guess2"), code(0xC0926000u));
  EXPECT_EQ(sign("op", "abc12"), code(0xC0926005u));
  // This is root's third wrong guess, with two correct signatures by op in between. Had either of
  // those cleared the count, this guess would still read as a plain wrong password.
  EXPECT_EQ(sign("root", "guess3"), code(0xC0926026u));
  EXPECT_EQ(sign_->state(), 2);
}

TEST_F(SignTest, BusyUntilTheOutcomeIsCollected) {
  startSign();
  ASSERT_EQ(sign("root", "Root1"), 0);
  // The release above has not been collected yet, so even a correct signature is refused.
  EXPECT_EQ(sign("root", "Root1"), code(0xC0926027u));
  EXPECT_EQ(sign_->state(), 1);
  Result inFlight, second;
  sign_->sign("root", "Root1", "", 42, &inFlight);
  sign_->sign("root", "Root1", "", 42, &second);
  // Checked before pump(): the refusal is given within the call itself, while the first check is
  // still queued.
  EXPECT_EQ(second.status, code(0xC0926027u)) << "one request at a time";
  pump();
  EXPECT_EQ(inFlight.state, 1);
  sign_->abort(42);
  // The abort replaces the release that was waiting, so the caller reads 2 here and never sees the
  // 1.
  EXPECT_EQ(sign_->state(), 2) << "abort after an uncollected release";
  pump();
  auto ev = signEvents().back();
  EXPECT_EQ(ev["typt"], "ABORT");
  EXPECT_EQ(ev["op"], "");
  EXPECT_EQ(ev["err"], "0");
}

TEST_F(SignTest, TheFirstEntryOfAnActionCountsAndAReloadReplacesTheList) {
  // Action 5 is listed twice, with levels 5 and 500; op can sign it, so the first entry decides.
  // Action 6 has no level and inherits the 500 of the group before it, which op does not reach.
  startSign("[Line1/ESign]\nIdent : STRING = Press\nActions/[0]/ID : DINT = 5\nActions/[0]/UserLevel : DINT = 5\n"
            "Actions/[1]/ID : DINT = 5\nActions/[1]/UserLevel : DINT = 500\n"
            "Actions/[2]/ID : DINT = 6\n");
  EXPECT_EQ(sign_->defaultLevel(), -1) << "no UserLevel keeps -1";
  EXPECT_EQ(sign("op", "abc12", 5), 0);
  EXPECT_EQ(sign_->state(), 1);
  EXPECT_EQ(sign("op", "abc12", 6), code(0xC0926005u)) << "a group without UserLevel takes the one before";
  EXPECT_EQ(signEvents().back()["id"], "Press");
  ASSERT_EQ(zr_config_load_text("[Line1/ESign]\nActions/[0]/ID : DINT = 5\nActions/[0]/UserLevel : DINT = 50\n"), 0);
  auto cfg = kest::User::UserConfigBase::service();
  kest::IConfigReader* r = cfg->openForReading("Line1", "ESign", 0);
  ASSERT_NE(r, nullptr);
  // The new text is handed over by calling onData() directly with an open reader, which the test
  // must close again through the same configuration service.
  sign_->onData("Line1", "ESign", *r);
  cfg->closeSection(r);
  // op signed action 5 at level 5 before; the refusal at 50 shows that the old entries are gone
  // rather than merged.
  EXPECT_EQ(sign("op", "abc12", 5), code(0xC0926005u));
}

TEST_F(SignTest, WithoutItsSectionNothingIsReleased) {
  startSign(nullptr);
  // Cleared after the start, so that only what the two signatures log is counted.
  zr_diag_clear();
  EXPECT_EQ(sign("root", "Root1"), code(0xC0926005u));
  EXPECT_EQ(sign("root", "Root1"), code(0xC0926005u));
  EXPECT_EQ(zrtest::diagRecords(code(0xC091000Au)).size(), 1u) << "logged once";
  EXPECT_EQ(sign_->state(), 0);
  // The attempt limit comes from the manager's rules, so it is 3 even without the service's own
  // section.
  EXPECT_EQ(sign_->attempts(), 3u);
}

TEST_F(SignTest, WithoutAUserManagerASignatureIsRefused) {
  startSign();
  dropSign();
  // Repeats the steps of makeSign() by hand, because that helper always passes the manager.
  sign_ = new Signature(Tavik::Pointer<kest::IUserManagerService>());
  sign_->acquire();
  ASSERT_GE(line_->registerService(Tavik::Pointer<kest::IService>(sign_), nullptr), 0);
  sign_->attachConfiguration("Line1");
  zr_diag_clear();
  EXPECT_EQ(sign("root", "Root1"), code(0xC09003E8u));
  EXPECT_EQ(sign("root", "Root1"), code(0xC09003E8u)) << "nothing stays busy";
  EXPECT_EQ(sign_->state(), 0);
  EXPECT_EQ(zr_diag_count(), 0u) << "nothing logged";
  EXPECT_TRUE(signEvents().empty());
}

TEST_F(SignTest, AnUnknownUserReadsAsAWrongPassword) {
  startSign();
  EXPECT_EQ(sign("ghost", "abc12"), code(0xC0926000u));
  // The caller learns only of a wrong password, while the event keeps the real cause.
  EXPECT_EQ(signEvents().back()["err"], std::to_string(code(0xC0926001u)));
}

TEST_F(SignTest, ADestroyedServiceLetsItsCheckGo) {
  startSign();
  struct Case {
    const char* password;
    uint32_t loginFails;
  };
  // Each check outlives its service; the manager still counts it on the account.
  const Case cases[] = {{"bad", 1}, {"bad", 2}, {"abc12", 0}};
  // The failures add up over the rounds: two wrong passwords give 1 and 2, and the correct one
  // brings the count back to 0. The first round uses the service from startSign(), the later ones
  // make a new one.
  for (const Case& c : cases) {
    if (sign_ == nullptr) makeSign();
    Result r;
    sign_->sign("op", c.password, "ok", 42, &r);
    // Dropped before pump(), while the check is still queued.
    dropSign();
    pump();
    EXPECT_EQ(r.ends, 0) << c.password << ": the caller went with the service";
    EXPECT_EQ(account("op").loginFails(), c.loginFails) << c.password;
  }
  EXPECT_NE(account("op").lastLogin(), 0u) << "the correct password counted as a login";
  EXPECT_TRUE(signEvents().empty()) << "a service that went reports nothing";

  // A caller that lets the service go from inside its own callback.
  struct Dropping : Result {
    std::function<void()> drop;
    // Records the failure first and then drops the service while its own callback is still
    // running.
    bool failed(int32_t s) override {
      Result::failed(s);
      drop();
      return true;
    }
  } dropping;
  dropping.drop = [this] { dropSign(); };
  makeSign();
  sign_->sign("op", "bad", "ok", 42, &dropping);
  pump();
  EXPECT_EQ(dropping.ends, 1);
  EXPECT_EQ(dropping.status, code(0xC0926000u));
  EXPECT_EQ(sign_, nullptr);
  // The correct password in the loop had reset the count, so this single failure makes it 1.
  EXPECT_EQ(account("op").loginFails(), 1u);

  makeSign();
  EXPECT_EQ(sign("root", "Root1"), 0) << "a new service signs as usual";
  EXPECT_EQ(sign_->state(), 1);
}

}  // namespace
