// The binding to the controller's user store (zr/user.h): the store wrappers (each
// fills a fresh block, sets the change-hook lock for its call and answers the block's
// status), the list walk UrsIterator, and UrsUserFactory, the one IUserFactory, which
// loads roles and users, creates them at run time, deletes roles, and binds the
// store's change notification so that changes made by other parties reload the users.
//
// Names and passwords longer than 128 bytes are refused before any store call:
// 0xC0926020 (user name), 0xC092601F (role name), 0xC0926021 (password).
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kest/user/JobPool.hpp"
#include "kest/user/UserConfig.hpp"
#include "kest/user/UserFactory.hpp"
#include "llvm/ADT/SmallString.h"
#include "zr/user.h"

namespace kest {
namespace User {

// True for every user but the store's own "__AUDITLISTENER__" (exact case).
bool isValidUser(llvm::StringRef name);

class UrsIterator {
 public:
  // ROLE_PROPERTIES and USER_PROPERTIES: the store property names of the role or user
  // named.
  enum Type : uint8_t { USERS = 1, ROLES = 2, USER_ROLES = 3, ROLE_PROPERTIES = 4, USER_PROPERTIES = 5 };
  UrsIterator(Type type, const char* name);
  ~UrsIterator();
  UrsIterator(const UrsIterator&) = delete;
  UrsIterator& operator=(const UrsIterator&) = delete;
  bool next_();

  UDINT handle[2] = {0, 0};
  bool valid = false;
  llvm::SmallString<40> name;

 private:
  bool read_(bool first);
};

class UrsUserFactory;

namespace Internal {
// A role job: runs one factory operation on a role in the background context.
class AsyncFactoryCommand : public IFunction {
 public:
  using Operation = Status (UrsUserFactory::*)(const LockPointer<Role>&);
  void init(UrsUserFactory* factory, Operation op, const LockPointer<Role>& role,
            IUserFactory::IManagerCallback* callback);
  int32_t execute() override;
  // Releases what the command holds and gives it back to its pool.
  void dispose_();

 private:
  UrsUserFactory* factory_ = nullptr;
  IUserFactory::IManagerCallback* callback_ = nullptr;
  Operation op_ = nullptr;
  LockPointer<Role> role_;
};
}  // namespace Internal

class UrsUserFactory : public IUserFactory {
 public:
  UrsUserFactory();
  ~UrsUserFactory() override;
  UrsUserFactory(const UrsUserFactory&) = delete;
  UrsUserFactory& operator=(const UrsUserFactory&) = delete;

  Status initialize(const Tavik::Pointer<IService>& manager, IManagerCallback* callback) override;
  void createUser(const Tavik::Pointer<IService>& manager, llvm::StringRef name, llvm::StringRef password,
                  llvm::StringRef fullName, llvm::StringRef preferences, RoleList roles,
                  llvm::ArrayRef<DataPair> data, IManagerCallback* callback, IAsyncResult* result) override;
  void createRole(const Tavik::Pointer<IService>& manager, llvm::StringRef name, int32_t level, bool admin,
                  llvm::ArrayRef<Role::Right> rights, IManagerCallback* callback, IAsyncResult* result) override;
  Status removeRole(const LockPointer<Role>& role) override;

  // Store wrappers.
  static Status createUrsUser(llvm::StringRef user);
  static Status deleteUrsUser(llvm::StringRef user);
  static Status createUrsRole(llvm::StringRef role);
  static Status deleteUrsRole(llvm::StringRef role);
  static Status assignUrsUserRole(llvm::StringRef user, llvm::StringRef role);
  static Status removeUrsUserRole(llvm::StringRef user, llvm::StringRef role);
  static Status changeUrsUserPassword(llvm::StringRef user, llvm::StringRef password);
  // A store property of a role (kind 1) or user (kind 2) into `value`; false (and an
  // empty value) when the store cannot give it.
  static bool getUrsProperty(USINT kind, const char* name, const char* property,
                             char (&value)[ZR_USER_PROPERTY_MAX]);

  // The function object the change hook runs (null: none).
  static void setCallback(IFunction* callback) { pCallback.store(callback, std::memory_order_release); }
  static void zrnotCB_(UDINT eventInfo, UDINT userArgument);

  Status createRoleSync_(const LockPointer<Role>& role);
  Status deleteRoleSync_(const LockPointer<Role>& role);

  // Raised while a store call of this library that changes the store runs.
  static std::atomic<int32_t> callbackLock;
  // Raised by a user import for the time of its run.
  static std::atomic<int32_t> externalCallbackLock;
  static std::atomic<IFunction*> pCallback;
  static std::atomic<uint32_t> instanceCount;
  static std::atomic<UDINT> pCallbackHandle;

  using RolePool = JobPool<Internal::AsyncFactoryCommand, 4>;
  static RolePool& rolePool();

 private:
  Status trigger_(Internal::AsyncFactoryCommand::Operation op, const LockPointer<Role>& role,
                  IManagerCallback* callback, IAsyncResult* result);
  void initRoles_(const Tavik::Pointer<IService>& manager, IManagerCallback* callback);
  Status initUsers_(const Tavik::Pointer<IService>& manager, IManagerCallback* callback);
  Status initUser_(const Tavik::Pointer<IService>& manager, IManagerCallback* callback, const char* name,
                   const IdIndex& entries);
};

}  // namespace User
}  // namespace kest
