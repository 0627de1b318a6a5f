// What the blocks of the communication base library share: the communication service
// as the platform hands it out, typed service and root-registry look-ups through it
// (the framework's look-up, kest/ComLookup.hpp), the library's cached configuration
// service, and the filling of a block's diagnostic record from a status.
#pragma once
#include <cstdint>
#include "KsCom.h"
#include "kest/ComLookup.hpp"
#include "kest/platform/IComService.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/Service.hpp"

namespace kscom {

// The communication service object named by the platform's KsComHandle (null while
// "kest.Com" is absent).
kest::IComService* getCom();

// The service of that dotted name and interface I, found through getCom (kind
// 0x300001); empty when absent or of another interface.
template <class I>
Tavik::Pointer<I> findService(const char* name) {
  return kest::Internal::findComService<I>(getCom(), name);
}

// A root registry by name, found through getCom (kind 0x300002); empty when absent.
inline Tavik::Pointer<kest::IRegistry> findRootRegistry(const char* name) {
  return kest::Internal::findComRegistry(getCom(), name);
}

// "kest.Com.Config", looked up on first need and kept (counted) until the library's
// exit list runs; empty while it cannot be found (looked up again on the next need).
Tavik::Pointer<kest::IConfigService> configService();

// ID the status, Severity bits 30-31, Facility bits 16-27, Code bits 0-15.
inline void fillStatusRecord(KsComStatusIDType& rec, int32_t status) {
  const uint32_t w = static_cast<uint32_t>(status);
  rec.ID = static_cast<KsComErrorEnum>(status);
  rec.Severity = static_cast<KsComSeveritiesEnum>(w >> 30);
  rec.Facility = static_cast<KsComFacilitiesEnum>((w >> 16) & 0x0FFFu);
  rec.Code = static_cast<UINT>(w & 0xFFFFu);
}

}  // namespace kscom
