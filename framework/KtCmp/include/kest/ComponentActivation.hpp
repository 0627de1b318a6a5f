// The activation sequence that attaches a new component to the registry its block's
// link names: instance name, optional child registry (type 2), occupation of the
// registry (types 0 and 2), creation of the component's configuration (type 0),
// activation and faceplate connection, undoing what was done when it fails.
// Runs in the communication service's background context.
#pragma once
#include "kest/Component.hpp"

namespace kest {
namespace Internal {

// Log sources of activation and recycling.
constexpr const char* SOURCE_ACTIVATE = "kest.Component.Activate";
constexpr const char* SOURCE_DISABLE = "kest.Component.Disable";

// `link` may be null (0xC0910002); `argument` is the block instance's address, handed
// to the faceplate service.
Status activateComponent(IActivateComponent* factory, IComponentProxy* proxy, const KsComIdentType* link,
                         void* argument);
Status continueActivation(IActivateComponent* factory, IComponentProxy* proxy, Tavik::Pointer<IRegistry>& registry,
                          void* argument);
// 0xC0910006 when the registry already holds "kest.Component.Service"; otherwise
// registers a new component service for the proxy (0xC0910001 when refused).
Status tryOccupyRegistry(IRegistry* registry, IComponentProxy* proxy, Tavik::Pointer<IComponentService>& service);
// Unregisters the registry from its parent, logging a refusal.
void tryRemoveFromParent(IRegistry* registry);
// The registry of a link that a type-0 component leaves (a clean stop or a failed
// start): the application's, so it stays, emptied of its services (newest first, each
// let go as a removal lets it go) but keeping its child registries.
void vacateRegistry(IRegistry* registry);
// Recycling: disconnects the faceplate of the instance `name`, logging a refusal on
// behalf of the registry.
void disconnectFaceplate(const char* name, IRegistry* registry);

}  // namespace Internal
}  // namespace kest
