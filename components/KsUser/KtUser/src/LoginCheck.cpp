// The login check of the user manager: what a login or a signature check passes before
// the user store is asked (lock, expiry of the user, failed logins), its completion
// context and what the outcome does to the account and to exactly its own session;
// the password change of a logged-in user with the strength and history rules.
#include <string_view>
#include "kest/user/Manager.hpp"
#include "kest/user/UserEvent.hpp"
#include "kest/user/UserLog.hpp"
#include "zr/user.h"

namespace kest {
namespace User {

namespace {
std::string_view view(llvm::StringRef s) { return std::string_view(s.data(), s.size()); }
using Name = llvm::SmallString<130>;

void sendUserEvent(UserEvent::ActionEnum action, llvm::StringRef op, llvm::StringRef user) {
  Name o(op), u(user);
  UserEventSender::sendEvent(Tavik::Pointer<IRegistry>(), action, o.c_str(), u.c_str());
}

}  // namespace

namespace Internal {
bool LoginCheck::completed() {
  manager->checkDone_(this, 0);
  return true;
}
// A failure reported with a status of 0 or more becomes ERR_PASSWORD_WRONG, because checkDone_
// takes such a value as success.
bool LoginCheck::failed(int32_t status) {
  manager->checkDone_(this, status < 0 ? status : Code::ERR_PASSWORD_WRONG);
  return true;
}
bool LoginCheck::aborted() {
  manager->checkAborted_(this);
  return true;
}
}  // namespace Internal

// The handle is written before the password is checked, so it means nothing until result reports
// the outcome. Errors found before the check starts are reported here; later ones come through
// checkDone_.
void Manager::loginUser(llvm::StringRef name, llvm::StringRef password, uint32_t* handle, IAsyncResult* result) {
  if (result != nullptr) result->started();
  Status st = startLogin_(name, password, handle, result, true);
  if (st < 0 && result != nullptr) result->failed(st);
}

// Checks the password without opening a session. Handle 0 travels with the check, and as no
// session has that handle, confirming or removing it later matches nothing.
void Manager::tryLoginUser(llvm::StringRef name, llvm::StringRef password, IAsyncResult* result) {
  if (result != nullptr) result->started();
  Status st = startLogin_(name, password, nullptr, result, false);
  if (st < 0 && result != nullptr) result->failed(st);
}

Status Manager::startLogin_(llvm::StringRef name, llvm::StringRef password, uint32_t* handle, IAsyncResult* result,
                            bool opensSession) {
  if (name.size() > ZR_USER_NAME_MAX) return Code::ERR_USERNAME_TOO_LONG;
  if (password.size() > ZR_USER_NAME_MAX) return Code::ERR_PASSWORD_TOO_LONG;
  if (password.empty()) return Code::ERR_NO_PASSWORD;
  KV::Core::MutexLock l(usersLock_);
  auto it = users_.find(view(name));
  if (it == users_.end() || !it->second->user()->isActive()) return Code::ERR_USER_NOT_EXISTING;
  uint32_t h = 0;
  if (opensSession) {
    if (sessions_.size() >= kMaxSessions) return Code::ERR_TOO_MANY_LOGINS;
    h = ++handleCounter_;
    // When the counter wraps to 0 that value is skipped, because 0 stands for no session; the
    // handle after the wrap is 1.
    if (h == 0) h = ++handleCounter_;
    if (handle != nullptr) *handle = h;
    // The session is entered unconfirmed before the check, so pending logins count towards
    // kMaxSessions. In return, each refusal in checkUserPassword_ has to take it out again.
    sessions_.push_back(Session{h, false, llvm::SmallString<40>(name)});
  }
  LockPointer<UserAccount> account = it->second;
  return checkUserPassword_(account, password, result, h);
}

Status Manager::checkUserPassword_(const LockPointer<UserAccount>& account, llvm::StringRef password,
                                   IAsyncResult* result, uint32_t handle) {
  UserAccount& a = *account;
  if (a.isLocked()) {
    removeSession_(handle);
    return Code::ERR_USER_IS_LOCKED;
  }
  uint32_t now = getActTime();
  IUser& user = *a.user();
  // Administrators do not expire, and a limit below 1 turns expiry off. The signed difference
  // covers a last login ahead of the clock: 5 ahead gives -5, which is not expired.
  bool expiredUser = !user.isAdmin() && rules_.userExpirationTime >= 1 &&
                     static_cast<int32_t>(now - a.lastLogin()) > rules_.userExpirationTime;
  // With a limit of 3 and three failures counted, the next attempt locks the account before its
  // password is looked at. A limit of 0 means no limit.
  bool tooMany = rules_.loginAttempts != 0 && a.loginFails() >= rules_.loginAttempts;
  // Checks in flight count against the limit from their start: a burst of logins cannot
  // ask the store more often than the limit allows. Their outcome is not known yet, so
  // this one is refused without locking.
  if (!expiredUser && !tooMany && rules_.loginAttempts != 0 &&
      a.loginFails() + a.checksInFlight() >= rules_.loginAttempts) {
    // Reached for example with a limit of 3, one failure and two checks in flight, as 1 + 2 is 3.
    removeSession_(handle);
    return Code::ERR_USER_IS_LOCKED;
  }
  if (expiredUser || tooMany) {
    a.lock();
    userCount_.fetch_add(1, std::memory_order_relaxed);
    sendUserEvent(UserEvent::PASSWORD_LOCKED, "", user.identifier());
    removeSession_(handle);
    return Code::ERR_USER_IS_LOCKED;
  }
  // Decided before the check and carried in its context; checkDone_ turns it into the warning if
  // the password proves right.
  bool changeRequired = a.checkUserPwdExpired(rules_.passwordChangeReq, rules_.passwordChangeInterval, now, true);
  Internal::LoginCheck* c = checks_.take();
  if (c == nullptr) {
    removeSession_(handle);
    return kest::Code::NULL_POINTER;
  }
  c->manager = this;
  c->caller = result;
  c->account = account;
  c->checkTime = now;
  c->handle = handle;
  c->changeRequired = changeRequired;
  // Counted before the store is asked, because the completion takes the count back in checkDone_
  // or checkAborted_.
  a.checkStarted();
  user.checkPassword(password, c);
  return 0;
}

// Settles account and session under the lock, then tells the caller without it, so that the caller
// may use the manager again. Caller and outcome are copied to locals because the context is back
// in the pool by then.
void Manager::checkDone_(Internal::LoginCheck* c, int32_t status) {
  IAsyncResult* caller;
  int32_t outcome = status;
  {
    KV::Core::MutexLock l(usersLock_);
    UserAccount& a = *c->account;
    a.checkEnded();
    if (status >= 0) {
      a.setLoginTime(c->checkTime);
      for (auto& s : sessions_)
        if (s.handle == c->handle) s.confirmed = true;
      userCount_.fetch_add(1, std::memory_order_relaxed);
      outcome = c->changeRequired ? Code::WRN_PASSWORD_CHANGE_REQ : 0;
    } else {
      removeSession_(c->handle);
      if (rules_.loginAttempts != 0) userCount_.fetch_add(1, std::memory_order_relaxed);
      a.failedLogin();
    }
    caller = c->caller;
    c->caller = nullptr;
    c->account.reset();
    checks_.give(c);
  }
  if (caller == nullptr) return;
  // The password-change warning also travels through failed, although the session is open and
  // confirmed at that point.
  if (outcome == 0)
    caller->completed();
  else
    caller->failed(outcome);
}

// An abort removes the session and ends the check, but counts no failed login and sets no login
// time.
void Manager::checkAborted_(Internal::LoginCheck* c) {
  IAsyncResult* caller;
  {
    KV::Core::MutexLock l(usersLock_);
    c->account->checkEnded();
    removeSession_(c->handle);
    caller = c->caller;
    c->caller = nullptr;
    c->account.reset();
    checks_.give(c);
  }
  if (caller != nullptr) caller->aborted();
}

int32_t Manager::changePassword(uint32_t handle, llvm::StringRef password) {
  if (password.size() > ZR_USER_NAME_MAX) return Code::ERR_PASSWORD_TOO_LONG;
  if (password.empty()) return Code::ERR_NO_PASSWORD;
  Name name;
  {
    KV::Core::MutexLock l(usersLock_);
    UserAccount* a = activeAccount_(handle);
    if (a == nullptr) return Code::ERR_NOT_LOGGED_IN;
    if (User::checkPasswordStrength(rules_, password) != CRITERIA_NONE) return Code::ERR_PASSWORD_WEAK;
    IUser& user = *a->user();
    PasswordKey key{};
    user.getPasswordKey(password, key);
    // The history is tested before the change and the new key is pushed after it succeeded, so a
    // refused change leaves the history as it was. A history length of 0 skips the test.
    if (rules_.passwordHistory != 0 && a->checkPasswordHistory(key, rules_.passwordHistory))
      return Code::ERR_PASSWORD_REPEAT;
    Status st = user.changePassword(password);
    if (st < 0) return st;
    a->pushPasswordHistory(key);
    a->passwordChange(false);
    userCount_.fetch_add(1, std::memory_order_relaxed);
    // Copied under the lock for the event, which is sent after the lock is released.
    name = user.identifier();
  }
  sendUserEvent(UserEvent::PASSWORD_CHANGED, name, name);
  return 0;
}

}  // namespace User
}  // namespace kest
