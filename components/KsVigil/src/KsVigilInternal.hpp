// What the alarm library's own sources share: the library callbacks that the load and
// unload entries hand to the framework, and the look-up of a service through a link
// that every function-style call makes.
#pragma once
#include <cstdint>
#include "KsVigil.h"
#include "kest/Link.hpp"
#include "kest/Service.hpp"
#include "kest/platform/IComService.hpp"
#include "kest/platform/IRegistry.hpp"

namespace ksvigil {

// Registers the alarm factory and the session factory at the communication service and
// adds the library's configuration rules.
void setupLibrary(kest::IComService* com, kest::ILibraryService* library);
// Unregisters both factories (on the first call of a load) and asks them to go; TRUE
// once neither is still referenced.
bool exitLibrary(kest::IComService* com);

// The registry names that the calls look up.
constexpr const char* kVigilServiceName = "kest.Vigil.Service";
constexpr const char* kReactionServiceName = "kest.Vigil.Reaction";
// The answer of a look-up that finds no service of the name and interface.
constexpr int32_t kServiceMissing = -1;

// The service `name` of interface I in the registry that the link names, counted for
// the caller in `out`: 0, or the link's status, or kServiceMissing. Only a word that
// the platform knows as a live registry is used as one; the zero word, the pseudo-links
// and a word that names no registry (any more) give ksVIGIL_ERR_KSLINK_INVALID.
// Nothing is kept between calls.
template <class I>
int32_t lookUpLinked(const KsComIdentType* link, const char* name, Tavik::Pointer<I>& out) {
  if (link == nullptr) return ksVIGIL_ERR_KSLINK_NULL;
  const uint32_t word = link->Internal[0];
  if (link->Internal[1] != (word ^ kest::kLinkIntegrityConstant)) return ksVIGIL_ERR_KSLINK_CORRUPT;
  if (word == 0 || word == kest::kPseudoLinkMain || word == kest::kPseudoLinkDefault) return ksVIGIL_ERR_KSLINK_INVALID;
  Tavik::Pointer<kest::IRegistry> registry = kest::serviceCast<kest::IRegistry>(word);
  if (!registry) return ksVIGIL_ERR_KSLINK_INVALID;
  Tavik::Pointer<KV::IAbstractService> found;
  registry->find(found, name, 1);
  out = kest::serviceCast<I>(found);
  return out ? 0 : kServiceMissing;
}

}  // namespace ksvigil
