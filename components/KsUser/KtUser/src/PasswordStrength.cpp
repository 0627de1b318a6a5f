// The password strength test of the user manager's rules.
#include "kest/user/ManagerRules.hpp"

namespace kest {
namespace User {

namespace {
// One code point from `s` at `i`; a byte that starts no complete sequence is taken as
// the code point of its value. Never reads past the end.
uint32_t decode(llvm::StringRef s, size_t& i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
  if (len == 1 || i + len > s.size()) {
    ++i;
    return b;
  }
  uint32_t cp = b & (0x7Fu >> len);
  for (size_t k = 1; k < len; ++k) {
    unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return b;
    }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  // An over-long form, a surrogate or a value past U+10FFFF is no UTF-8 sequence.
  const bool valid = len == 2 || (len == 3 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ||
                     (len == 4 && cp >= 0x10000 && cp <= 0x10FFFF);
  if (!valid) {
    ++i;
    return b;
  }
  i += len;
  return cp;
}
}  // namespace

IUserManagerService::PasswordCriteriaEnum checkPasswordStrength(const ManagerRules& rules, llvm::StringRef password) {
  if (password.size() < rules.passwordLength) return IUserManagerService::CRITERIA_LENGTH;
  if (!rules.passwordAlpha && !rules.passwordCase && !rules.passwordSpecial) return IUserManagerService::CRITERIA_NONE;
  bool lower = false, upper = false, digit = false, special = false;
  for (size_t i = 0; i < password.size();) {
    uint32_t cp = decode(password, i);
    if (cp >= 256) {
      lower = upper = true;
    } else if (cp >= 'a' && cp <= 'z') {
      lower = true;
    } else if (cp >= 'A' && cp <= 'Z') {
      upper = true;
    } else if (cp >= '0' && cp <= '9') {
      digit = true;
    } else {
      special = true;
    }
  }
  if (rules.passwordAlpha && (!digit || !(lower || upper))) return IUserManagerService::CRITERIA_ALPHA;
  if (rules.passwordCase && (!lower || !upper)) return IUserManagerService::CRITERIA_CASE;
  if (rules.passwordSpecial && !special) return IUserManagerService::CRITERIA_SPECIAL;
  return IUserManagerService::CRITERIA_NONE;
}

}  // namespace User
}  // namespace kest
