// The blocks with the background and the event delivery on host threads: two login
// blocks cycled from two threads log their users in and out while a signature block is
// cycled and signed from a third and the user store reports a change (the change hook
// reloads the users meanwhile). Each block only ever shows its own user's outcome.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include "kest/user/SignatureService.hpp"
#include "warden_fixture.hpp"

namespace wardentest {
namespace {

class ThreadedBlocks : public WardenModule {
 protected:
  void TearDown() override {
    zr_com_wait_idle(60000);
    zr_com_set_threaded(FALSE);
    WardenModule::TearDown();
  }
  // The waits below are for a block's or a job's state, each pass at most a millisecond
  // of the communication service's idle wait: this many passes only catch a hang (a
  // minute), not a machine too loaded to finish in a fixed time.
  static constexpr int kPatience = 60000;
  // One block call, then the background given its turn.
  template <class Fn>
  static void paced(Fn&& call) {
    call();
    zr_com_wait_idle(1000);
  }
};

class Outcome final : public kest::IAsyncResult {
 public:
  bool started() override { return true; }
  bool completed() override { return ends.fetch_add(1), true; }
  bool failed(int32_t) override { return ends.fetch_add(1), true; }
  bool aborted() override { return ends.fetch_add(1), true; }
  std::atomic<int> ends{0};
};

TEST_F(ThreadedBlocks, EachBlockShowsOnlyItsOwnOutcome) {
  kest::IRegistry* line2 = makeRegistry("Line2");
  kest::IRegistry* line3 = makeRegistry("Line3");
  KsComIdentType link2 = zrtest::linkTo(line2), link3 = zrtest::linkTo(line3);
  ASSERT_EQ(zr_config_load_text("[Line3/ESign]\nUserLevel : DINT = -1\nActions/[0]/ID : DINT = 42\n"
                                "Actions/[0]/UserLevel : DINT = 50\n"),
            0);
  zr_com_set_threaded(TRUE);
  std::atomic<int> wrong{0}, logins{0};
  std::mutex endsLock;
  std::string ends;  // how the rounds without the user ended
  auto loginLoop = [&](KsComIdentType* link, const std::u16string& user, const std::u16string& password,
                       const std::u16string& other) {
    LoginBlock b;
    initLogin(b, link);
    b.fb.Enable = 1;
    for (int i = 0; i < kPatience && !b.fb.Active; ++i) paced([&] { e_.login(&b.fb); });
    if (!b.fb.Active) {
      wrong.fetch_add(1);
      return;
    }
    for (int round = 0; round < 10; ++round) {
      b.set(user, password);
      b.fb.Login = 1;
      for (int i = 0; i < 200; ++i) {
        paced([&] { e_.login(&b.fb); });
        if (!b.fb.CommandBusy && (b.fb.CommandDone || b.fb.Error)) break;
      }
      const std::u16string shown = text(b.fb.CurrentUser);
      if (shown == other) wrong.fetch_add(1);
      if (shown == user) logins.fetch_add(1);
      else {
        std::lock_guard<std::mutex> g(endsLock);
        ends += "busy " + std::to_string(b.fb.CommandBusy) + " done " + std::to_string(b.fb.CommandDone) + " error " +
                std::to_string(b.fb.Error) + " status " + std::to_string(b.fb.StatusID) + "; ";
      }
      b.fb.Login = 0;
      paced([&] { e_.login(&b.fb); });
      b.fb.Logout = 1;
      paced([&] { e_.login(&b.fb); });
      b.fb.Logout = 0;
      paced([&] { e_.login(&b.fb); });
    }
    b.fb.Enable = 0;
    for (int i = 0; i < kPatience && b.fb.Internal[0] != 0; ++i) paced([&] { e_.login(&b.fb); });
  };
  std::thread t1(loginLoop, &link_, u"root", u"Root1", u"op");
  std::thread t2(loginLoop, &link2, u"op", u"abc12", u"root");

  KsWardenSignature_typ s{};
  s.KsLink = &link3;
  s.Enable = 1;
  for (int i = 0; i < kPatience && !s.Active; ++i) paced([&] { e_.signature(&s); });
  EXPECT_TRUE(s.Active);
  ASSERT_EQ(zr_user_external_create_user("extra"), 0);  // the hook reloads the users now
  Tavik::Pointer<KV::IAbstractService> found;
  line3->find(found, "Sign", 0);
  ASSERT_TRUE(found);
  int released = 0;
  for (int round = 0; round < 5; ++round) {
    Outcome o;
    static_cast<kest::ISignatureService*>(found.get())->sign("root", "Root1", "", 42, &o);
    for (int i = 0; i < kPatience && o.ends.load() == 0; ++i) zr_com_wait_idle(1000);
    for (int i = 0; i < 3; ++i) {
      paced([&] { e_.signature(&s); });
      if (s.Released) {
        ++released;
        EXPECT_EQ(s.ActionID, 42);
      }
    }
  }
  t1.join();
  t2.join();
  EXPECT_EQ(wrong.load(), 0) << "a block showed the other block's user";
  EXPECT_GT(logins.load(), 0) << ends;
  EXPECT_EQ(released, 5);
  found.reset();
  s.Enable = 0;
  for (int i = 0; i < kPatience && s.Internal[0] != 0; ++i) paced([&] { e_.signature(&s); });
}

}  // namespace
}  // namespace wardentest
