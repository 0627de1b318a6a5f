// The user store as the user manager sees it: the user object (IUser, the read view
// IUserInfo plus the changes, each written to the store or the configuration by a
// background job), the factory that loads and creates users and roles (IUserFactory)
// and the manager's callback through which the factory hands them over.
//
// Slot orders after the two destructor slots:
// IUser: the nine IUserInfo operations, isDefault, checkPassword, changePassword,
//   getActPasswordKey, getPasswordKey, changePreferences, changeName,
//   changeAdditionalData, hasRole, addRole, removeRole, defineRoles, deactivate,
//   remove, acquire, release.
// IUserFactory: initialize, createUser, createRole, removeRole.
// IManagerCallback: getRole, getUser, onUser, onRole, checkRoleIndex.
#pragma once
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IService.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/Status.hpp"
#include "kest/user/JobPool.hpp"
#include "kest/user/LockPointer.hpp"
#include "kest/user/PasswordKey.hpp"
#include "kest/user/Role.hpp"
#include "kest/user/UserManagerService.hpp"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace User {

using DataPair = IUserManagerService::DataPair;
using RoleList = llvm::ArrayRef<LockPointer<Role>>;

class IUser : public IUserManagerService::IUserInfo {
 public:
  virtual bool isDefault() const = 0;
  // The outcome reaches `result` only: completed, or failed with 0xC0926000 (wrong
  // password), 0xC0926021 (longer than 128 bytes) or the refusal of the job.
  virtual void checkPassword(llvm::StringRef password, IAsyncResult* result) = 0;
  virtual Status changePassword(llvm::StringRef password) = 0;
  virtual void getActPasswordKey(PasswordKey& key) const = 0;
  virtual void getPasswordKey(llvm::StringRef password, PasswordKey& key) const = 0;
  virtual bool changePreferences(llvm::StringRef text) = 0;
  virtual bool changeName(llvm::StringRef text) = 0;
  virtual bool changeAdditionalData(uint32_t index, const DataPair& pair) = 0;
  virtual bool hasRole(const Role* role) const = 0;
  virtual void addRole(const LockPointer<Role>& role) = 0;
  virtual bool removeRole(const LockPointer<Role>& role) = 0;
  virtual bool defineRoles(RoleList roles) = 0;
  virtual void deactivate() = 0;
  virtual void remove() = 0;
  virtual int32_t acquire() = 0;
  virtual int32_t release() = 0;
};

class IUserFactory {
 public:
  class IManagerCallback {
   public:
    virtual ~IManagerCallback() {}
    virtual LockPointer<Role> getRole(llvm::StringRef name) = 0;
    virtual LockPointer<IUser> getUser(llvm::StringRef name) = 0;
    virtual Status onUser(const LockPointer<IUser>& user) = 0;
    virtual Status onRole(const LockPointer<Role>& role) = 0;
    virtual bool checkRoleIndex(const LockPointer<Role>& role, uint32_t index) = 0;
  };

  virtual ~IUserFactory() {}
  // Loads all roles, then all users; the status of the user walk.
  virtual Status initialize(const Tavik::Pointer<IService>& manager, IManagerCallback* callback) = 0;
  virtual void createUser(const Tavik::Pointer<IService>& manager, llvm::StringRef name, llvm::StringRef password,
                          llvm::StringRef fullName, llvm::StringRef preferences, RoleList roles,
                          llvm::ArrayRef<DataPair> data, IManagerCallback* callback, IAsyncResult* result) = 0;
  virtual void createRole(const Tavik::Pointer<IService>& manager, llvm::StringRef name, int32_t level, bool admin,
                          llvm::ArrayRef<Role::Right> rights, IManagerCallback* callback, IAsyncResult* result) = 0;
  virtual Status removeRole(const LockPointer<Role>& role) = 0;
};

}  // namespace User
}  // namespace kest
