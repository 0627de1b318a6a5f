// Link checks, link policies and the conversion of a link into its registry.
#include "kest/Link.hpp"
#include "kest/Log.hpp"
#include "kest/Service.hpp"

namespace kest {
namespace Internal {

// Tests whether a link's two words belong together and turns a link that passes into a registry
// pointer. The conversion runs the pair test before the first word goes to serviceCast. The
// policies run the same test and add memory of the last word and status, so a changed link or
// result can be told from a repeated one.
Status validateLink(const UDINT (&words)[2]) {
  if (words[1] != (words[0] ^ kLinkIntegrityConstant)) return Code::ERR_KSLINK_CORRUPT;
  if (words[0] == kPseudoLinkMain || words[0] == kPseudoLinkDefault) return Code::ERR_KSLINK_INVALID;
  return Code::OK;
}

Status assignRegistry(Tavik::Pointer<IRegistry>& registry, uint32_t word) {
  Tavik::Pointer<IRegistry> found = serviceCast<IRegistry>(word);
  // Assigned even when nothing was found, so a failed call leaves the caller's registry empty
  // instead of pointing at the earlier one.
  if (found != registry) registry = found;
  if (!found) {
    Log::EventRef e = Log::event(Code::ERR_KSLINK_CORRUPT, "kest.Component.Activate");
    e.send();
    return Code::ERR_ACTIVATION;
  }
  return Code::OK;
}

Status ensureKsLinkIsValid(const KsComIdentType* link, Tavik::Pointer<IRegistry>& registry) {
  if (link == nullptr) return Code::ERR_KSLINK_NULL;
  if (link->Internal[0] == 0) {
    if (IComService* com = kestCom::tryGet()) com->emptyLinkNotice(0);
  }
  KsLinkPolicies::ImmutableLink fresh;
  Status st = fresh.check(link);
  if (st.failed()) return st;
  return assignRegistry(registry, link->Internal[0]);
}

}  // namespace Internal

template <>
Status isLinkValid<KsComIdentType>(const KsComIdentType* link) {
  if (link == nullptr) return Code::ERR_KSLINK_NULL;
  return Internal::validateLink(*link);
}

Tavik::Pointer<IRegistry> ksLinkCast(const KsComIdentType& link) {
  if (Internal::validateLink(link).failed()) return Tavik::Pointer<IRegistry>();
  return serviceCast<IRegistry>(link.Internal[0]);
}

namespace KsLinkPolicies {

Status LinkPolicyState::report_(Status status) {
  // The receiver hears of transitions: the same failure three times in a row reaches setStatus at
  // most once, and the first good result after it calls clearStatus.
  if (receiver_ != nullptr && status.word() != lastStatus_) {
    if (status.failed()) receiver_->setStatus(status);
    else receiver_->clearStatus();
  }
  lastStatus_ = status;
  return status;
}

Status ImmutableLink::checkFully_(const KsComIdentType* link) {
  Status st = isLinkValid(link);
  if (st.word() == 0) {
    // The first link that passes fixes the word; a failed check leaves firstUse_ as it was.
    if (firstUse_) {
      firstUse_ = 0;
      stored_ = link->Internal[0];
    } else if (link->Internal[0] != stored_) {
      st = Code::ERR_KSLINK_CHANGED;
    }
  }
  return report_(st);
}

Status MutableLink::check(const KsComIdentType* link) {
  Status st = isLinkValid(link);
  if (st.word() == 0) {
    bool changed = !firstUse_ && link->Internal[0] != stored_;
    firstUse_ = 0;
    // Stored before linkChanged() runs, so code called from there already finds the new word.
    stored_ = link->Internal[0];
    if (changed) linkChanged();
  }
  return report_(st);
}

}  // namespace KsLinkPolicies
}  // namespace kest
