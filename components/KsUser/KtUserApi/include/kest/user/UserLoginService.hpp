// The login of one login block, "Login" in the block's registry (kind 0x300001, number
// 0xEB7A8801): at most one logged-in user with the session at the user manager. The
// level and access-right functions, the screens and the recipe cores (which take the
// logged-in user's name as the operator of their audit events) find it by name.
// Readers in other contexts get one consistent state: the texts are copies taken under
// the service's lock into room of the calling thread, valid until that thread's next
// call of the same operation; name, level, rights and handle are never half-changed.
//
// Slot order after the IService operations: loginUser, changePassword, forceUser,
// logoutUser, actUserLevel, actUserRight, actUser, actPreferences, actUserHandle,
// actAdmin, hasRole.
#pragma once
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IService.hpp"

namespace kest {

class IUserLoginService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xEB7A8801u};
  static constexpr const char* SERVICE_NAME = "Login";

  virtual int32_t loginUser(const char* name, const char* password, IAsyncResult* result) = 0;
  virtual int32_t changePassword(const char* newPassword) = 0;
  // Does nothing and answers 0.
  virtual int32_t forceUser(const char* name, uint32_t value, int32_t* out) = 0;
  virtual int32_t logoutUser() = 0;
  virtual int32_t actUserLevel() = 0;               // -1 while a password change is pending
  // The access-right value at that index (IUserManagerService::UserRightEnum): 1 (none)
  // while a password change is pending, 0 for an index without a right.
  virtual uint32_t actUserRight(uint32_t index) = 0;
  virtual const char* actUser() = 0;                // "" when nobody is logged in
  virtual const char* actPreferences() = 0;
  virtual uint32_t actUserHandle() = 0;             // 0: none
  virtual bool actAdmin() = 0;
  virtual bool hasRole(const char* role) = 0;
};

}  // namespace kest
