// The login service of one login block.
#include "kest/user/LoginService.hpp"
#include <climits>
#include <cstring>
#include <functional>
#include "kest/ComLookup.hpp"
#include "kest/Log.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/user/UserEvent.hpp"
#include "kest/user/UserLog.hpp"
#include "zr/clock.h"

namespace kest {
namespace User {

namespace {
using Name = llvm::SmallString<130>;

// Fills the login's copy of the user's data from the manager's report.
class InfoQuery : public IUserManagerService::IUserQuery {
 public:
  // The lambda holds d by reference, so the data must outlive the query. Roles are appended, so
  // the list has to start empty, as the fresh copy in onLogin_ does.
  template <class Data>
  explicit InfoQuery(Data& d) : fill_([&d](IUserManagerService::IUserInfo& u) {
    d.preferences = u.preferences();
    d.level = u.userLevel();
    d.admin = u.isAdmin();
    for (uint32_t i = 0; i < IUserManagerService::kRightCount; ++i) d.rights[i] = u.userRights(i);
    for (uint32_t i = 0;; ++i) {
      llvm::StringRef r = u.role(i);
      if (r.empty()) break;
      d.roles.emplace_back(r);
    }
  }) {}
  void onStart() override {}
  bool onUser(IUserManagerService::IUserInfo& u, IUserManagerService::IUserData&) override {
    fill_(u);
    return true;
  }
  void onEnd() override {}

