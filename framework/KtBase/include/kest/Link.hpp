// Links between function blocks: the check of a link's two words, the policies with
// which a block reacts when its link changes, and the conversion of a link into its
// registry. A word is treated as an object only after its check word matched and the
// platform confirmed that it names a live registry (a registry that went away leaves a
// link whose check word still matches; it is refused like any non-registry word).
//
// Statuses: 0xC0910002 link reference null, 0xC0910005 check word wrong (also an empty
// link), 0xC0910003 pseudo-link where a component registry is required, 0xC0910004
// link differs from the first valid one, 0xC0910001 (after logging 0xC0910005) the word
// does not name a registry.
#pragma once
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/KsComIdentType.h"
#include "kest/platform/Pointer.hpp"
#include "kest/Status.hpp"

namespace kest {

// The link integrity constant: the number of the registry interface identifier.
constexpr uint32_t kLinkIntegrityConstant = IRegistry::id_.number;
constexpr uint32_t kPseudoLinkMain = 1;
constexpr uint32_t kPseudoLinkDefault = 2;

namespace Internal {
Status validateLink(const UDINT (&words)[2]);
inline Status validateLink(const KsComIdentType& link) { return validateLink(link.Internal); }
inline uint32_t getKsLinkInternal(const KsComIdentType& link) { return link.Internal[0]; }
// The check that activation makes (empty-link notice, then a fresh ImmutableLink),
// then assignRegistry.
Status ensureKsLinkIsValid(const KsComIdentType* link, Tavik::Pointer<IRegistry>& registry);
// The registry named by the word into `registry` (taken when it differs); an empty
// result logs 0xC0910005 ("kest.Component.Activate") and gives 0xC0910001.
Status assignRegistry(Tavik::Pointer<IRegistry>& registry, uint32_t word);
}  // namespace Internal

// Null reference: 0xC0910002; otherwise validateLink.
template <class Link>
Status isLinkValid(const Link* link);
template <>
Status isLinkValid<KsComIdentType>(const KsComIdentType* link);

// The link's registry, or empty (link invalid, pseudo-link, no live registry there).
Tavik::Pointer<IRegistry> ksLinkCast(const KsComIdentType& link);

namespace KsLinkPolicies {

// Common state: the optional receiver told when the link status changes, the last link
// status, the first-use flag and the stored registry word.
class LinkPolicyState {
 public:
  explicit LinkPolicyState(IStatusReceiver* receiver) : receiver_(receiver) {}
  int32_t lastStatus() const { return lastStatus_; }
  uint32_t storedWord() const { return stored_; }
  IStatusReceiver* receiver() const { return receiver_; }

 protected:
  // Tells the receiver when the status differs from the last one, then keeps it.
  Status report_(Status status);

  IStatusReceiver* receiver_;
  int32_t lastStatus_ = 0;
  uint8_t firstUse_ = 1;
  uint32_t stored_ = 0;
};

// The first valid link is kept; every later one must equal it (else 0xC0910004). An
// invalid link does not use up the first use.
class ImmutableLink : public LinkPolicyState {
 public:
  explicit ImmutableLink(IStatusReceiver* receiver = nullptr) : LinkPolicyState(receiver) {}
  // Inline for the case of every cycle: the stored link again while the last status was
  // good, where there is nothing to store or report. The stored word was valid when it
  // was taken, so equal words with the matching check word are valid again.
  Status check(const KsComIdentType* link) {
    if (link != nullptr && lastStatus_ == 0 && !firstUse_ && link->Internal[0] == stored_ &&
        link->Internal[1] == (stored_ ^ kLinkIntegrityConstant))
      return Code::OK;
    return checkFully_(link);
  }

 private:
  Status checkFully_(const KsComIdentType* link);
};

// For blocks that accept a changing link (no block of the system uses it): a valid
// link that differs from the stored one is taken and linkChanged is told.
class MutableLink : public LinkPolicyState {
 public:
  explicit MutableLink(IStatusReceiver* receiver = nullptr) : LinkPolicyState(receiver) {}
  virtual ~MutableLink() {}
  virtual void autoReset() {}
  virtual void linkChanged() {}
  Status check(const KsComIdentType* link);
};

}  // namespace KsLinkPolicies
}  // namespace kest
