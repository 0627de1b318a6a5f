// The user object over the user store: getters over memory, changes posted as user
// jobs, and the background operations that write the store and the configuration.
#include "kest/user/UrsUser.hpp"
#include "kest/user/RemData.hpp"
#include <algorithm>
#include <cstring>
#include "kest/Service.hpp"
#include "kest/user/LibraryEvents.hpp"
#include "kest/user/UrsStore.hpp"
#include "kest/user/UserLog.hpp"
#include "kest/user/Wipe.hpp"

namespace kest {
namespace User {

// Made on first use and destroyed by the library's exit list, so an unloaded library
// leaves nothing behind and a loaded one makes it anew.
UrsUser::UserPool& UrsUser::userPool() { return LibraryStatic<UserPool>::get(); }

namespace Internal {

void AsyncCommand::init(UrsUser* target, Operation op, llvm::StringRef text,
                        IUserFactory::IManagerCallback* callback) {
  target_ = LockPointer<UrsUser>(target);
  op_ = op;
  callback_ = callback;
  text_.assign(text.begin(), text.end());
}

void AsyncCommand::dispose_() {
  secureWipe(text_.data(), text_.capacity());
  text_.clear();
  callback_ = nullptr;
  LockPointer<UrsUser> held;
  std::swap(held, target_);
  UrsUser::userPool().give(this);
  // `held` goes last: the user may be destroyed with it.
}

int32_t AsyncCommand::execute() {
  Status st = (target_.get()->*op_)(text_);
  if (st >= 0 && callback_ != nullptr) callback_->onUser(LockPointer<IUser>(target_.get()));
  dispose_();
  return st;
}

}  // namespace Internal

UrsUser::UrsUser(const Tavik::Pointer<IService>& manager, llvm::StringRef identifier, RoleList roles)
    : roles_(roles.begin(), roles.end()), identifier_(identifier), manager_(manager) {}

UrsUser::UrsUser(const Tavik::Pointer<IService>& manager, llvm::StringRef identifier, llvm::StringRef fullName,
                 RoleList roles, llvm::StringRef preferences, llvm::StringRef password,
                 llvm::ArrayRef<DataPair> data)
    : roles_(roles.begin(), roles.end()),
      identifier_(identifier),
      fullName_(fullName),
      preferences_(preferences),
      manager_(manager) {
  for (uint32_t i = 0; i < kAdditionalPairs && i < data.size(); ++i) {
    data_[i].key = data[i].first;
    data_[i].value = data[i].second;
  }
  (void)password;  // its key is derived by the creation job (createThisSync_), never here
}

UrsUser::~UrsUser() = default;

KV::Core::Mutex& UrsUser::rolesLock_() {
  // One lock for every user's roles (a kernel section per user would make the start-up
  // grow with the square of the users); it goes with the module's static objects, so the
  // module frees what it made.
  static KV::Core::Mutex lock("UrsUserRoles");
  return lock;
}

UrsUser::RoleVector UrsUser::roles_copy_() const {
  KV::Core::MutexLock l(rolesLock_());
  return roles_;
}

bool UrsUser::isAdmin() const {
  KV::Core::MutexLock l(rolesLock_());
  for (auto& r : roles_)
    if (r->isAdmin()) return true;
  return false;
}

int32_t UrsUser::userLevel() const {
  int32_t level = 1;
  KV::Core::MutexLock l(rolesLock_());
  for (auto& r : roles_) level = std::max(level, r->userLevel());
  return level;
}

IUserManagerService::UserRightEnum UrsUser::userRights(uint32_t index) const {
  uint32_t best = 0;
  KV::Core::MutexLock l(rolesLock_());
  for (auto& r : roles_) {
    llvm::ArrayRef<Role::Right> rights = r->userRights();
    if (index < rights.size()) best = std::max<uint32_t>(best, rights[index]);
  }
  return static_cast<IUserManagerService::UserRightEnum>(best);
}

llvm::StringRef UrsUser::role(uint32_t index) const {
  KV::Core::MutexLock l(rolesLock_());
  return index < roles_.size() ? roles_[index]->identifier() : llvm::StringRef();
}

DataPair UrsUser::additionalData(uint32_t index) const {
  if (index >= kAdditionalPairs) return DataPair();
  return DataPair(data_[index].key.str(), data_[index].value.str());
}

void UrsUser::getPasswordKey(llvm::StringRef password, PasswordKey& key) const {
  StdPassword::generateKey(password, identifier_, RemDataMgr::instance().keyRounds(), key);
}

Status UrsUser::trigger_(Internal::AsyncCommand::Operation op, llvm::StringRef text, IAsyncResult* result,
                         IUserFactory::IManagerCallback* callback) {
  // A refusal may end this user (the job held the last count): nothing after this.
  return userPool().trigger(result, [&](Internal::AsyncCommand& c) { c.init(this, op, text, callback); });
}

void UrsUser::checkPassword(llvm::StringRef password, IAsyncResult* result) {
  if (password.size() > ZR_USER_NAME_MAX) {
    failResult(result, Code::ERR_PASSWORD_TOO_LONG);
    return;
  }
  trigger_(&UrsUser::checkPasswordSync_, password, result, nullptr);
}

Status UrsUser::changePassword(llvm::StringRef password) {
  trigger_(&UrsUser::changePasswordSync_, password, nullptr, nullptr);
  return 0;
}

void UrsUser::createAsync(IUserFactory::IManagerCallback* callback, llvm::StringRef password, IAsyncResult* result) {
  callback_ = callback;
  trigger_(&UrsUser::createThisSync_, password, result, callback);
}

void UrsUser::startSaveConfig_() {
  if (removed_.load()) return;
  bool expected = false;
  if (!savePending_.compare_exchange_strong(expected, true)) return;
  LockPointer<UrsUser> self(this);  // a refused job must not end this user before the flag is reset
  if (trigger_(&UrsUser::writeConfigSync_, llvm::StringRef(), nullptr, nullptr) < 0) savePending_.store(false);
}

bool UrsUser::changePreferences(llvm::StringRef text) {
  if (preferences_ == text) return false;
  preferences_ = text;
  startSaveConfig_();
  return true;
}

bool UrsUser::changeName(llvm::StringRef text) {
  if (fullName_ == text) return false;
  fullName_ = text;
  startSaveConfig_();
  return true;
}

bool UrsUser::changeAdditionalData(uint32_t index, const DataPair& pair) {
  if (index >= kAdditionalPairs) return false;
  if (data_[index].key == pair.first && data_[index].value == pair.second) return false;
  data_[index].key = pair.first;
  data_[index].value = pair.second;
  startSaveConfig_();
  return true;
}

bool UrsUser::hasRole(const Role* role) const {
  KV::Core::MutexLock l(rolesLock_());
  for (auto& r : roles_)
    if (r.get() == role) return true;
  return false;
}

void UrsUser::addRole(const LockPointer<Role>& role) {
  {
    KV::Core::MutexLock l(rolesLock_());
    if (!role || hasRole(role.get())) return;
    roles_.push_back(role);
  }
  trigger_(&UrsUser::saveRolesSync_, llvm::StringRef(), nullptr, nullptr);
}

bool UrsUser::removeRole(const LockPointer<Role>& role) {
  {
    KV::Core::MutexLock l(rolesLock_());
    auto it = std::find(roles_.begin(), roles_.end(), role);
    if (!role || it == roles_.end()) return false;
    roles_.erase(it);
  }
  trigger_(&UrsUser::saveRolesSync_, llvm::StringRef(), nullptr, nullptr);
  return true;
}

bool UrsUser::defineRoles(RoleList roles) {
  {
    KV::Core::MutexLock l(rolesLock_());
    if (roles.size() == roles_.size() && std::equal(roles.begin(), roles.end(), roles_.begin())) return false;
    roles_.assign(roles.begin(), roles.end());
  }
  trigger_(&UrsUser::saveRolesSync_, llvm::StringRef(), nullptr, nullptr);
  return true;
}

void UrsUser::deactivate() {
  inactive_.store(true);
  startSaveConfig_();
}

void UrsUser::remove() {
  removed_.store(true);
  trigger_(&UrsUser::deleteThisSync_, llvm::StringRef(), nullptr, nullptr);
}

llvm::StringRef UrsUser::getPreferenceValue(llvm::StringRef preferences, llvm::StringRef key) {
  size_t at = preferences.find(key);
  if (at == llvm::StringRef::npos) return llvm::StringRef();
  llvm::StringRef rest = preferences.substr(at + key.size());
  rest = rest.substr(0, rest.find_first_of(" /"));
  return rest.ltrim(" \t\n\v\f\r");
}

Status UrsUser::readConfig(const IdIndex* index) {
  UserConfigRead read;
  Status st = read.init(DOMAIN_USERS, identifier_.c_str(), index);
  if (st < 0) return st;
  IConfigReader& r = *read.reader();
  llvm::SmallString<40> lang(r.property("lang").getText(""));
  llvm::SmallString<40> unit(r.property("unit").getText(""));
  preferences_ = "/LANG=";
  preferences_ += lang;
  preferences_ += " /UNIT=";
  preferences_ += unit;
  fullName_ = r.property("name").getText("");
  inactive_.store(r.property("inactive").getBool(false));
  Internal::AdditionalDataHelper::readAdditionalDataConfig(r, data_);
  return 0;
}

// ---- background operations ----

Status UrsUser::createThisSync_(llvm::StringRef password) {
  getPasswordKey(password, actKey_);
  Status st = UrsUserFactory::createUrsUser(identifier_);
  if (st < 0) {
    logFailure(Event::USER_STORE_CREATE, st, identifier_.c_str());
    return st;
  }
  Status pw = changePasswordSync_(password);
  addExistingRoles_();
  saveRolesSync_(llvm::StringRef());
  Status cfg = writeConfigSync_(llvm::StringRef());
  Status failed = pw < 0 ? pw : cfg;
  if (failed < 0) {
    deleteThisSync_(llvm::StringRef());
    return failed;
  }
  return 0;
}

Status UrsUser::changePasswordSync_(llvm::StringRef password) {
  Status st = UrsUserFactory::changeUrsUserPassword(identifier_, password);
  if (st < 0) {
    logFailure(Event::USER_STORE_PASSWORD, st, identifier_.c_str());
    return Code::ERR_PASSWORD_STORE;
  }
  return 0;
}

Status UrsUser::checkPasswordSync_(llvm::StringRef password) {
  ZrUserAuthenticatePassword_typ b{};
  if (identifier_.size() > ZR_USER_NAME_MAX) return Code::ERR_USERNAME_TOO_LONG;
  if (password.size() > ZR_USER_NAME_MAX) return Code::ERR_PASSWORD_TOO_LONG;
  std::memcpy(b.userName, identifier_.data(), identifier_.size());
  std::memcpy(b.password, password.data(), password.size());
  b.enable = TRUE;
  ZrUserAuthenticatePassword(&b);
  bool ok = b.authenticated != FALSE;
  secureWipe(b.password, sizeof b.password);
  return ok ? Status(0) : Status(Code::ERR_PASSWORD_WRONG);
}

void UrsUser::addExistingRoles_() {
  if (callback_ == nullptr) return;
  for (UrsIterator it(UrsIterator::USER_ROLES, identifier_.c_str()); it.valid; it.next_()) {
    bool held = false;
    for (auto& r : roles_copy_()) held = held || r->identifier() == it.name.str();
    if (held) continue;
    LockPointer<Role> r = callback_->getRole(it.name);  // not under the roles' lock
    if (!r) continue;
    KV::Core::MutexLock l(rolesLock_());
    roles_.push_back(r);
  }
}

Status UrsUser::updateUrsRoles_() {
  llvm::SmallVector<llvm::SmallString<40>, 8> stored;
  for (UrsIterator it(UrsIterator::USER_ROLES, identifier_.c_str()); it.valid; it.next_()) stored.push_back(it.name);
  const RoleVector held = roles_copy_();
  for (auto& r : held) {
    bool present = false;
    for (auto& s : stored) present = present || s.str() == r->identifier();
    if (present) continue;
    Status st = UrsUserFactory::assignUrsUserRole(identifier_, r->identifier());
    if (st < 0) return st;
  }
  for (auto& s : stored) {
    bool kept = false;
    for (auto& r : held) kept = kept || s.str() == r->identifier();
    if (kept) continue;
    Status st = UrsUserFactory::removeUrsUserRole(identifier_, s);
    if (st < 0) return st;
  }
  return 0;
}

Status UrsUser::saveRolesSync_(llvm::StringRef) {
  Status st = updateUrsRoles_();
  if (st < 0) logFailure(Event::USER_STORE_ROLES, st, identifier_.c_str());
  return 0;
}

Status UrsUser::writeConfigSync_(llvm::StringRef) {
  savePending_.store(false);
  UserConfigAccess access;
  Status st = access.init(DOMAIN_USERS, identifier_.c_str(), false);
  if (st < 0) {
    logFailure(Event::USER_CONFIG_OPEN, st, identifier_.c_str());
    return st;
  }
  access.setText("id", identifier_);
  access.setText("name", fullName_);
  access.setBool("inactive", inactive_.load());
  access.setText("lang", getPreferenceValue(preferences_, "/LANG="));
  access.setText("unit", getPreferenceValue(preferences_, "/UNIT="));
  IConfigAccessor& a = *access.accessor();
  a.createGroup("addData");
  for (uint32_t n = 1; n <= kAdditionalPairs; ++n) {
    std::string group = "[" + std::to_string(n) + "]";
    a.createGroup(group.c_str());
    access.setText("key", data_[n - 1].key);
    access.setText("value", data_[n - 1].value);
    a.leaveGroup();
  }
  a.leaveGroup();
  return 0;
}

Status UrsUser::deleteThisSync_(llvm::StringRef) {
  {
    UserConfigAccess access;
    Status st = access.init(DOMAIN_USERS, identifier_.c_str(), false);
    if (st >= 0) st = access.erase();
    if (st >= 0) st = access.save();
    if (st < 0) logFailure(Event::USER_CONFIG_ERASE, st, identifier_.c_str());
  }
  Status st = UrsUserFactory::deleteUrsUser(identifier_);
  if (st < 0) logFailure(Event::USER_STORE_DELETE, st, identifier_.c_str());
  return st;
}

}  // namespace User
}  // namespace kest
