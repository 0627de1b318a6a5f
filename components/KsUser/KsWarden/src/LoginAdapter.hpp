// The adapter of KsWardenLogin: it owns the login service "Login" of its link's
// registry, turns the edges of Login and Logout into the service's login and logout,
// converts the WSTRING inputs to UTF-8 and the service's answers back, and publishes
// the login: current user, level, the twenty access rights and the time left to the
// automatic logout.
//
// The outcome of a login reaches `result_` from the background context (status first,
// then done) and is taken by `run` in the cyclic task (done first, then status). The
// adapter forgets `result_` at the service before it goes, so an outcome that arrives
// after the block was disabled reaches nothing freed.
#pragma once
#include <atomic>
#include <cstdint>
#include "KsWarden.h"
#include "kest/ComponentRunner.hpp"
#include "kest/user/LoginService.hpp"

namespace kest {
namespace Warden {

// The receiver of one login's outcome.
class AsyncResult final : public IAsyncResult {
 public:
  bool started() override {
    started_.store(true, std::memory_order_release);
    return true;
  }
  bool failed(int32_t status) override {
    status_.store(status, std::memory_order_relaxed);
    done_.store(true, std::memory_order_release);
    return true;
  }
  bool completed() override {
    done_.store(true, std::memory_order_release);
    return true;
  }
  bool aborted() override { return true; }

  bool done() const { return done_.load(std::memory_order_acquire); }
  bool isStarted() const { return started_.load(std::memory_order_acquire); }
  int32_t status() const { return status_.load(std::memory_order_relaxed); }
  void clear() {
    status_.store(0, std::memory_order_relaxed);
    done_.store(false, std::memory_order_relaxed);
    started_.store(false, std::memory_order_relaxed);
  }

 private:
  std::atomic<int32_t> status_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> started_{false};
};

class LoginAdapter final
    : public ComponentBase<KsWardenLogin_typ, ComponentPolicies::SingleCommand, ComponentPolicies::NoParameters,
                           ComponentPolicies::DiagnosticsLite, ResetPolicies::AutoReset> {
 public:
  ~LoginAdapter() override = default;
  const char* componentName() const override { return "kswardenlogin"; }
  ComponentType::Enum componentType() const override { return ComponentType::OWNER; }
  // Inline in the block's function: an idle cycle (no outcome, no edge of Login or
  // Logout to act on) only asks the service whether the outputs changed.
  __attribute__((always_inline)) void run() override {
    KsWardenLogin_typ* b = block();
    const bool login = b->Login != 0, logout = b->Logout != 0;
    if (result_.done() || ((login != lastLogin_ || logout != lastLogout_) && !result_.isStarted()))
      return runCommands_();
    lastLogin_ = login;
    lastLogout_ = logout;
    const DINT lifeSign = b->LifeSign;
    if (login_->cyclic(lifeSign != lastLifeSign_)) updateOutputs_();
    b->Info.AutoLogoutRemain = login_->remainingTime();
    lastLifeSign_ = lifeSign;
  }
  void onService(KV::IAbstractService*) override {}
  Status onCreated() override;
  bool onBeforeShutdown() override;
  FaceplateHandler webHandler() override;

  User::LoginService* loginService() const { return login_; }

 private:
  // The cycle with an outcome or an edge to act on.
  __attribute__((noinline)) void runCommands_();
  void checkAsyncResult_(bool& checkCommands);
  void checkCommands_();
  void handleLogin_();
  void handleLogout_();
  void updateOutputs_();

  AsyncResult result_;
  User::LoginService* login_ = nullptr;
  DINT lastLifeSign_ = 0;
  bool lastLogin_ = false;
  bool lastLogout_ = false;
};

}  // namespace Warden
}  // namespace kest
