// The login of one login block, "Login" in the block's registry (kind 0x300001, number
// 0xEB7A8801): at most one logged-in user with the session at the user manager. The
// level and access-right functions, the screens and the recipe audit find it by name
// and read who is logged in; each reader gets one consistent state (name, level,
// rights and handle are never read half-changed).
//
// Slot order after the IService operations: loginUser, changePassword, forceUser,
// logoutUser, actUserLevel, actUserRight, actUser, actPreferences, actUserHandle,
// actAdmin, hasRole.
#pragma once
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

class IUserLoginService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xEB7A8801u};
  // A copy of a name or preference text (names are at most 128 bytes).
  using Text = llvm::SmallString<128>;

  virtual int32_t loginUser(llvm::StringRef name, llvm::StringRef password, IAsyncResult* result) = 0;
  virtual int32_t changePassword(llvm::StringRef password) = 0;
  // Does nothing and answers 0.
  virtual int32_t forceUser(llvm::StringRef name, uint32_t value, int32_t* out) = 0;
  virtual int32_t logoutUser() = 0;
  // -1 while a password change is pending.
  virtual int32_t actUserLevel() = 0;
  // RIGHT_NONE while a password change is pending; RIGHT_UNDEFINED for an index
  // without a right.
  virtual IUserManagerService::UserRightEnum actUserRight(uint32_t index) = 0;
  virtual Text actUser() = 0;  // empty when nobody is logged in
  virtual Text actPreferences() = 0;
  virtual uint32_t actUserHandle() = 0;  // 0: none
  virtual bool actAdmin() = 0;
  virtual bool hasRole(llvm::StringRef role) = 0;
};

}  // namespace kest
