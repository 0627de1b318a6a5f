// The user manager service "kest.User" (kind 0x300001, number 0xC4B4C562): logins and
// password checks, the administration of users and roles under the administrator rule,
// and the queries of the operator screens. Statuses are the internal user-management
// codes 0xC0926xxx / 0x80926xxx; the blocks show them plus 0x1000.
//
// Slot order after the IService operations: loginUser, tryLoginUser, logoutUser,
// addUser, addUser (with data), removeUser, changePassword, changeUserData,
// changeUserData (with data), lockUser, unlockUser, traverseUsers, getUserInfo, addRole,
// removeRole, changeRoleData, traverseRoles, checkPasswordStrength, checkUserNameOk,
// maxFailedLogins, userUpdateCount, roleUpdateCount, canEditUser, canEditRole.
// Nested read views (after the two destructor slots): IUserInfo: isActive, isAdmin,
// userLevel, identifier, name, preferences, userRights, role, additionalData. IUserData:
// isLocked, loginFails, created, firstLogin, lastLogin, pwdChanged, pwdExpireDate,
// pwdExpired. IRoleInfo: identifier, userLevel, userRights, isAdmin.
#pragma once
#include <cstdint>
#include <utility>
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IService.hpp"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

class IUserManagerService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xC4B4C562u};

  enum UserRightEnum : uint32_t { RIGHT_UNDEFINED = 0, RIGHT_NONE = 1, RIGHT_VIEW = 2, RIGHT_ACTUATE = 3, RIGHT_FULL = 4 };
  static constexpr uint32_t kRightCount = 20;
  static constexpr uint32_t kDataPairs = 10;

  // The first password rule a password misses (0: none).
  enum PasswordCriteriaEnum : uint32_t {
    CRITERIA_NONE = 0, CRITERIA_LENGTH = 1, CRITERIA_ALPHA = 2, CRITERIA_CASE = 3, CRITERIA_SPECIAL = 4
  };

  using DataPair = std::pair<llvm::StringRef, llvm::StringRef>;

  class IUserInfo {
   public:
    virtual ~IUserInfo() {}
    virtual bool isActive() const = 0;
    virtual bool isAdmin() const = 0;
    virtual int32_t userLevel() const = 0;
    virtual llvm::StringRef identifier() const = 0;
    virtual llvm::StringRef name() const = 0;
    virtual llvm::StringRef preferences() const = 0;
    // Right `index` (below kRightCount; the callers check it).
    virtual UserRightEnum userRights(uint32_t index) const = 0;
    // The identifier of the index-th role; empty beyond the roles held.
    virtual llvm::StringRef role(uint32_t index) const = 0;
    // The index-th additional pair; empty beyond index 9.
    virtual DataPair additionalData(uint32_t index) const = 0;
  };

  // The account state of a user (times in seconds of the real-time clock).
  class IUserData {
   public:
    virtual ~IUserData() {}
    virtual bool isLocked() = 0;
    virtual uint32_t loginFails() const = 0;
    virtual uint32_t created() const = 0;
    virtual uint32_t firstLogin() const = 0;  // 0: never
    virtual uint32_t lastLogin() const = 0;
    virtual uint32_t pwdChanged() const = 0;
    virtual uint32_t pwdExpireDate() const = 0;  // 0xFFFFFFFF: never
    virtual bool pwdExpired() const = 0;
  };

  class IRoleInfo {
   public:
    virtual ~IRoleInfo() {}
    virtual llvm::StringRef identifier() const = 0;
    virtual int32_t userLevel() const = 0;
    virtual llvm::ArrayRef<UserRightEnum> userRights() const = 0;
    virtual bool isAdmin() const = 0;
  };

  class IUserQuery {
   public:
    virtual ~IUserQuery() {}
    virtual void onStart() = 0;
    virtual bool onUser(IUserInfo& user, IUserData& data) = 0;  // false stops the walk
    virtual void onEnd() = 0;
  };

  class IRoleQuery {
   public:
    virtual ~IRoleQuery() {}
    virtual void onStart() = 0;
    virtual bool onRole(IRoleInfo& role) = 0;
    virtual void onEnd() = 0;
  };

  using Names = llvm::ArrayRef<llvm::StringRef>;
  using DataPairs = llvm::ArrayRef<DataPair>;  // up to kDataPairs pairs, the rest empty
  using Rights = llvm::ArrayRef<UserRightEnum>;

  virtual void loginUser(llvm::StringRef name, llvm::StringRef password, uint32_t* handle,
                         IAsyncResult* result) = 0;
  virtual void tryLoginUser(llvm::StringRef name, llvm::StringRef password, IAsyncResult* result) = 0;
  virtual int32_t logoutUser(uint32_t handle) = 0;
  virtual void addUser(uint32_t handle, llvm::StringRef name, llvm::StringRef password, llvm::StringRef fullName,
                       llvm::StringRef preferences, Names roles, IAsyncResult* result) = 0;
  virtual void addUser(uint32_t handle, llvm::StringRef name, llvm::StringRef password, llvm::StringRef fullName,
                       llvm::StringRef preferences, Names roles, DataPairs data, IAsyncResult* result) = 0;
  virtual int32_t removeUser(uint32_t handle, llvm::StringRef name) = 0;
  virtual int32_t changePassword(uint32_t handle, llvm::StringRef password) = 0;
  virtual int32_t changeUserData(uint32_t handle, llvm::StringRef name, llvm::StringRef password,
                                 llvm::StringRef fullName, llvm::StringRef preferences, Names roles) = 0;
  virtual int32_t changeUserData(uint32_t handle, llvm::StringRef name, llvm::StringRef password,
                                 llvm::StringRef fullName, llvm::StringRef preferences, Names roles,
                                 DataPairs data) = 0;
  virtual int32_t lockUser(uint32_t handle, llvm::StringRef name) = 0;
  virtual int32_t unlockUser(uint32_t handle, llvm::StringRef name) = 0;
  virtual int32_t traverseUsers(IUserQuery& query) = 0;
  virtual int32_t getUserInfo(llvm::StringRef name, IUserQuery& query) = 0;
  virtual void addRole(uint32_t handle, llvm::StringRef name, int32_t level, bool admin, Rights rights,
                       IAsyncResult* result) = 0;
  virtual int32_t removeRole(uint32_t handle, llvm::StringRef name) = 0;
  virtual int32_t changeRoleData(uint32_t handle, llvm::StringRef name, int32_t level, bool admin,
                                 Rights rights) = 0;
  virtual int32_t traverseRoles(IRoleQuery& query) = 0;
  virtual PasswordCriteriaEnum checkPasswordStrength(llvm::StringRef password) = 0;
  virtual bool checkUserNameOk(llvm::StringRef name) = 0;
  virtual uint32_t maxFailedLogins() = 0;
  virtual uint32_t userUpdateCount() = 0;
  virtual uint32_t roleUpdateCount() = 0;
  virtual bool canEditUser(uint32_t handle, llvm::StringRef name) = 0;
  virtual bool canEditRole(uint32_t handle, llvm::StringRef name) = 0;
};

}  // namespace kest
