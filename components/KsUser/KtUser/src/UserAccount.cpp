// The account state of one user over its remanent record.
#include "kest/user/UserAccount.hpp"
#include <cstring>
#include "kest/user/RemData.hpp"
#include "zr/dt.h"

namespace kest {
namespace User {

uint32_t getActTime() {
  DTGetTime_typ dt{};
  dt.enable = TRUE;
  DTGetTime(&dt);
  return dt.status == 0 ? static_cast<uint32_t>(dt.DT1) : 0u;
}

namespace {
llvm::SmallString<130> nameOf(const IUser& user) { return llvm::SmallString<130>(user.identifier()); }

// A change of the record's bytes: under the store's lock when the record is the store's,
// as the store's saver copies it on the background thread.
template <class Change>
void change(bool persistent, Change c) {
  if (persistent) RemDataMgr::instance().changeData(c);
  else c();
}
}  // namespace

UserAccount::UserAccount(const LockPointer<IUser>& user, const int32_t* adminUnlockTime)
    : adminUnlockTime_(adminUnlockTime), user_(user) {
  rec_ = RemDataMgr::instance().createBuffer(nameOf(*user).c_str(), kKind, kDataLength);
  persistent_ = rec_ != nullptr;
  if (rec_ == nullptr) rec_ = fallback_;
  if (persistent_ && RemDataMgr::instance().legacyKeys()) {
    // Keys of the old round count: of no use now, and weak; they go.
    bool any = false;
    for (uint32_t i = 24; i < kDataLength; ++i) any = any || rec_[i] != 0;
    if (any) {
      change(persistent_, [this] { std::memset(rec_ + 24, 0, kDataLength - 24); });
      write_();
    }
  }
  if (created() == 0) {
    uint32_t now = getActTime();
    setWord_(4, now);
    setWord_(20, now);
    setWord_(12, now);
    setWord_(16, 0);
    write_();
  }
}

UserAccount::~UserAccount() {
  // The record's memory is the store's again (a forgotten chain goes once nobody holds it).
  if (!persistent_) return;
  if (RemDataMgr* store = RemDataMgr::existing()) store->releaseBuffer(rec_);
}

uint32_t UserAccount::word_(uint32_t offset) const {
  uint32_t v;
  std::memcpy(&v, rec_ + offset, 4);
  return v;
}

void UserAccount::setWord_(uint32_t offset, uint32_t value) {
  change(persistent_, [&] { std::memcpy(rec_ + offset, &value, 4); });
}

void UserAccount::write_() {
  if (persistent_) RemDataMgr::instance().persistBuffer(rec_);
}

bool UserAccount::isLocked() {
  if (!recordLocked()) return false;
  if (lockedDeliberately()) return true;
  int32_t unlockAfter = *adminUnlockTime_;
  if (!user_->isAdmin() || unlockAfter < 1) return true;
  uint32_t now = getActTime();
  if (lockTime_ == 0) lockTime_ = now;  // locked before this run: the time starts now
  if (now >= lockTime_ + static_cast<uint32_t>(unlockAfter)) {
    unlock();
    return false;
  }
  return true;
}

void UserAccount::lock(bool deliberate) {
  lockTime_ = getActTime();
  if (recordLocked() && (!deliberate || lockedDeliberately())) return;
  change(persistent_, [&] {
    rec_[0] = 1;
    if (deliberate) rec_[2] = 1;
  });
  write_();
}

void UserAccount::unlock() {
  if (!recordLocked()) return;
  change(persistent_, [this] {
    rec_[0] = 0;
    rec_[1] = 0;
    rec_[2] = 0;
  });
  lockTime_ = 0;
  write_();
}

void UserAccount::failedLogin() {
  change(persistent_, [this] {
    if (rec_[1] < kMaxFails) ++rec_[1];
  });
  write_();
}

void UserAccount::setLoginTime(uint32_t t) {
  setWord_(12, t);
  if (firstLogin() == 0) setWord_(8, t);
  change(persistent_, [this] { rec_[1] = 0; });
  write_();
}

bool UserAccount::checkUserPwdExpired(bool changeRequiredByRule, int32_t interval, uint32_t now, bool atLogin) {
  if (atLogin && !changeRequiredByRule && pwdChanged() == 0) {
    setWord_(16, created());
    write_();
  }
  bool expired = false;
  if (changeRequiredByRule && pwdChanged() == 0) {
    expireDate_ = created();
    expired = true;
  } else if (interval < 1) {
    expireDate_ = changeRequired_ ? lastLogin() : 0xFFFFFFFFu;
  } else {
    uint32_t base = pwdChanged() != 0 ? pwdChanged() : created();
    expireDate_ = base + static_cast<uint32_t>(interval);
    expired = expireDate_ < now;
  }
  if (!expired) return changeRequired_;
  if (atLogin)
    changeRequired_ = true;
  else
    expiredForDisplay_ = true;
  return true;
}

void UserAccount::passwordChange(bool changeRequired) {
  setWord_(16, changeRequired ? 0u : getActTime());
  changeRequired_ = false;
  write_();
}

void UserAccount::edit() {
  setWord_(20, getActTime());
  write_();
}

PasswordKey UserAccount::historyKey(uint32_t index) const {
  PasswordKey k;
  std::memcpy(&k, rec_ + 24 + 16 * index, 16);
  return k;
}

void UserAccount::pushPasswordHistory(const PasswordKey& key) {
  if (std::memcmp(rec_ + 24, &key, 16) == 0) return;
  change(persistent_, [&] {
    std::memmove(rec_ + 24 + 16, rec_ + 24, 16 * (kHistory - 1));
    std::memcpy(rec_ + 24, &key, 16);
  });
}

bool UserAccount::checkPasswordHistory(const PasswordKey& key, uint32_t depth) const {
  if (depth > kHistory) depth = kHistory;
  const unsigned char* k = reinterpret_cast<const unsigned char*>(&key);
  unsigned found = 0;
  for (uint32_t i = 0; i < depth; ++i) {
    unsigned diff = 0;
    const unsigned char* h = rec_ + 24 + 16 * i;
    for (uint32_t b = 0; b < 16; ++b) diff |= static_cast<unsigned>(h[b] ^ k[b]);
    found |= static_cast<unsigned>(diff == 0);
  }
  return found != 0;
}

void UserAccount::remove() {
  user_->remove();
  const bool held = persistent_;
  if (held) RemDataMgr::instance().deleteBuffer(rec_);
  persistent_ = false;
  std::memcpy(fallback_, rec_, kDataLength);
  if (held) RemDataMgr::instance().releaseBuffer(rec_);
  rec_ = fallback_;
}

}  // namespace User
}  // namespace kest
