// The user manager: sessions, administration under the administrator rule, queries,
// and the rules of the section "Mgr". The login check itself is in LoginCheck.cpp.
#include "kest/user/Manager.hpp"
#include <string_view>
#include "kest/user/RemData.hpp"
#include "kest/user/UserEvent.hpp"
#include "kest/user/UserLog.hpp"
#include "zr/user.h"

namespace kest {
namespace User {

namespace {
using Name = llvm::SmallString<130>;
std::string_view view(llvm::StringRef s) { return std::string_view(s.data(), s.size()); }

// A user event to send once the locks are left.
struct PendingEvent {
  UserEvent::ActionEnum action = static_cast<UserEvent::ActionEnum>(0);
  Name op, user;
  void set(UserEvent::ActionEnum a, llvm::StringRef o, llvm::StringRef u) {
    action = a;
    op = o;
    user = u;
  }
  ~PendingEvent() {
    if (action != 0) UserEventSender::sendEvent(Tavik::Pointer<IRegistry>(), action, op.c_str(), user.c_str());
  }
};

bool tooLong(llvm::StringRef s) { return s.size() > ZR_USER_NAME_MAX; }
}  // namespace

void ManagerRules::read(IConfigReader& r) {
  passwordChangeInterval = r.property("PasswordChangeInterval").getInt32(0);
  passwordChangeReq = r.property("PasswordChangeReq").getBool(false);
  passwordCase = r.property("PasswordCase").getBool(false);
  passwordAlpha = r.property("PasswordAlpha").getBool(true);
  passwordSpecial = r.property("PasswordSpecial").getBool(false);
  passwordLength = r.property("PasswordLength").getUint32(5);
  userExpirationTime = r.property("UserExpirationTime").getInt32(0);
  adminUnlockTime = r.property("AdminUnlockTime").getInt32(3600);
  loginAttempts = r.property("LoginAttempts").getUint32(3);
  if (loginAttempts > UserAccount::kMaxFails) loginAttempts = UserAccount::kMaxFails;
  noDelete = r.property("NoDelete").getBool(true);
  userNameLength = r.property("UserNameLength").getUint32(1);
  passwordHistory = r.property("PasswordHistory").getUint32(0);
  editSameLevel = r.property("EditSameLevel").getBool(false);
}

namespace Internal {
LockPointer<Role> LoadCallback::getRole(llvm::StringRef name) { return manager_.getRole(name); }
LockPointer<IUser> LoadCallback::getUser(llvm::StringRef name) { return manager_.getUser(name); }
Status LoadCallback::onUser(const LockPointer<IUser>& user) { return manager_.addUserDirect_(user, nullptr); }
Status LoadCallback::onRole(const LockPointer<Role>& role) { return manager_.addRoleDirect_(role, nullptr); }
bool LoadCallback::checkRoleIndex(const LockPointer<Role>& role, uint32_t index) {
  return manager_.checkRoleIndex_(role, index);
}

LockPointer<Role> CreateCheck::getRole(llvm::StringRef name) { return manager->getRole(name); }
LockPointer<IUser> CreateCheck::getUser(llvm::StringRef name) { return manager->getUser(name); }
Status CreateCheck::onUser(const LockPointer<IUser>& user) {
  Status st = manager->addUserDirect_(user, creator.get());
  creator.reset();
  return st;
}
Status CreateCheck::onRole(const LockPointer<Role>& role) {
  Status st = manager->addRoleDirect_(role, creator.get());
  creator.reset();
  return st;
}
bool CreateCheck::checkRoleIndex(const LockPointer<Role>& role, uint32_t index) {
  return manager->checkRoleIndex_(role, index);
}
bool CreateCheck::completed() {
  IAsyncResult* c = caller;
  manager->createDone_(this);
  if (c != nullptr) c->completed();
  return true;
}
bool CreateCheck::failed(int32_t status) {
  IAsyncResult* c = caller;
  manager->createDone_(this);
  if (c != nullptr) c->failed(status);
  return true;
}
bool CreateCheck::aborted() {
  IAsyncResult* c = caller;
  manager->createDone_(this);
  if (c != nullptr) c->aborted();
  return true;
}

void MgrConfigCallback::onData(const char*, const char*, IConfigReader& reader) {
  KV::Core::MutexLock l(manager_.usersLock_);
  manager_.rules_.read(reader);
}

void UsersConfigCallback::onData(const char*, const char*, IConfigReader&) {
  if (UserConfigBase::writingActive()) return;
  Status st = manager_.initUserRoles(false);
  if (st < 0) logFailure(Event::USERS_RELOAD, st, "");
}
}  // namespace Internal

Manager::Manager(IUserFactory& factory, const char* configObject, const char* remanentFile)
    : ServiceBase<IUserManagerService>("kest.User"), factory_(factory) {
  Status st = RemDataMgr::instance().initialize(remanentFile, "KsUserRemData");
  if (st < 0) logFailure(Event::REMANENT_FILE, st, remanentFile);
  st = UserConfigBase::initialize(configObject);
  if (st < 0) logFailure(Event::CONFIG_INIT, st, configObject);
  st = readMgrConfig_();
  if (st < 0) logFailure(Code::ERR_CONFIG_LOAD, st, "User Manager");
  st = factory_.initialize(Tavik::Pointer<IService>(this), &loadCallback_);
  if (st < 0) logFailure(Code::ERR_CONFIG_LOAD, st, "User/Role");
  UserConfigBase::addCallBack(DOMAIN_MGR, &mgrCallback_);
  UserConfigBase::addCallBack(DOMAIN_USERS, &usersCallback_);
}

Manager::~Manager() {
  UserConfigBase::removeCallBack(DOMAIN_MGR, &mgrCallback_);
  UserConfigBase::removeCallBack(DOMAIN_USERS, &usersCallback_);
  clear_();
}

int32_t Manager::remove() {
  if (referenceCount() <= 0) clear_();
  return ServiceBase<IUserManagerService>::remove();
}

void Manager::clear_() {
  UserMap users;
  {
    KV::Core::MutexLock l(usersLock_);
    users.swap(users_);
  }
  llvm::SmallVector<LockPointer<Role>, 8> roles;
  {
    KV::Core::MutexLock l(rolesLock_);
    roles.swap(roles_);
  }
}

Status Manager::readMgrConfig_() {
  UserConfigRead r;
  Status st = r.init(DOMAIN_MGR, nullptr);
  if (st < 0 || r.reader() == nullptr) return st < 0 ? st : Status(Code::ERR_CONFIG_LOAD);
  KV::Core::MutexLock l(usersLock_);
  rules_.read(*r.reader());
  return 0;
}

ManagerRules Manager::rules() {
  KV::Core::MutexLock l(usersLock_);
  return rules_;
}

uint32_t Manager::sessionCount() {
  KV::Core::MutexLock l(usersLock_);
  return static_cast<uint32_t>(sessions_.size());
}

bool Manager::hasSession(llvm::StringRef name) {
  KV::Core::MutexLock l(usersLock_);
  return hasSession_(name);
}

Status Manager::initUserRoles(bool clearRemanent) {
  clear_();
  if (clearRemanent) RemDataMgr::instance().clear();
  return factory_.initialize(Tavik::Pointer<IService>(this), &loadCallback_);
}

LockPointer<IUser> Manager::getUser(llvm::StringRef name) {
  KV::Core::MutexLock l(usersLock_);
  auto it = users_.find(view(name));
  return it != users_.end() ? it->second->userPointer() : LockPointer<IUser>();
}

LockPointer<UserAccount> Manager::getAccount(llvm::StringRef name) {
  KV::Core::MutexLock l(usersLock_);
  auto it = users_.find(view(name));
  return it != users_.end() ? it->second : LockPointer<UserAccount>();
}

LockPointer<Role> Manager::getRole(llvm::StringRef name) {
  KV::Core::MutexLock l(rolesLock_);
  for (auto& r : roles_)
    if (r->identifier() == name) return r;
  return {};
}

bool Manager::checkRoleIndex_(const LockPointer<Role>& role, uint32_t index) {
  KV::Core::MutexLock l(rolesLock_);
  if (index < roles_.size()) return roles_[index] == role;
  return index == roles_.size() && !role;
}

Status Manager::addUserDirect_(const LockPointer<IUser>& user, const IUser* creator) {
  if (!user) return kest::Code::NULL_POINTER;
  {
    KV::Core::MutexLock l(usersLock_);
    std::string key(user->identifier().data(), user->identifier().size());
    if (users_.count(key) != 0) return Code::ERR_USER_EXISTS;
    LockPointer<UserAccount> account(new UserAccount(user, &rules_.adminUnlockTime));
    PasswordKey k{};
    user->getActPasswordKey(k);
    account->pushPasswordHistory(k);
    users_.emplace(std::move(key), account);
    userCount_.fetch_add(1, std::memory_order_relaxed);
  }
  if (creator != nullptr) {
    PendingEvent ev;
    ev.set(UserEvent::USER_ADDED, creator->identifier(), user->identifier());
  }
  return 0;
}

Status Manager::addRoleDirect_(const LockPointer<Role>& role, const IUser* creator) {
  if (!role) return kest::Code::NULL_POINTER;
  {
    KV::Core::MutexLock l(rolesLock_);
    roles_.push_back(role);
    roleCount_.fetch_add(1, std::memory_order_relaxed);
  }
  if (creator != nullptr) {
    PendingEvent ev;
    ev.set(UserEvent::GROUP_ADDED, creator->identifier(), role->identifier());
  }
  return 0;
}

void Manager::createDone_(Internal::CreateCheck* create) {
  create->creator.reset();
  create->caller = nullptr;
  creates_.give(create);
}

UserAccount* Manager::activeAccount_(uint32_t handle) {
  for (auto& s : sessions_) {
    if (s.handle != handle) continue;
    if (!s.confirmed) return nullptr;
    auto it = users_.find(view(s.name));
    return it != users_.end() ? it->second.get() : nullptr;
  }
  return nullptr;
}

void Manager::removeSession_(uint32_t handle) {
  if (handle == 0) return;
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
    if (it->handle == handle) {
      sessions_.erase(it);
      return;
    }
}

bool Manager::hasSession_(llvm::StringRef name) {
  for (auto& s : sessions_)
    if (s.name == name) return true;
  return false;
}

int32_t Manager::logoutUser(uint32_t handle) {
  KV::Core::MutexLock l(usersLock_);
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
    if (it->handle == handle) {
      sessions_.erase(it);
      return 0;
    }
  return Code::ERR_NOT_LOGGED_IN;
}

Status Manager::checkAdmin_(uint32_t handle, int32_t level, LockPointer<UserAccount>* admin) {
  KV::Core::MutexLock l(usersLock_);
  UserAccount* a = activeAccount_(handle);
  if (a == nullptr) return Code::ERR_ADMIN_INVALID;
  if (a->pwdExpired()) return Code::ERR_PASSWORD_CHANGE_REQ;
  if (!a->user()->isAdmin()) return Code::ERR_NO_ADMIN_RIGHTS;
  int32_t own = a->user()->userLevel();
  if (rules_.editSameLevel ? level > own : level >= own) return Code::ERR_INSUFFICIENT_RIGHTS;
  if (admin != nullptr) *admin = LockPointer<UserAccount>(a);
  return 0;
}

Status Manager::checkAdminForUser_(uint32_t handle, llvm::StringRef name, LockPointer<UserAccount>& target,
                                   LockPointer<UserAccount>* admin) {
  KV::Core::MutexLock l(usersLock_);
  auto it = users_.find(view(name));
  if (it == users_.end() || !it->second->user()->isActive()) return Code::ERR_USER_NOT_EXISTING;
  target = it->second;
  return checkAdmin_(handle, target->user()->userLevel(), admin);
}

Status Manager::lookUpRoles_(Names names, llvm::SmallVectorImpl<LockPointer<Role>>& out, int32_t& level) {
  level = -1;
  for (llvm::StringRef n : names) {
    LockPointer<Role> r = getRole(n);
    if (!r) return Code::ERR_ROLE_NOT_PRESENT;
    if (r->userLevel() > level) level = r->userLevel();
    out.push_back(r);
  }
  return 0;
}

void Manager::addUser(uint32_t handle, llvm::StringRef name, llvm::StringRef password, llvm::StringRef fullName,
                      llvm::StringRef preferences, Names roles, IAsyncResult* result) {
  addUser(handle, name, password, fullName, preferences, roles, DataPairs(), result);
}

void Manager::addUser(uint32_t handle, llvm::StringRef name, llvm::StringRef password, llvm::StringRef fullName,
                      llvm::StringRef preferences, Names roles, DataPairs data, IAsyncResult* result) {
  if (result != nullptr) result->started();
  llvm::SmallVector<LockPointer<Role>, 8> found;
  LockPointer<UserAccount> admin;
  Status st = [&]() -> Status {
    if (tooLong(name)) return Code::ERR_USERNAME_TOO_LONG;
    if (tooLong(password)) return Code::ERR_PASSWORD_TOO_LONG;
    for (llvm::StringRef r : roles)
      if (tooLong(r)) return Code::ERR_ROLENAME_TOO_LONG;
    if (name.empty()) return Code::ERR_NO_USERNAME;
    int32_t level = -1;
    Status s = lookUpRoles_(roles, found, level);
    if (s < 0) return s;
    s = checkAdmin_(handle, level, &admin);
    if (s < 0) return s;
    if (getUser(name)) return Code::ERR_USER_EXISTS;
    if (checkPasswordStrength(password) != CRITERIA_NONE) return Code::ERR_PASSWORD_WEAK;
    if (!checkUserNameOk(name)) return Code::ERR_USERNAME_TOO_SHORT;
    return 0;
  }();
  Internal::CreateCheck* c = startCreate_(st, result, admin);
  if (c == nullptr) return;
  DataPair pairs[kDataPairs];
  for (size_t i = 0; i < data.size() && i < kDataPairs; ++i) pairs[i] = data[i];
  factory_.createUser(Tavik::Pointer<IService>(this), name, password, fullName, preferences, found, pairs, c, c);
}

Internal::CreateCheck* Manager::startCreate_(Status checked, IAsyncResult* result,
                                             const LockPointer<UserAccount>& creator) {
  Internal::CreateCheck* c = checked < 0 ? nullptr : creates_.take();
  if (c == nullptr) {
    if (result != nullptr) result->failed(checked < 0 ? checked : Status(kest::Code::NULL_POINTER));
    return nullptr;
  }
  c->manager = this;
  c->caller = result;
  c->creator = creator->userPointer();
  return c;
}

void Manager::addRole(uint32_t handle, llvm::StringRef name, int32_t level, bool admin, Rights rights,
                      IAsyncResult* result) {
  if (result != nullptr) result->started();
  LockPointer<UserAccount> creator;
  Status st = [&]() -> Status {
    if (tooLong(name)) return Code::ERR_ROLENAME_TOO_LONG;
    if (name.empty()) return Code::ERR_NO_ROLENAME;
    if (getRole(name)) return Code::ERR_ROLE_EXISTS;
    Status s = checkAdmin_(handle, level, &creator);
    if (s < 0) return s;
    for (uint32_t i = 0; i < rights.size() && i < kRightCount; ++i)
      if (rights[i] > creator->user()->userRights(i)) return Code::ERR_INSUFFICIENT_RIGHTS;
    return 0;
  }();
  Internal::CreateCheck* c = startCreate_(st, result, creator);
  if (c == nullptr) return;
  factory_.createRole(Tavik::Pointer<IService>(this), name, level, admin, rights, c, c);
}

int32_t Manager::removeUser(uint32_t handle, llvm::StringRef name) {
  if (tooLong(name)) return Code::ERR_USERNAME_TOO_LONG;
  PendingEvent ev;
  KV::Core::MutexLock l(usersLock_);
  LockPointer<UserAccount> target, admin;
  Status st = checkAdminForUser_(handle, name, target, &admin);
  if (st < 0) return st;
  if (hasSession_(name)) return Code::ERR_LOGGED_IN;
  if (rules_.noDelete || target->user()->isDefault()) {
    target->user()->deactivate();
  } else {
    users_.erase(users_.find(view(name)));
    target->remove();
  }
  userCount_.fetch_add(1, std::memory_order_relaxed);
  ev.set(UserEvent::USER_DELETED, admin->user()->identifier(), name);
  return 0;
}

int32_t Manager::changeUserData(uint32_t handle, llvm::StringRef name, llvm::StringRef password,
                                llvm::StringRef fullName, llvm::StringRef preferences, Names roles) {
  return changeUserData(handle, name, password, fullName, preferences, roles, DataPairs());
}

int32_t Manager::changeUserData(uint32_t handle, llvm::StringRef name, llvm::StringRef password,
                                llvm::StringRef fullName, llvm::StringRef preferences, Names roles,
                                DataPairs data) {
  if (tooLong(name)) return Code::ERR_USERNAME_TOO_LONG;
  if (tooLong(password)) return Code::ERR_PASSWORD_TOO_LONG;
  for (llvm::StringRef r : roles)
    if (tooLong(r)) return Code::ERR_ROLENAME_TOO_LONG;
  LockPointer<UserAccount> target, admin;
  Status st = checkAdminForUser_(handle, name, target, &admin);
  if (st < 0) return st;
  llvm::SmallVector<LockPointer<Role>, 8> found;
  int32_t level = -1;
  st = lookUpRoles_(roles, found, level);
  if (st < 0) return st;
  PendingEvent ev;
  KV::Core::MutexLock l(usersLock_);
  if (rules_.editSameLevel) --level;
  if (admin->user()->userLevel() <= level) return Code::ERR_INSUFFICIENT_RIGHTS;
  IUser& user = *target->user();
  if (!password.empty()) {
    st = user.changePassword(password);
    if (st < 0) return st;
    PasswordKey key{};
    user.getPasswordKey(password, key);
    target->pushPasswordHistory(key);
    target->passwordChange(rules_.passwordChangeReq);
    userCount_.fetch_add(1, std::memory_order_relaxed);
    ev.set(UserEvent::PASSWORD_CHANGED, admin->user()->identifier(), name);
  }
  bool changed = user.changeName(fullName);
  changed = user.defineRoles(found) || changed;
  changed = user.changePreferences(preferences) || changed;
  for (uint32_t i = 0; i < kDataPairs; ++i)
    changed = user.changeAdditionalData(i, i < data.size() ? data[i] : DataPair()) || changed;
  if (changed) {
    target->edit();
    userCount_.fetch_add(1, std::memory_order_relaxed);
  }
  return 0;
}

int32_t Manager::lockUser(uint32_t handle, llvm::StringRef name) { return setLocked_(handle, name, true); }

int32_t Manager::unlockUser(uint32_t handle, llvm::StringRef name) { return setLocked_(handle, name, false); }

Status Manager::setLocked_(uint32_t handle, llvm::StringRef name, bool locked) {
  if (tooLong(name)) return Code::ERR_USERNAME_TOO_LONG;
  PendingEvent ev;
  KV::Core::MutexLock l(usersLock_);
  LockPointer<UserAccount> target, admin;
  Status st = checkAdminForUser_(handle, name, target, &admin);
  if (st < 0) return st;
  if (locked)
    target->lock(true);
  else
    target->unlock();
  userCount_.fetch_add(1, std::memory_order_relaxed);
  ev.set(locked ? UserEvent::USER_LOCKED : UserEvent::USER_UNLOCKED, admin->user()->identifier(), name);
  return 0;
}

int32_t Manager::removeRole(uint32_t handle, llvm::StringRef name) {
  if (tooLong(name)) return Code::ERR_ROLENAME_TOO_LONG;
  LockPointer<Role> role = getRole(name);
  if (!role) return Code::ERR_ROLE_NOT_PRESENT;
  LockPointer<UserAccount> admin;
  Status st = checkAdmin_(handle, role->userLevel(), &admin);
  if (st < 0) return st;
  PendingEvent ev;
  {
    KV::Core::MutexLock l(usersLock_);
    for (auto& u : users_)
      if (u.second->user()->removeRole(role)) userCount_.fetch_add(1, std::memory_order_relaxed);
  }
  {
    KV::Core::MutexLock l(rolesLock_);
    for (auto it = roles_.begin(); it != roles_.end(); ++it)
      if (*it == role) {
        roles_.erase(it);
        break;
      }
  }
  factory_.removeRole(role);
  roleCount_.fetch_add(1, std::memory_order_relaxed);
  ev.set(UserEvent::GROUP_DELETED, admin->user()->identifier(), name);
  return 0;
}

int32_t Manager::changeRoleData(uint32_t handle, llvm::StringRef name, int32_t level, bool admin, Rights rights) {
  if (tooLong(name)) return Code::ERR_ROLENAME_TOO_LONG;
  LockPointer<Role> role = getRole(name);
  if (!role) return Code::ERR_ROLE_NOT_PRESENT;
  LockPointer<UserAccount> adminAccount;
  Status st = checkAdmin_(handle, role->userLevel(), &adminAccount);
  if (st < 0) return st;
  IUser& a = *adminAccount->user();
  if (a.userLevel() <= level) return Code::ERR_INSUFFICIENT_RIGHTS;
  size_t n = std::min(rights.size(), role->userRights().size());
  for (size_t i = 0; i < n; ++i)
    if (rights[i] > a.userRights(static_cast<uint32_t>(i)) && rights[i] > role->userRights()[i])
      return Code::ERR_INSUFFICIENT_RIGHTS;
  role->setUserLevel(level);
  role->setAdminRights(admin);
  for (size_t i = 0; i < n; ++i) {
    st = role->setUserRight(static_cast<uint32_t>(i), rights[i]);
    if (st < 0) return st;
  }
  return 0;
}

int32_t Manager::traverseUsers(IUserQuery& query) {
  query.onStart();
  {
    KV::Core::MutexLock l(usersLock_);
    uint32_t now = getActTime();
    for (auto& u : users_) {
      UserAccount& a = *u.second;
      a.checkUserPwdExpired(rules_.passwordChangeReq, rules_.passwordChangeInterval, now, false);
      bool go = query.onUser(*a.user(), a);
      a.clearDisplayFlag();
      if (!go) break;
    }
  }
  query.onEnd();
  return 0;
}

int32_t Manager::getUserInfo(llvm::StringRef name, IUserQuery& query) {
  LockPointer<UserAccount> account = getAccount(name);
  if (!account) {
    query.onEnd();
    return Code::ERR_USER_NOT_EXISTING;
  }
  query.onStart();
  bool go;
  {
    KV::Core::MutexLock l(usersLock_);
    account->checkUserPwdExpired(rules_.passwordChangeReq, rules_.passwordChangeInterval, getActTime(), false);
    go = query.onUser(*account->user(), *account);
    account->clearDisplayFlag();
  }
  query.onEnd();
  return go ? 0 : Code::ERR_QUERY_STOPPED;
}

int32_t Manager::traverseRoles(IRoleQuery& query) {
  query.onStart();
  {
    KV::Core::MutexLock l(rolesLock_);
    for (auto& r : roles_)
      if (!query.onRole(*r)) break;
  }
  query.onEnd();
  return 0;
}

IUserManagerService::PasswordCriteriaEnum Manager::checkPasswordStrength(llvm::StringRef password) {
  return User::checkPasswordStrength(rules(), password);
}

bool Manager::checkUserNameOk(llvm::StringRef name) { return name.size() >= rules().userNameLength; }

uint32_t Manager::maxFailedLogins() { return rules().loginAttempts; }

bool Manager::canEditUser(uint32_t handle, llvm::StringRef name) {
  LockPointer<UserAccount> target;
  return checkAdminForUser_(handle, name, target, nullptr) == 0;
}

bool Manager::canEditRole(uint32_t handle, llvm::StringRef name) {
  LockPointer<Role> role = getRole(name);
  return role && checkAdmin_(handle, role->userLevel(), nullptr) == 0;
}

}  // namespace User
}  // namespace kest
