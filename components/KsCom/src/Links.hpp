// The link functions of the communication base library, shared by its blocks: the
// failure outputs of KsComGetLink, the check of a link that stores the registry it
// names, the parent registry of a block's link, and KsComLink's work.
#pragma once
#include "KsComInternal.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/Status.hpp"

namespace kscom {

void setGetLinkError(KsComGetLink_typ* inst);
// ksCOM_ERR_KSLINK_NULL without a link; the empty-link notice for word 0 = 0; the link check; the
// registry the word names (ksCOM_ERR_ACTIVATION after logging ksCOM_ERR_KSLINK_CORRUPT when none).
kest::Status ensureKsLinkIsValid(const KsComIdentType* link, Tavik::Pointer<kest::IRegistry>& registry);
// The registry of a valid link, else the main registry "kest.Com.Main" (empty if none).
Tavik::Pointer<kest::IRegistry> getParentRegistry(const KsComIdentType* link);
// KsComLink: the component's registry below the parent's; 0 or a status.
int32_t link(KsComIdentType* parentLink, KsComIdentType* ksLink);

}  // namespace kscom
