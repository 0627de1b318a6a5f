// What the sources of the user-management library share: the communication service as
// the platform hands it, typed look-ups through it, the library's user manager and the
// public form of the core's statuses.
#pragma once
#include <cstdint>
#include "kest/ComLookup.hpp"
#include "kest/KsComIdentType.h"
#include "kest/platform/ComEntry.hpp"
#include "kest/Service.hpp"
#include "kest/user/UserLoginService.hpp"
#include "kest/user/UserManagerService.hpp"

namespace kest {
namespace Warden {

// Asked of the platform on every call, as the handle names it.
inline IComService* com() { return serviceCast<IComService>(KsComHandle()).get(); }

template <class I>
Tavik::Pointer<I> findService(const char* name) {
  return Internal::findComService<I>(com(), name);
}

// The public form of a core status: the internal user-management codes (0xC0926xxx,
// 0x80926xxx) shifted by 0x1000; every other status as it is.
int32_t publicStatus(int32_t status);

// The login service of the login block on `link`: empty for a null link, a link that
// names no registry, or a registry without "Login".
Tavik::Pointer<IUserLoginService> loginOfLink(const KsComIdentType* link);

}  // namespace Warden
}  // namespace kest
