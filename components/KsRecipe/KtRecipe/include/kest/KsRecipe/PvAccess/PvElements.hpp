// The element walk over a process variable, over the platform's extended element
// information: the platform calls back once per elementary value in layout order, and
// the structure levels are derived from the element names (arrays appear as structure
// levels whose members are named [i]). Also the recipe engine's view of that
// information: whether it is offered, and a variable's address, type and length.
#pragma once
#include <utility>
#include "kest/KsRecipe/PvAccess/ParameterVisitor.hpp"
#include "kest/KsRecipe/PvAccess/PvName.hpp"
#include "kest/KsRecipe/StatusListener.hpp"
#include "llvm/ADT/SmallString.h"
#include "zr/pv.h"

namespace kest {
namespace KsRecipe {

class IPvElement {
 public:
  virtual ~IPvElement() {}
  virtual const char* name() = 0;  // relative to the walked variable; "" for itself
  virtual UDINT type() = 0;        // an enumeration is DINT, a subrange its base type
  virtual UDINT size() = 0;
  virtual UDINT address() = 0;     // through a reference: 0 when it is not set
  virtual bool isEnum() = 0;
  virtual bool hasSubrange() = 0;
  virtual std::pair<int32_t, int32_t> subrange() = 0;
  virtual bool isReferenceTo() = 0;
};

// One element of the platform's iteration (valid during its call-back only).
class PvElementBase : public IPvElement {
 public:
  explicit PvElementBase(PVELEM* element) : element_(element) {}
  const char* name() override;
  UDINT type() override;
  UDINT size() override;
  UDINT address() override;
  bool isEnum() override;
  bool hasSubrange() override;
  std::pair<int32_t, int32_t> subrange() override;
  bool isReferenceTo() override;

 private:
  PVELEM* element_;
  llvm::SmallString<256> name_;
  bool named_ = false;
};

class PvElementVisitor {
 public:
  PvElementVisitor(IParameterVisitor& visitor, StatusListener& listener) : visitor_(visitor), listener_(listener) {}
  // Closes the structure levels still open.
  ~PvElementVisitor();
  PvElementVisitor(const PvElementVisitor&) = delete;
  PvElementVisitor& operator=(const PvElementVisitor&) = delete;

  void setBaseName(const char* name);
  bool visit(IPvElement& element);
  bool visitFailed(const char* name, long status) { return visitor_.visitFailed(name, status); }

 private:
  llvm::SmallString<256> baseName_;
  IParameterVisitor& visitor_;
  StatusListener& listener_;
  PvNameInterpreter names_[2];  // the current element's full name and the previous one's, in turn
  int current_ = 0;
  bool hasPrevious_ = false;
  int32_t baseLevel_ = 0;
  int32_t level_ = 0;
};

class PvAccess {
 public:
  static bool isAvailable();
  // Address, type and length of the named variable (a structure or an array gives type
  // and length 0): 0, 0x809008A1 when the platform does not know the name, or
  // 0xC09008BB when it lies behind a reference that is not set.
  static Status getPvInfo(const char* name, UDINT* address, IEC_TYPE* type, UDINT* length);
  // The platform's call-back of the element walk: the element as a PvElementBase to
  // the element visitor given as context.
  static bool elementCallback_(PVELEM* element, void* visitor);
  // The element walk over the registered name (trimmed here); an unknown name is logged
  // (0x809008A1) through the listener and reported to the visitor.
  static void walkElements(const char* name, IParameterVisitor& visitor, StatusListener& listener);
};

}  // namespace KsRecipe
}  // namespace kest
