// A user's account state as the user manager keeps it: the remanent record (kind 2,
// 104 bytes, named by the login name) with the lock flag, the failed logins (counted up
// to 255 and held there), the login and password times and the five newest password
// keys, plus what lives only in memory: the lock time of the administrator auto-unlock,
// the number of password checks in flight,
// the change-required and expired-for-display flags. Every change of the record is
// written back by the account file's savers. The manager calls it under its users lock.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/user/LockPointer.hpp"
#include "kest/user/PasswordKey.hpp"
#include "kest/user/UserFactory.hpp"
#include "kest/user/UserManagerService.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace User {

// Seconds of the controller's real-time clock (0 when it cannot be read).
uint32_t getActTime();

class UserAccount : public IUserManagerService::IUserData {
 public:
  static constexpr uint16_t kKind = 2;
  static constexpr uint16_t kDataLength = 104;
  static constexpr uint32_t kHistory = 5;
  static constexpr uint32_t kMaxFails = 255;

  // Finds or makes the user's record; a new record (created 0) starts now.
  UserAccount(const LockPointer<IUser>& user, const int32_t* adminUnlockTime);
  ~UserAccount() override;
  UserAccount(const UserAccount&) = delete;
  UserAccount& operator=(const UserAccount&) = delete;

  // IUserData. isLocked unlocks a locked administrator whose unlock time has come;
  // a lock whose time is not known (the account was loaded locked) starts that time
  // at its first test.
  bool isLocked() override;
  uint32_t loginFails() const override { return rec_[1]; }
  uint32_t created() const override { return word_(4); }
  uint32_t firstLogin() const override { return word_(8); }
  uint32_t lastLogin() const override { return word_(12); }
  uint32_t pwdChanged() const override { return word_(16); }
  uint32_t pwdExpireDate() const override { return expireDate_; }
  bool pwdExpired() const override { return changeRequired_ || expiredForDisplay_; }

  bool recordLocked() const { return rec_[0] != 0; }
  // Locked by an administrator (lockUser): no automatic unlock, also after a restart
  // (the record's byte 2 keeps it).
  bool lockedDeliberately() const { return rec_[0] != 0 && rec_[2] != 0; }
  uint32_t lastEdit() const { return word_(20); }
  // `deliberate`: an administrator's lock, which lasts until an administrator lifts it;
  // otherwise a lock-out of failed logins (an administrator's unlocks itself).
  void lock(bool deliberate = false);
  void unlock();
  void failedLogin();
  void setLoginTime(uint32_t t);
  // The password's expiry; at login a due change sets change-required, otherwise the
  // display flag. True when expired or a change is required.
  bool checkUserPwdExpired(bool changeRequiredByRule, int32_t interval, uint32_t now, bool atLogin);
  void clearDisplayFlag() { expiredForDisplay_ = false; }
  void passwordChange(bool changeRequired);
  void edit();
  void pushPasswordHistory(const PasswordKey& key);
  // Whether `key` is among the newest min(depth, 5) keys; every key compared in full.
  bool checkPasswordHistory(const PasswordKey& key, uint32_t depth) const;
  PasswordKey historyKey(uint32_t index) const;
  // Password checks started and not yet ended (memory only; under the users lock): each
  // counts against the failure limit from its start.
  uint32_t checksInFlight() const { return checksInFlight_; }
  void checkStarted() { ++checksInFlight_; }
  void checkEnded() {
    if (checksInFlight_ > 0) --checksInFlight_;
  }
  // Removes the user from the store and frees the record.
  void remove();

  IUser* user() const { return user_.get(); }
  const LockPointer<IUser>& userPointer() const { return user_; }

  int32_t acquire() { return count_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  int32_t release() {
    zr_race_before(&count_);  // the holders' last accesses, before the last one deletes
    int32_t n = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n <= 0) {
      zr_race_after(&count_);
      delete this;
    }
    return n;
  }

 private:
  uint32_t word_(uint32_t offset) const;
  void setWord_(uint32_t offset, uint32_t value);
  void write_();

  bool changeRequired_ = false;
  bool expiredForDisplay_ = false;
  std::atomic<int32_t> count_{0};
  uint32_t lockTime_ = 0;
  uint32_t checksInFlight_ = 0;
  uint32_t expireDate_ = 0xFFFFFFFFu;
  const int32_t* adminUnlockTime_;
  unsigned char* rec_;
  bool persistent_;
  LockPointer<IUser> user_;
  unsigned char fallback_[kDataLength] = {};
};

}  // namespace User
}  // namespace kest
