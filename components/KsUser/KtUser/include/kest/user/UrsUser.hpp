// The user object over the controller's user store: name, password and role
// assignments live in the store, full name, inactive flag, preferences ("/LANG=..
// /UNIT=..") and ten additional pairs in the configuration section "Users". Getters
// read memory only; every change is written by a background job (the Sync_
// operations), posted through a pool of four user jobs. A job's copy of a password is
// wiped when the job ends, and the job lets go of its user then.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kest/user/JobPool.hpp"
#include "kest/user/UserConfig.hpp"
#include "kest/user/UserFactory.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "kv/Mutex.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace User {

class UrsUser;

namespace Internal {
// A user job: runs one operation of a user with one text in the background context.
class AsyncCommand : public IFunction {
 public:
  using Operation = Status (UrsUser::*)(llvm::StringRef);
  void init(UrsUser* target, Operation op, llvm::StringRef text, IUserFactory::IManagerCallback* callback);
  int32_t execute() override;
  // Wipes the text, lets go of the target and gives the command back to its pool.
  void dispose_();
  // For tests: the command's text room, as it stands.
  const llvm::SmallString<40>& text() const { return text_; }
  UrsUser* target() const { return target_.get(); }

 private:
  LockPointer<UrsUser> target_;
  IUserFactory::IManagerCallback* callback_ = nullptr;
  Operation op_ = nullptr;
  llvm::SmallString<40> text_;
};
}  // namespace Internal

class UrsUser : public IUser {
 public:
  // A user loaded from the store.
  UrsUser(const Tavik::Pointer<IService>& manager, llvm::StringRef identifier, RoleList roles);
  // A new user; the password only gives the act password key.
  UrsUser(const Tavik::Pointer<IService>& manager, llvm::StringRef identifier, llvm::StringRef fullName,
          RoleList roles, llvm::StringRef preferences, llvm::StringRef password, llvm::ArrayRef<DataPair> data);
  ~UrsUser() override;
  UrsUser(const UrsUser&) = delete;
  UrsUser& operator=(const UrsUser&) = delete;

  // IUserInfo
  bool isActive() const override { return !inactive_.load(); }
  bool isAdmin() const override;
  int32_t userLevel() const override;
  llvm::StringRef identifier() const override { return identifier_; }
  llvm::StringRef name() const override { return fullName_; }
  llvm::StringRef preferences() const override { return preferences_; }
  IUserManagerService::UserRightEnum userRights(uint32_t index) const override;
  llvm::StringRef role(uint32_t index) const override;
  DataPair additionalData(uint32_t index) const override;
  // IUser
  bool isDefault() const override { return false; }
  void checkPassword(llvm::StringRef password, IAsyncResult* result) override;
  Status changePassword(llvm::StringRef password) override;
  void getActPasswordKey(PasswordKey& key) const override { key = actKey_; }
  void getPasswordKey(llvm::StringRef password, PasswordKey& key) const override;
  bool changePreferences(llvm::StringRef text) override;
  bool changeName(llvm::StringRef text) override;
  bool changeAdditionalData(uint32_t index, const DataPair& pair) override;
  bool hasRole(const Role* role) const override;
  void addRole(const LockPointer<Role>& role) override;
  bool removeRole(const LockPointer<Role>& role) override;
  bool defineRoles(RoleList roles) override;
  void deactivate() override;
  void remove() override;
  int32_t acquire() override { return count_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  int32_t release() override {
    zr_race_before(&count_);  // the holders' last accesses, before the last one deletes
    int32_t n = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n <= 0) {
      zr_race_after(&count_);
      delete this;
    }
    return n;
  }

  void createAsync(IUserFactory::IManagerCallback* callback, llvm::StringRef password, IAsyncResult* result);
  // With an index of the section "Users", the entry is found there.
  Status readConfig(const IdIndex* index = nullptr);
  static llvm::StringRef getPreferenceValue(llvm::StringRef preferences, llvm::StringRef key);

  // Background operations.
  Status createThisSync_(llvm::StringRef password);
  Status changePasswordSync_(llvm::StringRef password);
  Status checkPasswordSync_(llvm::StringRef password);
  Status saveRolesSync_(llvm::StringRef unused);
  Status writeConfigSync_(llvm::StringRef unused);
  Status deleteThisSync_(llvm::StringRef unused);

  bool savePending() const { return savePending_.load(); }
  bool removed() const { return removed_.load(); }

  using UserPool = JobPool<Internal::AsyncCommand, 4>;
  static UserPool& userPool();

 private:
  // Posts a job; a refusal fails `result` (when given) and is returned.
  Status trigger_(Internal::AsyncCommand::Operation op, llvm::StringRef text, IAsyncResult* result,
                  IUserFactory::IManagerCallback* callback);
  void startSaveConfig_();
  Status updateUrsRoles_();
  void addExistingRoles_();

  std::atomic<int32_t> count_{0};
  std::atomic<bool> inactive_{false};
  std::atomic<bool> savePending_{false};
  std::atomic<bool> removed_{false};
  using RoleVector = llvm::SmallVector<LockPointer<Role>, 8>;
  // The roles are changed in the caller's context (the cyclic task) while background
  // jobs read them: every access holds the role lists' lock (one for all users, a
  // kernel object per user would cost a start among many users dearly), a job works
  // on a copy.
  RoleVector roles_copy_() const;
  static KV::Core::Mutex& rolesLock_();
  RoleVector roles_;
  llvm::SmallString<40> identifier_;
  llvm::SmallString<40> fullName_;
  llvm::SmallString<40> preferences_;
  PasswordKey actKey_{};
  Tavik::Pointer<IService> manager_;
  IUserFactory::IManagerCallback* callback_ = nullptr;
  AdditionalPair data_[kAdditionalPairs];
};

}  // namespace User
}  // namespace kest
