// The store wrappers, the list walk, the role jobs and the change hook of the user
// store binding.
#include "kest/user/UrsStore.hpp"
#include <cstring>
#include "kest/Service.hpp"
#include "kest/user/LibraryEvents.hpp"
#include "kest/user/UrsUser.hpp"
#include "kest/user/UserLog.hpp"
#include "kest/user/Wipe.hpp"
#include "zr/symbols.h"

namespace kest {
namespace User {

std::atomic<int32_t> UrsUserFactory::callbackLock{0};
std::atomic<int32_t> UrsUserFactory::externalCallbackLock{0};
std::atomic<IFunction*> UrsUserFactory::pCallback{nullptr};
std::atomic<uint32_t> UrsUserFactory::instanceCount{0};
std::atomic<UDINT> UrsUserFactory::pCallbackHandle{0};

bool isValidUser(llvm::StringRef name) { return name != "__AUDITLISTENER__"; }

namespace {

// Copies a text into a block's text field; false when it does not fit (nothing is cut).
bool fill(ZrUserText& field, llvm::StringRef text) {
  if (text.size() > ZR_USER_NAME_MAX) return false;
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
  return true;
}

// One call of a block that changes the store, with the change hook's lock held.
template <class Block>
Status call(void (*fn)(Block*), Block& b) {
  b.enable = TRUE;
  UrsUserFactory::callbackLock.fetch_add(1, std::memory_order_acq_rel);
  fn(&b);
  UrsUserFactory::callbackLock.fetch_sub(1, std::memory_order_acq_rel);
  return b.status;
}

template <class Block>
Status userBlock(void (*fn)(Block*), llvm::StringRef user) {
  Block b{};
  if (!fill(b.userName, user)) return Code::ERR_USERNAME_TOO_LONG;
  return call(fn, b);
}
template <class Block>
Status roleBlock(void (*fn)(Block*), llvm::StringRef role) {
  Block b{};
  if (!fill(b.roleName, role)) return Code::ERR_ROLENAME_TOO_LONG;
  return call(fn, b);
}
template <class Block>
Status assignBlock(void (*fn)(Block*), llvm::StringRef user, llvm::StringRef role) {
  Block b{};
  if (!fill(b.userName, user)) return Code::ERR_USERNAME_TOO_LONG;
  if (!fill(b.roleName, role)) return Code::ERR_ROLENAME_TOO_LONG;
  return call(fn, b);
}

}  // namespace

Status UrsUserFactory::createUrsUser(llvm::StringRef user) { return userBlock(&ZrUserCreate, user); }
Status UrsUserFactory::deleteUrsUser(llvm::StringRef user) { return userBlock(&ZrUserDelete, user); }
Status UrsUserFactory::createUrsRole(llvm::StringRef role) { return roleBlock(&ZrUserCreateRole, role); }
Status UrsUserFactory::deleteUrsRole(llvm::StringRef role) { return roleBlock(&ZrUserDeleteRole, role); }
Status UrsUserFactory::assignUrsUserRole(llvm::StringRef user, llvm::StringRef role) {
  return assignBlock(&ZrUserAssignRole, user, role);
}
Status UrsUserFactory::removeUrsUserRole(llvm::StringRef user, llvm::StringRef role) {
  return assignBlock(&ZrUserReleaseRole, user, role);
}
Status UrsUserFactory::changeUrsUserPassword(llvm::StringRef user, llvm::StringRef password) {
  ZrUserSetPassword_typ b{};
  if (!fill(b.userName, user)) return Code::ERR_USERNAME_TOO_LONG;
  if (!fill(b.password, password)) return Code::ERR_PASSWORD_TOO_LONG;
  Status st = call(&ZrUserSetPassword, b);
  secureWipe(b.password, sizeof b.password);
  return st;
}

bool UrsUserFactory::getUrsProperty(USINT kind, const char* name, const char* property,
                                    char (&value)[ZR_USER_PROPERTY_MAX]) {
  bool ok = rbacGetProperty(kind, name, property, value, sizeof value) != FALSE;
  if (!ok) value[0] = '\0';
  value[sizeof value - 1] = '\0';
  return ok;
}

// ---- list walk ----

UrsIterator::UrsIterator(Type type, const char* n) {
  ZrUserInitList_typ b{};
  b.enable = TRUE;
  b.kind = static_cast<USINT>(type);
  if (n != nullptr && std::strlen(n) <= ZR_USER_NAME_MAX) std::strcpy(b.name, n);
  ZrUserInitList(&b);
  handle[0] = b.handle[0];
  handle[1] = b.handle[1];
  read_(true);
}

UrsIterator::~UrsIterator() {
  ZrUserDestroyList_typ b{};
  b.enable = TRUE;
  b.pHandle = static_cast<UDINT>(reinterpret_cast<uintptr_t>(handle));
  ZrUserDestroyList(&b);
}

bool UrsIterator::read_(bool first) {
  ZrUserGetFirst_typ b{};
  b.handle[0] = handle[0];
  b.handle[1] = handle[1];
  b.enable = TRUE;
  if (first) ZrUserGetFirst(&b);
  else ZrUserGetNext(&b);
  valid = !b.busy && b.status == 0;
  if (valid) name = b.name;
  else name.clear();
  return valid;
}

bool UrsIterator::next_() { return valid ? read_(false) : false; }

// ---- role jobs ----

// Made on first use and destroyed by the library's exit list (as the user jobs' pool).
UrsUserFactory::RolePool& UrsUserFactory::rolePool() { return LibraryStatic<RolePool>::get(); }

namespace Internal {

void AsyncFactoryCommand::init(UrsUserFactory* factory, Operation op, const LockPointer<Role>& role,
                               IUserFactory::IManagerCallback* callback) {
  factory_ = factory;
  op_ = op;
  role_ = role;
  callback_ = callback;
}

void AsyncFactoryCommand::dispose_() {
  role_.reset();
  callback_ = nullptr;
  UrsUserFactory::rolePool().give(this);
}

int32_t AsyncFactoryCommand::execute() {
  Status st = (factory_->*op_)(role_);
  if (st >= 0 && callback_ != nullptr) callback_->onRole(role_);
  dispose_();
  return st;
}

}  // namespace Internal

Status UrsUserFactory::trigger_(Internal::AsyncFactoryCommand::Operation op, const LockPointer<Role>& role,
                                IManagerCallback* callback, IAsyncResult* result) {
  return rolePool().trigger(result, [&](Internal::AsyncFactoryCommand& c) { c.init(this, op, role, callback); });
}

Status UrsUserFactory::createRoleSync_(const LockPointer<Role>& role) {
  Status st = createUrsRole(role->identifier());
  if (st < 0) return st;
  role->saveConfig();
  return 0;
}

Status UrsUserFactory::deleteRoleSync_(const LockPointer<Role>& role) {
  Status st = deleteUrsRole(role->identifier());
  if (st < 0) logFailure(Event::ROLE_STORE_DELETE, st, role->identifier().str().c_str());
  role->remove();
  return 0;
}

// ---- factory ----

UrsUserFactory::UrsUserFactory() {
  if (instanceCount.fetch_add(1) + 1 != 1) return;
  UDINT address = 0, info = 0;
  UDINT handle = 0;
  if (SystemGotSearch("zrnotHookAdd", &address, &info, 0) == 0 && address != 0) {
    auto add = reinterpret_cast<zrnotHookAdd_fn>(static_cast<uintptr_t>(address));
    handle = add(ZR_USER_HOOK_EVENT, &UrsUserFactory::zrnotCB_, static_cast<UDINT>(reinterpret_cast<uintptr_t>(this)));
  }
  pCallbackHandle.store(handle);
}

UrsUserFactory::~UrsUserFactory() {
  if (instanceCount.fetch_sub(1) - 1 != 0) return;
  UDINT address = 0, info = 0;
  if (SystemGotSearch("zrnotHookRemove", &address, &info, 0) == 0 && address != 0) {
    auto remove = reinterpret_cast<zrnotHookRemove_fn>(static_cast<uintptr_t>(address));
    remove(pCallbackHandle.load());
  }
  pCallbackHandle.store(0);
}

void UrsUserFactory::zrnotCB_(UDINT, UDINT) {
  if (callbackLock.load(std::memory_order_acquire) > 0) return;
  if (externalCallbackLock.load(std::memory_order_acquire) >= 1) return;
  IFunction* f = pCallback.load(std::memory_order_acquire);
  if (f != nullptr) f->execute();
}

void UrsUserFactory::initRoles_(const Tavik::Pointer<IService>& manager, IManagerCallback* callback) {
  IdIndex entries;  // the section read once for all roles
  entries.build(DOMAIN_GROUPS);
  for (UrsIterator it(UrsIterator::ROLES, nullptr); it.valid; it.next_()) {
    LockPointer<Role> role(new Role(manager, it.name, IUserManagerService::kRightCount));
    role->readConfig(&entries);
    if (callback != nullptr) callback->onRole(role);
  }
}

Status UrsUserFactory::initUser_(const Tavik::Pointer<IService>& manager, IManagerCallback* callback,
                                 const char* name, const IdIndex& entries) {
  llvm::SmallVector<LockPointer<Role>, 8> roles;
  for (UrsIterator it(UrsIterator::USER_ROLES, name); it.valid; it.next_()) {
    LockPointer<Role> r = callback != nullptr ? callback->getRole(it.name) : LockPointer<Role>();
    if (r) roles.push_back(r);
  }
  LockPointer<UrsUser> user(new UrsUser(manager, name, roles));
  user->readConfig(&entries);
  return callback != nullptr ? callback->onUser(LockPointer<IUser>(user.get())) : Status(0);
}

Status UrsUserFactory::initUsers_(const Tavik::Pointer<IService>& manager, IManagerCallback* callback) {
  IdIndex entries;  // the section read once for all users
  entries.build(DOMAIN_USERS);
  for (UrsIterator it(UrsIterator::USERS, nullptr); it.valid; it.next_()) {
    if (!isValidUser(it.name)) continue;
    Status st = initUser_(manager, callback, it.name.c_str(), entries);
    if (st < 0) return st;
  }
  return 0;
}

Status UrsUserFactory::initialize(const Tavik::Pointer<IService>& manager, IManagerCallback* callback) {
  initRoles_(manager, callback);
  return initUsers_(manager, callback);
}

void UrsUserFactory::createUser(const Tavik::Pointer<IService>& manager, llvm::StringRef name,
                                llvm::StringRef password, llvm::StringRef fullName, llvm::StringRef preferences,
                                RoleList roles, llvm::ArrayRef<DataPair> data, IManagerCallback* callback,
                                IAsyncResult* result) {
  Status refusal = 0;
  if (name.empty()) refusal = Code::ERR_NO_USERNAME;
  else if (password.empty()) refusal = Code::ERR_NO_PASSWORD;
  else if (name.size() > ZR_USER_NAME_MAX) refusal = Code::ERR_USERNAME_TOO_LONG;
  else if (password.size() > ZR_USER_NAME_MAX) refusal = Code::ERR_PASSWORD_TOO_LONG;
  if (refusal < 0) {
    failResult(result, refusal);
    return;
  }
  LockPointer<UrsUser> user(new UrsUser(manager, name, fullName, roles, preferences, password, data));
  user->createAsync(callback, password, result);
}

void UrsUserFactory::createRole(const Tavik::Pointer<IService>& manager, llvm::StringRef name, int32_t level,
                                bool admin, llvm::ArrayRef<Role::Right> rights, IManagerCallback* callback,
                                IAsyncResult* result) {
  Status refusal = 0;
  if (name.empty()) refusal = Code::ERR_NO_ROLENAME;
  else if (name.size() > ZR_USER_NAME_MAX) refusal = Code::ERR_ROLENAME_TOO_LONG;
  if (refusal < 0) {
    failResult(result, refusal);
    return;
  }
  LockPointer<Role> role(new Role(manager, name, level, admin, rights));
  trigger_(&UrsUserFactory::createRoleSync_, role, callback, result);
}

Status UrsUserFactory::removeRole(const LockPointer<Role>& role) {
  if (!role) return kest::Code::NULL_ARGUMENT;
  return trigger_(&UrsUserFactory::deleteRoleSync_, role, nullptr, nullptr);
}

}  // namespace User
}  // namespace kest
