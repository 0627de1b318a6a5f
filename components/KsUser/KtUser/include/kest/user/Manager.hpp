// The user manager "kest.User": users and their accounts, roles, the login sessions
// and the rules of the section "Mgr". Logins and signature checks hand the password to
// the user object, whose job checks it in the background; every outstanding check has
// a completion context of its own (account, caller's result, check time, flags and
// session handle), taken from a pool of eight and allocated beyond it, so an outcome
// confirms or removes exactly its own session. Creations likewise carry their own
// creator. The users lock guards the user map, the session table and the rules; the
// roles lock the role vector; no operation holds both. Callers' results are told after
// the locks are left.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include "kest/Service.hpp"
#include "kest/platform/IConfig.hpp"
#include "kest/user/JobPool.hpp"
#include "kest/user/ManagerRules.hpp"
#include "kest/user/UserAccount.hpp"
#include "kest/user/UserFactory.hpp"
#include "kest/user/UserManagerService.hpp"
#include "kv/Mutex.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace User {

class Manager;

namespace Internal {

// The completion context of one password check.
class LoginCheck : public IAsyncResult {
 public:
  bool started() override { return true; }  // the caller was told at the request
  bool completed() override;
  bool failed(int32_t status) override;
  bool aborted() override;

  Manager* manager = nullptr;
  IAsyncResult* caller = nullptr;
  LockPointer<UserAccount> account;
  uint32_t checkTime = 0;
  uint32_t handle = 0;  // 0: the check opens no session
  bool changeRequired = false;
};

// The completion context of one user or role creation, with its creator.
class CreateCheck : public IAsyncResult, public IUserFactory::IManagerCallback {
 public:
  bool started() override { return true; }
  bool completed() override;
  bool failed(int32_t status) override;
  bool aborted() override;
  LockPointer<Role> getRole(llvm::StringRef name) override;
  LockPointer<IUser> getUser(llvm::StringRef name) override;
  Status onUser(const LockPointer<IUser>& user) override;
  Status onRole(const LockPointer<Role>& role) override;
  bool checkRoleIndex(const LockPointer<Role>& role, uint32_t index) override;

  Manager* manager = nullptr;
  IAsyncResult* caller = nullptr;
  LockPointer<IUser> creator;
};

// The factory's callback of a load: no creator.
class LoadCallback : public IUserFactory::IManagerCallback {
 public:
  explicit LoadCallback(Manager& m) : manager_(m) {}
  LockPointer<Role> getRole(llvm::StringRef name) override;
  LockPointer<IUser> getUser(llvm::StringRef name) override;
  Status onUser(const LockPointer<IUser>& user) override;
  Status onRole(const LockPointer<Role>& role) override;
  bool checkRoleIndex(const LockPointer<Role>& role, uint32_t index) override;

 private:
  Manager& manager_;
};

class MgrConfigCallback : public IConfigCallback {
 public:
  explicit MgrConfigCallback(Manager& m) : manager_(m) {}
  void onData(const char* name, const char* section, IConfigReader& reader) override;

 private:
  Manager& manager_;
};

class UsersConfigCallback : public IConfigCallback {
 public:
  explicit UsersConfigCallback(Manager& m) : manager_(m) {}
  void onData(const char* name, const char* section, IConfigReader& reader) override;

 private:
  Manager& manager_;
};

}  // namespace Internal

class Manager : public ServiceBase<IUserManagerService> {
 public:
  static constexpr uint32_t kMaxSessions = 5;
  static constexpr uint32_t kFirstHandle = 0x1234;

  Manager(IUserFactory& factory, const char* configObject, const char* remanentFile);
  ~Manager() override;

  // IUserManagerService
  void loginUser(llvm::StringRef name, llvm::StringRef password, uint32_t* handle, IAsyncResult* result) override;
  void tryLoginUser(llvm::StringRef name, llvm::StringRef password, IAsyncResult* result) override;
  int32_t logoutUser(uint32_t handle) override;
  void addUser(uint32_t handle, llvm::StringRef name, llvm::StringRef password, llvm::StringRef fullName,
               llvm::StringRef preferences, Names roles, IAsyncResult* result) override;
  void addUser(uint32_t handle, llvm::StringRef name, llvm::StringRef password, llvm::StringRef fullName,
               llvm::StringRef preferences, Names roles, DataPairs data, IAsyncResult* result) override;
  int32_t removeUser(uint32_t handle, llvm::StringRef name) override;
  int32_t changePassword(uint32_t handle, llvm::StringRef password) override;
  int32_t changeUserData(uint32_t handle, llvm::StringRef name, llvm::StringRef password, llvm::StringRef fullName,
                         llvm::StringRef preferences, Names roles) override;
  int32_t changeUserData(uint32_t handle, llvm::StringRef name, llvm::StringRef password, llvm::StringRef fullName,
                         llvm::StringRef preferences, Names roles, DataPairs data) override;
  int32_t lockUser(uint32_t handle, llvm::StringRef name) override;
  int32_t unlockUser(uint32_t handle, llvm::StringRef name) override;
  int32_t traverseUsers(IUserQuery& query) override;
  int32_t getUserInfo(llvm::StringRef name, IUserQuery& query) override;
  void addRole(uint32_t handle, llvm::StringRef name, int32_t level, bool admin, Rights rights,
               IAsyncResult* result) override;
  int32_t removeRole(uint32_t handle, llvm::StringRef name) override;
  int32_t changeRoleData(uint32_t handle, llvm::StringRef name, int32_t level, bool admin, Rights rights) override;
  int32_t traverseRoles(IRoleQuery& query) override;
  PasswordCriteriaEnum checkPasswordStrength(llvm::StringRef password) override;
  bool checkUserNameOk(llvm::StringRef name) override;
  uint32_t maxFailedLogins() override;
  uint32_t userUpdateCount() final { return userCount_.load(std::memory_order_relaxed); }
  uint32_t roleUpdateCount() final { return roleCount_.load(std::memory_order_relaxed); }
  bool canEditUser(uint32_t handle, llvm::StringRef name) override;
  bool canEditRole(uint32_t handle, llvm::StringRef name) override;
  int32_t remove() override;
  // Answered by hasInterface: the service is this class (a holder then reads the
  // update counters inline).
  static constexpr KV::IfIdentifierType ownId_{KV::kServiceKind, 0x4B55A0D2u};
  bool hasInterface(const KV::IfIdentifierType& id) const override {
    return id == ownId_ || ServiceBase<IUserManagerService>::hasInterface(id);
  }
  // The library's own manager behind a service, or null.
  static Manager* own(IUserManagerService* service) {
    return service != nullptr && service->hasInterface(ownId_) ? static_cast<Manager*>(service) : nullptr;
  }

