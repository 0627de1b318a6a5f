// The rules of the user manager (section "Mgr" of the user-management object) and the
// password strength test over them. The strength test decodes untrusted bytes and
// reads nothing outside the text it is given.
#pragma once
#include <cstdint>
#include "kest/platform/IConfig.hpp"
#include "kest/user/UserManagerService.hpp"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace User {

// The rules of the section "Mgr". Construction gives the values a missing key gives, so
// a missing section still locks out after three failures.
struct ManagerRules {
  uint32_t passwordLength = 5;
  uint32_t userNameLength = 1;
  uint32_t passwordHistory = 0;
  bool passwordChangeReq = false;
  int32_t passwordChangeInterval = 0;
  int32_t userExpirationTime = 0;
  int32_t adminUnlockTime = 3600;
  bool passwordAlpha = true;
  bool passwordCase = false;
  bool passwordSpecial = false;
  bool noDelete = true;
  bool editSameLevel = false;
  uint32_t loginAttempts = 3;  // read values above 255 count as 255

  // Reads all thirteen keys (missing ones take the defaults above).
  void read(IConfigReader& reader);
};

// The first rule of `rules` that `password` misses. The text is decoded as UTF-8; a
// code point from 256 counts as both a lower- and an upper-case letter; a byte that
// starts no complete, well-formed sequence (over-long forms, surrogates and values past
// U+10FFFF included) counts as the code point of its value.
IUserManagerService::PasswordCriteriaEnum checkPasswordStrength(const ManagerRules& rules, llvm::StringRef password);

}  // namespace User
}  // namespace kest
