// The login service "Login" of one login block: at most one logged-in user with the
// session at the user manager, the automatic logout after AutoLogout seconds without
// activity (section "Login" of the block's configuration), the logout of a user that
// gets locked (user events 6 and 8 from the event service) and the alarm "UserLocked".
//
// A login in flight is carried by an Attempt, the completion context at the manager. A
// service destroyed (or a new login started) while one is in flight lets it go: its
// caller's result hears at once that it aborted, the outcome still updates the account
// at the manager, and a session it opened is logged out there. The login state is guarded by the service's lock, so the queries of other
// contexts read it whole. What the cyclic callers ask every cycle (level, admin flag,
// session handle, remaining time, whether a timer runs) is also published, under the
// lock, in atomic words that those queries read without taking it; a holder that knows
// the service as this class (the operator screens, which find it by `ownId_`) reads
// them inline.
//
// The service may be kept counted across cycles (RemovableService): removed by its
// registry while a screen still holds it, it is destroyed when the screen lets it go.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/AlarmSystemAdapter.hpp"
#include "kest/Service.hpp"
#include "kest/platform/Event.hpp"
#include "kest/platform/IConfig.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/user/DetachableResult.hpp"
#include "kest/user/RemovableService.hpp"
#include "kest/user/UserLoginService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "kv/Mutex.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace User {

class LoginService;

namespace Internal {
class LoginAttempt : public DetachableResult {
 public:
  bool started() override;

  LoginService* owner = nullptr;
  Tavik::Pointer<IUserManagerService> manager;
  IAsyncResult* caller = nullptr;
  llvm::SmallString<40> name;
  uint32_t newHandle = 0;
  bool recheck = false;

 private:
  void deliver_(EndEnum end, int32_t status) override;
  void orphaned_(EndEnum end, int32_t status) override;
};

class UserLockSubscriber : public IEventSubscriber {
 public:
  explicit UserLockSubscriber(LoginService& s) : service_(s) {}
  void executeEvent(kest::Event& event) override;

 private:
  LoginService& service_;
};
}  // namespace Internal

class LoginService : public RemovableService<IUserLoginService>, public IConfigCallback {
 public:
  static constexpr int32_t kLogEventConfig = statusWord(0xC09005DEu);
  // Answered by hasInterface: the service is this class.
  static constexpr KV::IfIdentifierType ownId_{KV::kServiceKind, 0x4B55A0D1u};

  explicit LoginService(const Tavik::Pointer<IUserManagerService>& manager);
  ~LoginService() override;

  // IUserLoginService
  int32_t loginUser(const char* name, const char* password, IAsyncResult* result) override;
  int32_t changePassword(const char* newPassword) override;
  int32_t forceUser(const char*, uint32_t, int32_t*) override { return 0; }
  int32_t logoutUser() override;
  int32_t actUserLevel() final { return levelWord_.load(std::memory_order_acquire); }
  uint32_t actUserRight(uint32_t index) override;
  const char* actUser() override;
  const char* actPreferences() override;
  uint32_t actUserHandle() final { return handleWord_.load(std::memory_order_acquire); }
  bool actAdmin() final { return adminWord_.load(std::memory_order_acquire); }
  bool hasRole(const char* role) override;
  bool hasInterface(const KV::IfIdentifierType& id) const override {
    return id == ownId_ || RemovableService<IUserLoginService>::hasInterface(id);
  }

  // Once per cycle of the block; activity: LifeSign changed. True when the outputs are
  // to be refreshed. Without activity and without a running timer there is nothing to
  // count: the cycle only asks whether the outputs changed.
  bool cyclic(bool activity) {
    if (!activity && !timing_.load(std::memory_order_acquire))
      return changed_.load(std::memory_order_acquire) && changed_.exchange(false);
    return count_(activity);
  }
  int32_t remainingTime() const { return remaining_.load(std::memory_order_relaxed); }
  int32_t autoLogout();

  void onData(const char* name, const char* section, IConfigReader& reader) override;
  void onRegistration(const Tavik::Pointer<IRegistry>& registry) override;
  void onUnregistration(const Tavik::Pointer<IRegistry>& registry) override;

  // The caller's result of a login in flight is forgotten: its outcome (still applied
  // to the login) reaches `result` no more. A caller that goes first calls it.
  void forgetCaller(IAsyncResult* result);

  // For tests: whether a login is in flight.
  bool busy() const { return attempt_->busy.load(); }

 private:
  friend class Internal::LoginAttempt;
  friend class Internal::UserLockSubscriber;
  struct UserData {
    llvm::SmallString<40> preferences;
    IUserManagerService::UserRightEnum rights[IUserManagerService::kRightCount] = {};
    llvm::SmallVector<llvm::SmallString<40>, 4> roles;
    int32_t level = 0;
    bool admin = false;
  };
  // The outcome of a check; answers the status for the caller.
  int32_t onLogin_(int32_t status, llvm::StringRef name, uint32_t handle, bool recheck);
  void clearUser_();
  // cyclic with a timer to run or activity: counts under the lock.
  bool count_(bool activity);
  // Detaches the login in flight (if any); its caller's result hears that it aborted.
  void letAttemptGo_();
  Tavik::Pointer<IRegistry> registryCopy_();
  // Copies the state the lock-free queries read into their words; called with lock_ held
  // after every change of it.
  void publish_();
  void sendEvent_(uint32_t action, llvm::StringRef op, llvm::StringRef user);

  KV::Core::Mutex lock_;
  uint32_t timerStart_ = 0;
  bool loggedIn_ = false;
  bool passwordChangePending_ = false;
  std::atomic<bool> changed_{false};
  int32_t autoLogout_ = 0;
  std::atomic<int32_t> remaining_{0};
  // The published words (see publish_): the level as actUserLevel answers it, the admin
  // flag, the session handle and whether cyclic has a timer to run (logged in with an
  // automatic logout).
  std::atomic<int32_t> levelWord_{0};
  std::atomic<bool> adminWord_{false};
  std::atomic<uint32_t> handleWord_{0};
  std::atomic<bool> timing_{false};
  llvm::SmallString<40> user_;
  UserData data_;
  Internal::LoginAttempt* attempt_;
  uint32_t handle_ = 0;
  Tavik::Pointer<IUserManagerService> manager_;
  AlarmSystemAdapter alarms_;
  Alarm userLocked_{alarms_, 0, "UserLocked"};
  Internal::UserLockSubscriber lockSubscriber_{*this};
  Tavik::Pointer<IEventService> events_;
  std::string configName_;
};

}  // namespace User
}  // namespace kest