  LockPointer<IUser> getUser(llvm::StringRef name);
  LockPointer<Role> getRole(llvm::StringRef name);
  LockPointer<UserAccount> getAccount(llvm::StringRef name);
  Status initUserRoles(bool clearRemanent);
  // The administrator rule: the session's confirmed account, no password change due,
  // an administrator, and `level` below the administrator's own (or equal with
  // EditSameLevel).
  Status checkAdmin_(uint32_t handle, int32_t level, LockPointer<UserAccount>* admin = nullptr);
  Status readMgrConfig_();
  ManagerRules rules();
  uint32_t sessionCount();
  // Whether the user has a session open (confirmed or not).
  bool hasSession(llvm::StringRef name);
  // For tests and benchmarks: checks taken beyond the pool since construction.
  uint32_t checkHeapCount() const { return checks_.heapCount(); }

 private:
  friend class Internal::LoginCheck;
  friend class Internal::CreateCheck;
  friend class Internal::LoadCallback;
  friend class Internal::MgrConfigCallback;
  friend class Internal::UsersConfigCallback;
  struct Session {
    uint32_t handle;
    bool confirmed;
    llvm::SmallString<40> name;
  };
  using UserMap = std::map<std::string, LockPointer<UserAccount>, std::less<>>;

  // The start of a check: 0 when a context took the outcome over, else the refusal
  // that the caller is to be told (after the lock is left).
  Status checkUserPassword_(const LockPointer<UserAccount>& account, llvm::StringRef password,
                            IAsyncResult* result, uint32_t handle);
  void checkDone_(Internal::LoginCheck* check, int32_t status);
  void checkAborted_(Internal::LoginCheck* check);
  // A creation context for `creator` when the checks passed, else null after the
  // caller's result was failed.
  Internal::CreateCheck* startCreate_(Status checked, IAsyncResult* result, const LockPointer<UserAccount>& creator);
  void createDone_(Internal::CreateCheck* create);
  Status addUserDirect_(const LockPointer<IUser>& user, const IUser* creator);
  Status addRoleDirect_(const LockPointer<Role>& role, const IUser* creator);
  bool checkRoleIndex_(const LockPointer<Role>& role, uint32_t index);
  Status startLogin_(llvm::StringRef name, llvm::StringRef password, uint32_t* handle, IAsyncResult* result,
                     bool opensSession);
  Status checkAdminForUser_(uint32_t handle, llvm::StringRef name, LockPointer<UserAccount>& target,
                            LockPointer<UserAccount>* admin);
  Status setLocked_(uint32_t handle, llvm::StringRef name, bool locked);
  UserAccount* activeAccount_(uint32_t handle);
  void removeSession_(uint32_t handle);
  bool hasSession_(llvm::StringRef name);
  Status lookUpRoles_(Names names, llvm::SmallVectorImpl<LockPointer<Role>>& out, int32_t& level);
  void clear_();

  IUserFactory& factory_;
  Internal::MgrConfigCallback mgrCallback_{*this};
  Internal::UsersConfigCallback usersCallback_{*this};
  Internal::LoadCallback loadCallback_{*this};
  JobPool<Internal::LoginCheck, 8> checks_;
  JobPool<Internal::CreateCheck, 2> creates_;
  llvm::SmallVector<Session, kMaxSessions> sessions_;
  uint32_t handleCounter_ = kFirstHandle;
  llvm::SmallVector<LockPointer<Role>, 8> roles_;
  UserMap users_;
  KV::Core::Mutex usersLock_;
  KV::Core::Mutex rolesLock_;
  ManagerRules rules_;
  std::atomic<uint32_t> userCount_{0};
  std::atomic<uint32_t> roleCount_{0};
};

}  // namespace User
}  // namespace kest
