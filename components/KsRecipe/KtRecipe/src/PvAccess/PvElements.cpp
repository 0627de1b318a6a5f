// The element walk over the platform's extended element information, and the recipe
// engine's variable look-up over it. The platform functions are reached through the
// framework's PvAccess and PveiDelegateProvider.
#include "kest/KsRecipe/PvAccess/PvElements.hpp"
#include "kest/KsRecipe/PvAccess/PvSystem.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "kest/pv/PvAccess.hpp"

namespace kest {
namespace KsRecipe {

using Pvei = kest::Internal::PveiDelegateProvider;

// Reads the name on first use and keeps it. The pointer lives as long as this object, which
// elementCallback_ creates anew for each element, so a visitor has to copy the name to keep it.
const char* PvElementBase::name() {
  if (!named_) {
    kest::PvAccess::elementName(element_, name_);
    named_ = true;
  }
  return name_.c_str();
}
UDINT PvElementBase::type() { return kest::PvAccess::elementType(element_); }
UDINT PvElementBase::size() { return Pvei::getSize(element_); }
UDINT PvElementBase::address() { return kest::PvAccess::elementAddress(element_); }
bool PvElementBase::isEnum() { return Pvei::isEnum(element_); }
bool PvElementBase::hasSubrange() { return Pvei::hasSubrange(element_); }
std::pair<int32_t, int32_t> PvElementBase::subrange() {
  int low = 0, high = 0;
  Pvei::getSubrangeLimits(element_, &low, &high);
  return {low, high};
}
bool PvElementBase::isReferenceTo() { return Pvei::isReferenceTo(element_); }

// Closes the structures still open after the last element. No further element arrives to trigger
// their ends, so the visitor would otherwise miss them.
PvElementVisitor::~PvElementVisitor() {
  for (; level_ > baseLevel_; --level_) visitor_.visitStructureEnd();
}

// Must run before the first visit. Levels count name parts: "a.b" has two, so the base level is 1
// and no structure is reported for "a" alone.
void PvElementVisitor::setBaseName(const char* name) {
  baseName_ = name ? name : "";
  PvNameIterator parts(baseName_.str());
  baseLevel_ = level_ = parts.size() - 1;
}

// Turns a flat list of elements into nested starts and ends by comparing each name with the one
// before. With base "gRec", element "x.a" opens gRec and x (level 2). For "y" only part 0 is
// common, so x is closed (level 1) and y is visited inside gRec. Returns true on each path, so the
// walk goes on.
bool PvElementVisitor::visit(IPvElement& element) {
  PvNameInterpreter& current = names_[current_];
  current.load(baseName_.str(), element.name());
  if (element.isReferenceTo() && element.address() == 0) {
    Log::EventRef e = listener_.event(RecipeCode::ERR_NULL_REFERENCE);
    if (e) {
      e->attach(current.fullName());
      e.send();
    }
    visitor_.visitFailed(current.fullName(), RecipeCode::ERR_NULL_REFERENCE);
    // Returns before the buffers are swapped, so the next element is still compared with the last
    // one really visited.
    return true;
  }
  if (hasPrevious_) {
    const int common = names_[1 - current_].compare(current);
    for (; common < level_ - 1; --level_) visitor_.visitStructureEnd();
  }
  for (; level_ < current.size() - 1; ++level_) {
    // The outermost structure carries the whole base name, even if that has several parts; deeper
    // ones carry their own part.
    if (level_ == baseLevel_) {
      visitor_.visitStructureStart(baseName_.c_str(), baseName_.c_str(), -1);
    } else {
      const char* full = current.fullName(level_);
      visitor_.visitStructureStart(full, current.name(level_), -1);
    }
  }
  // No structure is open when the walked variable is itself a plain value; it is then reported
  // under its full name.
  const char* own = level_ == baseLevel_ ? current.fullName() : current.leafName();
  visitor_.visitVariable({own, current.fullName(), element.address(), element.type(), element.size(), -1});
  current_ = 1 - current_;  // this name is the previous one of the next element
  hasPrevious_ = true;
  return true;
}

bool PvAccess::isAvailable() { return kest::PvAccess::isAvailable(); }

// The outputs are written on success only. An unset reference keeps a code of its own; other
// failures all become WRN_PV_NOT_FOUND.
Status PvAccess::getPvInfo(const char* name, UDINT* address, IEC_TYPE* type, UDINT* length) {
  unsigned long a = 0, l = 0;
  IEC_TYPE t = ZR_IEC_INVALID;
  Status s = kest::PvAccess::getElementInfo(name, &a, &t, &l);
  if (s == Code::PV_REFERENCE_NOT_SET) return RecipeCode::ERR_NULL_REFERENCE;
  if (s.failed()) return RecipeCode::WRN_PV_NOT_FOUND;
  *address = a;
  *type = t;
  *length = l;
  return 0;
}

// The visitor pointer must be the PvElementVisitor that walkElements handed to the iteration, as
// the cast is unchecked.
bool PvAccess::elementCallback_(PVELEM* element, void* visitor) {
  PvElementBase e(element);
  return static_cast<PvElementVisitor*>(visitor)->visit(e);
}

void PvAccess::walkElements(const char* name, IParameterVisitor& visitor, StatusListener& listener) {
  llvm::SmallString<256> trimmed(trimName(name));
  PvElementVisitor elements(visitor, listener);
  elements.setBaseName(trimmed.c_str());
  // The callback never asks to stop, so false comes from the iteration itself and is reported as a
  // variable not found.
  if (!Pvei::iterateElements(trimmed.c_str(), &PvAccess::elementCallback_, &elements)) {
    Log::EventRef e = listener.event(RecipeCode::WRN_PV_NOT_FOUND);
    if (e) {
      e->attach(trimmed.c_str());
      e.send();
    }
    elements.visitFailed(trimmed.c_str(), RecipeCode::WRN_PV_NOT_FOUND);
  }
}

}  // namespace KsRecipe
}  // namespace kest
