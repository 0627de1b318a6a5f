// The tree walk over a process variable, for controllers without the extended element
// information: PV_ninfo says what each item is, PV_item names the members of a
// structure, PV_xgetadr gives the address of each value. Arrays are numbered from 0
// to count - 1 (the platform's names use the declared index, so an array declared
// from another index is not reached past its first elements). Every failed item is
// reported to the visitor and skipped; the following items keep their names. PV_ninfo
// counts members and elements in 16 bits: a structure or array with more than 65535 of
// them is refused (0x809008A8, unsupported) rather than saved short.
#pragma once
#include "kest/KsRecipe/PvAccess/ParameterVisitor.hpp"
#include "kest/KsRecipe/StatusListener.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace KsRecipe {

class PvTreeWalker {
 public:
  struct LevelInfo {
    UDINT index;       // next member or element to visit
    UDINT count;       // members or elements
    UDINT partLength;  // length of the name part that opened the level
    int32_t kind;      // 0 structure, 1 array
  };

  PvTreeWalker(IParameterVisitor& visitor, StatusListener& listener) : visitor_(visitor), listener_(listener) {}
  void performWalk(const char* name);

 private:
  void readNext_(const char* part, UDINT index);
  void handleValue_(const char* part, UDINT type, UDINT dimension);
  void pushName_(const char* part, UDINT index);
  void endLevel_();
  bool reportError_(Status status);
  void logNotFound_(UINT platformStatus);

  llvm::SmallString<256> path_;
  llvm::SmallVector<LevelInfo, 5> levels_;
  IParameterVisitor& visitor_;
  StatusListener& listener_;
  bool stopped_ = false;
};

}  // namespace KsRecipe
}  // namespace kest
