// The library's IEC functions: the level, an access right and a role of the user
// logged in at a link's login block, and one item of a user's data.
#include "KsWarden.h"
#include "KsWardenInternal.hpp"
#include "WideText.hpp"
#include "kest/Link.hpp"
#include "kest/user/UrsUser.hpp"
#include "kest/user/UserLog.hpp"
#include "llvm/ADT/SmallString.h"

namespace kest {
namespace Warden {

// Answers the IEC calls by two routes. The level, access right and role calls resolve their link
// to a login service through loginOfLink on every call and give a fixed answer when there is none.
// KsWardenGetData instead asks the registered user manager, passing it a UserDataQuery that picks
// out one item, and writes the found text as UTF-16. No state is kept between calls. publicStatus
// turns the manager's failures into the codes the caller sees.
int32_t publicStatus(int32_t status) {
  const uint32_t u = static_cast<uint32_t>(status);
  // Both ends of each range count: with the offset of 0x1000, 0xC0926032 becomes 0xC0927032, while
  // 0x80926011 lies just below the second range and stays as it is.
  if ((u >= 0xC0926000u && u <= 0xC0926032u) || (u >= 0x80926012u && u <= 0x80926044u))
    return static_cast<int32_t>(u + User::UserLog::OFFSET_PUBLIC);
  return status;
}

Tavik::Pointer<IUserLoginService> loginOfLink(const KsComIdentType* link) {
  if (link == nullptr) return {};
  Tavik::Pointer<IRegistry> registry = ksLinkCast(*link);
  if (!registry) return {};
  Tavik::Pointer<KV::IAbstractService> found;
  registry->find(found, IUserLoginService::SERVICE_NAME, 0);
  return serviceCast<IUserLoginService>(found);
}

namespace {

// One item of a user's data: "Language" and "DisplayUnit" from the preference text,
// any other key from the additional data (same length and bytes).
class UserDataQuery final : public IUserManagerService::IUserQuery {
 public:
  // Keeps only a reference to the key's characters, so the key text must outlive the query.
  explicit UserDataQuery(llvm::StringRef key) : key_(key) {}
  void onStart() override {}
  void onEnd() override {}
  bool onUser(IUserManagerService::IUserInfo& user, IUserManagerService::IUserData&) override {
    if (key_ == "Language") {
      value_ = User::UrsUser::getPreferenceValue(user.preferences(), "/LANG=");
    } else if (key_ == "DisplayUnit") {
      value_ = User::UrsUser::getPreferenceValue(user.preferences(), "/UNIT=");
    } else {
      // The first matching pair wins; without a match value_ stays empty, and KsWardenGetData then
      // returns 0 with an empty text.
      for (uint32_t i = 0; i < IUserManagerService::kDataPairs; ++i) {
        const IUserManagerService::DataPair d = user.additionalData(i);
        if (d.first == key_) {
          value_ = d.second;
          break;
        }
      }
    }
    return true;
  }
  llvm::StringRef value() const { return value_; }

 private:
  llvm::StringRef key_;
  llvm::SmallString<255> value_;
};

}  // namespace
}  // namespace Warden
}  // namespace kest

using namespace kest;
using namespace kest::Warden;

extern "C" {

DINT KsWardenLevel(KsComIdentType* link) {
  Tavik::Pointer<IUserLoginService> login = loginOfLink(link);
  return login ? login->actUserLevel() : -1;
}

KsWardenAccessRightEnum KsWardenAccessRight(KsComIdentType* link, UINT index) {
  Tavik::Pointer<IUserLoginService> login = loginOfLink(link);
  if (!login) return ksWARDEN_ACCESS_UNDEFINED;
  const uint32_t right = login->actUserRight(index);
  switch (right) {
    case ksWARDEN_ACCESS_UNDEFINED:
    case ksWARDEN_ACCESS_VIEW:
    case ksWARDEN_ACCESS_ACTUATE:
    case ksWARDEN_ACCESS_FULL: return static_cast<KsWardenAccessRightEnum>(right);
    // A value outside the four known ones is reported as no access.
    default: return ksWARDEN_ACCESS_NONE;
  }
}

BOOL KsWardenHasRole(KsComIdentType* link, WCHAR_T* role) {
  Tavik::Pointer<IUserLoginService> login = loginOfLink(link);
  if (!login) return 0;
  InputText name(role);
  return login->hasRole(name.c_str()) ? 1 : 0;
}

DINT KsWardenGetData(WCHAR_T* user, WCHAR_T* key, WCHAR_T* value, UDINT size) {
  if (user == nullptr) return ksWARDEN_ERR_NO_USERNAME;
  if (key == nullptr || value == nullptr) return ksWARDEN_ERR_PAR_NULL;
  InputText keyText(key);
  // Refused before the look-up, since an empty key would match a data pair whose own key is empty.
  if (keyText.str().empty()) return ksWARDEN_GETDATA_NO_KEY;
  Tavik::Pointer<IUserManagerService> manager = findService<IUserManagerService>("kest.User");
  if (!manager) return ksWARDEN_ERR_ACTIVATION;  // the library's manager is not registered
  UserDataQuery query(keyText.str());
  InputText name(user);
  const int32_t st = manager->getUserInfo(name.str(), query);
  if (st < 0) return publicStatus(st);
  // UTF-8 text never has fewer bytes than the UTF-16 units it turns into (a four-byte character
  // gives two), so a value that passes is written whole.
  if (query.value().size() > size) return ksWARDEN_GETDATA_TOO_LONG;
  // The extra unit is for the closing zero: with size 10 the caller's buffer needs room for 11
  // units.
  writeWide(query.value(), value, static_cast<size_t>(size) + 1);
  return 0;
}

}  // extern "C"
