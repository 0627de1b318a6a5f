// The login service "Login" of one login block (interface 0x300001/0xEB7A8801), as the
// other libraries see it: the screens and functions of the user management, and the
// recipe cores, which take the logged-in user's name as the operator of their audit
// events. Slot order after the IService operations: loginUser, changePassword,
// forceUser, logoutUser, actUserLevel, actUserRight, actUser, actPreferences,
// actUserHandle, actAdmin, hasRole.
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
  virtual int32_t forceUser(const char* name, uint32_t value, int32_t* out) = 0;
  virtual int32_t logoutUser() = 0;
  virtual int32_t actUserLevel() = 0;               // -1 while a password change is pending
  virtual uint32_t actUserRight(uint32_t index) = 0;  // the access-right value at that index
  virtual const char* actUser() = 0;                // "" when nobody is logged in
  virtual const char* actPreferences() = 0;
  virtual uint32_t actUserHandle() = 0;
  virtual bool actAdmin() = 0;
  virtual bool hasRole(const char* role) = 0;
};

}  // namespace kest