 private:
  std::function<void(IUserManagerService::IUserInfo&)> fill_;
};
}  // namespace

namespace Internal {
bool LoginAttempt::started() {
  busy.store(true);
  return true;
}

// Passes the manager's outcome through onLogin_ and then to the caller. The busy flag falls after
// the caller has heard, so a login begun before that gets a context of its own instead of
// overwriting this one. An abort skips onLogin_ and leaves the service's login state alone.
void LoginAttempt::deliver_(EndEnum end, int32_t status) {
  IAsyncResult* c = caller;
  caller = nullptr;
  if (end == END_ABORTED) {
    busy.store(false);
    if (c != nullptr) c->aborted();
    return;
  }
  int32_t outcome = owner->onLogin_(status, name, newHandle, recheck);
  if (c != nullptr) {
    if (outcome == 0)
      c->completed();
    else
      c->failed(outcome);
  }
  busy.store(false);
}

void LoginAttempt::orphaned_(EndEnum end, int32_t status) {
  // The service went: a session this login opened is closed again.
  if (end != END_ABORTED && status >= 0 && !recheck && manager) manager->logoutUser(newHandle);
}

void UserLockSubscriber::executeEvent(kest::Event& event) {
  if (!event.isOfType(UserEvent::kType)) return;
  auto& e = static_cast<UserEvent&>(event);
  if (e.action() != UserEvent::USER_LOCKED && e.action() != UserEvent::PASSWORD_LOCKED) return;
  bool same;
  {
    // Compared under the lock but acted on after its release, because logoutUser takes the same
    // lock and sends an event of its own.
    KV::Core::MutexLock l(service_.lock_);
    same = service_.loggedIn_ && service_.user_ == e.user();
  }
  if (same) service_.logoutUser();
}
}  // namespace Internal

// The manager may be null, which loginUser and changePassword test for. The attempt points back to
// this service without owning it, so the destructor has to let it go. Without an event service,
// locking a user does not end the login here.
LoginService::LoginService(const Tavik::Pointer<IUserManagerService>& manager)
    : RemovableService<IUserLoginService>("Login"), attempt_(new Internal::LoginAttempt()), manager_(manager) {
  attempt_->owner = this;
  attempt_->manager = manager;
  events_ = kest::Internal::findComService<IEventService>("kest.Com.Event");
  if (events_) events_->subscribe(&lockSubscriber_);
}

LoginService::~LoginService() {
  if (loggedIn_) logoutUser();
  letAttemptGo_();
  if (events_) events_->unsubscribe(&lockSubscriber_);
}

Tavik::Pointer<IRegistry> LoginService::registryCopy_() {
  KV::Core::MutexLock l(lock_);
  return registry_;
}

// Takes lock_ to copy the registry pointer, so callers release that lock first. The local strings
// supply the zero-terminated text.
void LoginService::sendEvent_(uint32_t action, llvm::StringRef op, llvm::StringRef user) {
  Name o(op), u(user);
  UserEventSender::sendEvent(registryCopy_(), static_cast<UserEvent::ActionEnum>(action), o.c_str(), u.c_str());
}

void LoginService::clearUser_() {
  loggedIn_ = false;
  passwordChangePending_ = false;
  data_.level = 0;
  data_.admin = false;
  for (auto& r : data_.rights) r = IUserManagerService::RIGHT_UNDEFINED;
  data_.roles.clear();
  user_.clear();
  handle_ = 0;
  remaining_.store(0, std::memory_order_relaxed);
  publish_();
}

// Mirrors the guarded state into the atomic words; to be called under lock_ after a change to that
// state. While a password change is pending the level reads -1, so a user of level 5 shows 5 again
// once the password is changed.
void LoginService::publish_() {
  // The words carry their values only: a reader takes nothing else from them, so they
  // order nothing (and need no mark for the race checker).
  levelWord_.store(passwordChangePending_ ? -1 : data_.level, std::memory_order_release);
  adminWord_.store(data_.admin, std::memory_order_release);
  handleWord_.store(handle_, std::memory_order_release);
  timing_.store(loggedIn_ && autoLogout_ > 0, std::memory_order_release);
}

// A return of 0 means the login was started; its outcome comes through result. For the user
// already logged in, the password is merely rechecked and the session stays.
int32_t LoginService::loginUser(const char* name, const char* password, IAsyncResult* result) {
  if (result != nullptr) result->started();
  if (!manager_) {
    // The library's user manager did not register: nothing can check the password.
    if (result != nullptr) result->failed(kest::Code::COM_NOT_AVAILABLE);
    return kest::Code::COM_NOT_AVAILABLE;
  }
  llvm::StringRef n(name != nullptr ? name : ""), p(password != nullptr ? password : "");
  bool same, other;
  {
    KV::Core::MutexLock l(lock_);
    same = loggedIn_ && user_ == n;
    other = loggedIn_ && !same;
  }
  if (other) {
    // The old user is logged out before the new password is checked, so a wrong password for the
    // new user leaves nobody logged in.
    int32_t st = logoutUser();
    if (st < 0) {
      if (result != nullptr) result->failed(st);
      return st;
    }
  }
  if (attempt_->busy.load()) {
    // A login still in flight goes its own way; this one gets a context of its own.
    letAttemptGo_();
    attempt_ = new Internal::LoginAttempt();
    attempt_->owner = this;
    attempt_->manager = manager_;
  }
  Internal::LoginAttempt& a = *attempt_;
  {
    KV::Core::MutexLock l(a.lock);
    a.caller = result;
    a.name = n;
    a.recheck = same;
    a.newHandle = 0;
  }
  if (same)
    manager_->tryLoginUser(n, p, &a);
  else
    manager_->loginUser(n, p, &a.newHandle, &a);
  return 0;
}

void LoginService::letAttemptGo_() {
  IAsyncResult* c;
  {
    KV::Core::MutexLock l(attempt_->lock);
    c = attempt_->caller;
    attempt_->caller = nullptr;
  }
  // Its caller learns that the login ended here: the outcome reaches it no more.
  if (c != nullptr) c->aborted();
  attempt_->detach();
}

// For a caller that goes away before its login ends. The comparison keeps the result of a
// different, later caller in place.
void LoginService::forgetCaller(IAsyncResult* result) {
  Internal::LoginAttempt& a = *attempt_;
  KV::Core::MutexLock l(a.lock);
  if (a.caller == result) a.caller = nullptr;
}

int32_t LoginService::onLogin_(int32_t status, llvm::StringRef name, uint32_t handle, bool recheck) {
  // The top two bits separate errors from warnings: 0xC0000001 gives 3 and is an error, while
  // 0x80000001 gives 2 and goes on as a successful login.
  const bool error = status < 0 && (static_cast<uint32_t>(status) >> 30) == 3;
  if (error) {
    if (status == Code::ERR_USER_IS_LOCKED) userLocked_.setDiscrete();
    if (status == Code::ERR_USER_NOT_EXISTING) {
      sendEvent_(UserEvent::FAILED_LOGIN_NAME, "", name);
      status = Code::ERR_PASSWORD_WRONG;  // callers do not learn which names exist
    } else if (status == Code::ERR_PASSWORD_WRONG) {
      sendEvent_(UserEvent::FAILED_LOGIN_PASSWORD, name, "");
    }
    if (!recheck) changed_.store(true);
    return status;
  }
  if (recheck) {
    // A recheck changes neither session, user data nor timer. It answers with the pending state
    // held here, not with the status passed in.
    KV::Core::MutexLock l(lock_);
    return passwordChangePending_ ? Code::WRN_PASSWORD_CHANGE_REQ : 0;
  }
  sendEvent_(UserEvent::LOGGED_IN, name, "");
  UserData fresh;
  InfoQuery q(fresh);
  // Fetched into a local copy so that lock_ is not held while the manager is called; the fields
  // then change together under the lock.
  manager_->getUserInfo(name, q);
  {
    KV::Core::MutexLock l(lock_);
    passwordChangePending_ = status == Code::WRN_PASSWORD_CHANGE_REQ;
    loggedIn_ = true;
    user_ = name;
    data_ = fresh;
    timerStart_ = clock_ms();
    handle_ = handle;
    publish_();
    changed_.store(true);
  }
  return status;
}

int32_t LoginService::logoutUser() {
  uint32_t h;
  Name name;
  {
    KV::Core::MutexLock l(lock_);
    if (!loggedIn_) return Code::ERR_NOT_LOGGED_IN;
    changed_.store(true);
    h = handle_;
    name = user_;
  }
  int32_t st = manager_->logoutUser(h);
  // On a failure the login stays as it was, though the change flag is already set.
  if (st < 0) return st;
  {
    KV::Core::MutexLock l(lock_);
    // While the manager was called without the lock, another login may have completed. Its handle
    // differs, and its data must not be cleared.
    if (handle_ == h) clearUser_();
  }
  // The event goes last: a subscriber that lets the service go on it (its last holder,
  // or the lock subscriber's own delivery) leaves nothing of this service to touch.
  sendEvent_(UserEvent::LOGGED_OUT, name, "");
  return 0;
}

int32_t LoginService::changePassword(const char* newPassword) {
  if (!manager_) return kest::Code::COM_NOT_AVAILABLE;
  uint32_t h = actUserHandle();
  int32_t st = manager_->changePassword(h, newPassword != nullptr ? newPassword : "");
  if (st < 0) return st;
  KV::Core::MutexLock l(lock_);
  passwordChangePending_ = false;
  publish_();
  changed_.store(true);
  return st;
}

// Drives the auto-logout timer and tells whether anything changed since the last call. Activity
// restarts the timer. With a limit of 60000 ms and a start at 1000, a call at 61000 without
// activity leaves 0 and logs the user out.
bool LoginService::count_(bool activity) {
  uint32_t h = 0;
  Name name;
  {
    KV::Core::MutexLock l(lock_);
    if (loggedIn_) {
      uint32_t now = clock_ms();
      if (activity) {
        timerStart_ = now;
        remaining_.store(autoLogout_, std::memory_order_relaxed);
      } else if (autoLogout_ > 0) {
        // The difference survives a wrap of the 32-bit clock: from 4294967000 to 500 it is 796.
        const int32_t left = autoLogout_ - static_cast<int32_t>(now - timerStart_);
        remaining_.store(left, std::memory_order_relaxed);
        if (left < 1) {
          h = handle_;
          name = user_;
          clearUser_();
          // This call returns true for the logout itself, so the flag is cleared to keep the
          // change from being reported twice.
          changed_.store(false);
        }
      }
    }
  }
  // Manager and event are called without the lock. Handle 0 means that no timeout occurred, as no
  // session has that handle.
  if (h != 0) {
    manager_->logoutUser(h);
    sendEvent_(UserEvent::AUTO_LOGOUT, name, "");
    return true;
  }
  return changed_.exchange(false);
}


int32_t LoginService::autoLogout() {
  KV::Core::MutexLock l(lock_);
  return autoLogout_;
}

// While a password change is pending, every index answers RIGHT_NONE, even one out of range.
// Otherwise an index of 20 or more gives RIGHT_UNDEFINED.
uint32_t LoginService::actUserRight(uint32_t index) {
  KV::Core::MutexLock l(lock_);
  if (passwordChangePending_) return IUserManagerService::RIGHT_NONE;
  return index < IUserManagerService::kRightCount ? data_.rights[index] : IUserManagerService::RIGHT_UNDEFINED;
}

// The text holds until the same thread calls this again, on whichever login service, since the
// buffer belongs to the thread. Longer names are cut to 129 bytes.
const char* LoginService::actUser() {
  thread_local char copy[130];
  KV::Core::MutexLock l(lock_);
  size_t n = std::min<size_t>(user_.size(), sizeof copy - 1);
  std::memcpy(copy, user_.data(), n);
  copy[n] = '\0';
  return copy;
}

const char* LoginService::actPreferences() {
  thread_local char copy[130];
  KV::Core::MutexLock l(lock_);
  size_t n = std::min<size_t>(data_.preferences.size(), sizeof copy - 1);
  std::memcpy(copy, data_.preferences.data(), n);
  copy[n] = '\0';
  return copy;
}

bool LoginService::hasRole(const char* role) {
  llvm::StringRef r(role != nullptr ? role : "");
  KV::Core::MutexLock l(lock_);
  for (auto& n : data_.roles)
    if (n == r) return true;
  return false;
}

void LoginService::onData(const char*, const char*, IConfigReader& reader) {
  // Seconds become milliseconds in 64 bits and are then clamped: 3000000 s would be 3000000000 ms,
  // too large for int32_t, and becomes 2147483647. A value of 0 or less turns the auto logout off.
  int64_t ms = int64_t(reader.property("AutoLogout").getInt32(0)) * 1000;
  if (ms > INT32_MAX) ms = INT32_MAX;
  if (ms < INT32_MIN) ms = INT32_MIN;
  KV::Core::MutexLock l(lock_);
  autoLogout_ = static_cast<int32_t>(ms);
  publish_();
}

void LoginService::onRegistration(const Tavik::Pointer<IRegistry>& registry) {
  {
    KV::Core::MutexLock l(lock_);
    RemovableService<IUserLoginService>::onRegistration(registry);
  }
  if (!registry) return;
  alarms_.attachTo(registry.get());
  configName_ = registry->getInstanceName() != nullptr ? registry->getInstanceName() : "";
  auto cfg = kest::Internal::findComService<IConfigService>("kest.Com.Config");
  int32_t st = cfg ? cfg->createSection(configName_.c_str(), "Login") : kest::Code::COM_NOT_AVAILABLE;
  // Each step runs if the one before succeeded, so cfg is not used when the service is missing.
  // Registering before reading keeps a change in between from being lost. A failure is logged, and
  // the service goes on with the auto-logout time it has.
  if (st >= 0) st = cfg->registerCallback(configName_.c_str(), "Login", this);
  if (st >= 0) {
    IConfigReader* r = cfg->openForReading(configName_.c_str(), "Login", 0);
    if (r != nullptr) {
      onData(configName_.c_str(), "Login", *r);
      cfg->closeSection(r);
    }
  }
  if (st < 0) {
    Log::EventRef ev = Log::event(UserLog::convert(st), kLogEventConfig, "Login");
    if (ev) {
      ev->attach("kest.Com.Config");
      ev.send();
    }
  }
}

void LoginService::onUnregistration(const Tavik::Pointer<IRegistry>& registry) {
  auto cfg = kest::Internal::findComService<IConfigService>("kest.Com.Config");
  // Done before lock_ is taken, since onData takes that lock too.
  if (cfg && !configName_.empty()) cfg->unregisterCallback(configName_.c_str(), "Login", this);
  KV::Core::MutexLock l(lock_);
  RemovableService<IUserLoginService>::onUnregistration(registry);
}

}  // namespace User
}  // namespace kest
