// The link blocks: KsComGetLink looks a component registry up by name and hands out
// its link, KsComLink re-parents the registry of a component's link below the registry
// of a parent's link (filling an empty link first), KsComLinkToParent is that call as a
// block. Everything runs within the call; links hold no count on their registry.
#include "Links.hpp"
#include "kest/EventArgs.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/Link.hpp"
#include "kest/Log.hpp"

namespace kscom {

constexpr int32_t kErrNoParentLink = static_cast<int32_t>(0xC09005E0u);

void setGetLinkError(KsComGetLink_typ* inst) {
  inst->Error = 1;
  inst->Active = 1;
  inst->KsLink.Internal[0] = 0;
  inst->KsLink.Internal[1] = 0;
}

kest::Status ensureKsLinkIsValid(const KsComIdentType* link, Tavik::Pointer<kest::IRegistry>& registry) {
  return kest::Internal::ensureKsLinkIsValid(link, registry);
}

Tavik::Pointer<kest::IRegistry> getParentRegistry(const KsComIdentType* link) {
  Tavik::Pointer<kest::IRegistry> registry;
  if (ensureKsLinkIsValid(link, registry).word() == 0 && registry) return registry;
  return findRootRegistry("kest.Com.Main");
}

namespace {

// Logs a refused move: ksCOM_ERR_LINK_NOT_POSSIBLE with the failure as origin, on behalf of the
// communication service, with the component's and the new parent's names.
void logLinkRefused(int32_t failure, kest::IRegistry& component, kest::IRegistry& parent) {
  kest::IComService* com = getCom();
  kest::Internal::sendWith(kest::Log::event(failure, ksCOM_ERR_LINK_NOT_POSSIBLE,
                                            com != nullptr ? com->getInstanceName() : "kest.Com"),
                           kest::Internal::nameOf(&component), kest::Internal::nameOf(&parent));
}

}  // namespace

int32_t link(KsComIdentType* parentLink, KsComIdentType* ksLink) {
  if (parentLink == nullptr || parentLink->Internal[0] == 0) return kErrNoParentLink;

  Tavik::Pointer<kest::IRegistry> parent;
  const uint32_t word = parentLink->Internal[0];
  if (word == kest::kPseudoLinkMain || word == kest::kPseudoLinkDefault) {
    parent = findRootRegistry(word == kest::kPseudoLinkMain ? "kest.Com.Main" : "kest.Com.Default");
    if (!parent) return kest::Code::ERR_ACTIVATION;
  } else {
    kest::Status st = kest::isLinkValid(parentLink);
    if (st.failed()) return st;
    parent = kest::serviceCast<kest::IRegistry>(word);
    if (!parent) return kest::Code::ERR_ACTIVATION;
  }

  if (ksLink != nullptr && ksLink->Internal[0] == 0) {
    Tavik::Pointer<kest::IRegistryFactory> factory = findService<kest::IRegistryFactory>("kest.Com.Factory");
    if (!factory) return kest::Code::ERR_ACTIVATION;
    int32_t st = factory->fillLink(ksLink->Internal, parent);
    if (st < 0) return st;
  }

  kest::Status st = kest::isLinkValid(ksLink);
  if (st.failed()) return st;
  Tavik::Pointer<kest::IRegistry> component = kest::serviceCast<kest::IRegistry>(ksLink->Internal[0]);
  if (!component) return kest::Code::ERR_ACTIVATION;

  Tavik::Pointer<kest::IRegistry> oldParent;
  component->parent(oldParent);
  if (oldParent == parent) return 0;

  kest::IComService* com = getCom();
  const Tavik::Pointer<kest::IService> item(component.get());
  if (oldParent) {
    int32_t r = oldParent->unregisterService(item);
    if (r < 0) {
      logLinkRefused(r, *component, *parent);
      return ksCOM_ERR_LINK_NOT_POSSIBLE;
    }
  }
  int32_t r = parent->registerService(item, com);
  if (r < 0) {
    logLinkRefused(r, *component, *parent);
    // Back below the old parent, so that a refused move leaves the tree as it was.
    if (oldParent) oldParent->registerService(item, com);
    return ksCOM_ERR_LINK_NOT_POSSIBLE;
  }
  return 0;
}

}  // namespace kscom

extern "C" {

__attribute__((visibility("default"))) void KsComGetLink(KsComGetLink_typ* inst) {
  if (inst == nullptr) return;
  if (!inst->Enable) {
    if (!inst->LookupMade) return;
    inst->LookupMade = 0;
    inst->Error = 0;
    inst->Active = 0;
    inst->StatusID = 0;
    inst->KsLink.Internal[0] = 0;
    inst->KsLink.Internal[1] = 0;
    return;
  }
  if (inst->LookupMade) return;
  inst->LookupMade = 1;
  Tavik::Pointer<kest::IRegistryFactory> factory =
      kscom::findService<kest::IRegistryFactory>("kest.Com.Factory");
  if (!factory) {
    inst->StatusID = kest::Code::ERR_ACTIVATION;
    kscom::setGetLinkError(inst);
    return;
  }
  Tavik::Pointer<kest::IRegistry> found;
  if (inst->ComponentName != nullptr) factory->find(found, inst->ComponentName);
  if (!found) {
    inst->StatusID = ksCOM_ERR_COMPONENT_NOT_FOUND;
    kscom::setGetLinkError(inst);
    return;
  }
  const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(found.get()));
  found.reset();  // a link holds no count on its registry
  inst->KsLink.Internal[0] = word;
  inst->KsLink.Internal[1] = word ^ kest::kLinkIntegrityConstant;
  inst->Error = 0;
  inst->Active = 1;
  inst->StatusID = 0;
}

__attribute__((visibility("default"))) DINT KsComLink(KsComIdentType* ParentLink, KsComIdentType* KsLink) {
  return kscom::link(ParentLink, KsLink);
}

__attribute__((visibility("default"))) void KsComLinkToParent(KsComLinkToParent_typ* inst) {
  if (inst == nullptr) return;
  inst->StatusID = kscom::link(&inst->ParentLink, inst->KsLink);
  if (inst->KsLink != nullptr) {
    inst->Link = *inst->KsLink;
  } else {
    inst->Link.Internal[0] = 0;
    inst->Link.Internal[1] = 0;
  }
}

}  // extern "C"
