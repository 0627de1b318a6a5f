// The tree walk: one level per open structure or array, the path of the item being
// visited grown and cut back part by part.
#include "kest/KsRecipe/PvAccess/PvTreeWalker.hpp"
#include "kest/KsRecipe/PvAccess/PvSystem.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include <cstdio>
#include "zr/pv.h"

namespace kest {
namespace KsRecipe {

namespace {
Status platformStatus(UINT p) { return statusWord(0xC0000000u | p); }

// PV_ninfo's count has 16 bits and stops at 65535: a structure with a member at index
// 65535, or an array with more elements (as PVx_access counts them, enumerations too),
// has more than the walk would be told to visit.
bool countBeyondSixteenBits(const char* path, UDINT type) {
  UDINT address = 0, length = 0, elements = 0;
  if (PVx_access(path, &address, &length, &elements) == 0 && elements > 0xFFFFu) return true;
  char member[33];
  return type == ZR_IEC_INVALID && PV_item(path, 0xFFFFu, member) == 0;
}
}  // namespace

void PvTreeWalker::performWalk(const char* name) {
  llvm::SmallString<256> trimmed(trimName(name));
  path_.clear();
  levels_.clear();
  stopped_ = false;
  readNext_(trimmed.c_str(), 0);
  while (!levels_.empty() && !stopped_) {
    const size_t top = levels_.size() - 1;
    const LevelInfo level = levels_[top];
    if (level.index == level.count) {
      endLevel_();
      continue;
    }
    if (level.kind == 0) {
      char member[33] = {};
      Status s = PvSystem::getPvItemName(path_.c_str(), level.index, member);
      if (s.failed()) {
        if (reportError_(s)) levels_[top].index++;
        continue;
      }
      readNext_(member, 0);
    } else {
      readNext_(nullptr, level.index);
    }
    levels_[top].index++;
  }
}

void PvTreeWalker::pushName_(const char* part, UDINT index) {
  if (part != nullptr) {
    if (!levels_.empty()) path_.push_back('.');
    path_.append(part);
  } else {
    char digits[16];
    int n = snprintf(digits, sizeof digits, "[%u]", static_cast<unsigned>(index));
    path_.append(digits, digits + n);
  }
}

void PvTreeWalker::logNotFound_(UINT p) {
  Log::EventRef e = listener_.event(platformStatus(p), RecipeCode::WRN_PV_NOT_FOUND);
  if (e) {
    e->attach(path_.c_str());
    e.send();
  }
}

void PvTreeWalker::readNext_(const char* part, UDINT index) {
  const size_t n = path_.size();
  pushName_(part, index);
  UDINT type = 0, length = 0;
  UINT dimension = 0;
  if (UINT p = PV_ninfo(path_.c_str(), &type, &length, &dimension)) {
    logNotFound_(p);
    reportError_(platformStatus(p));
    path_.resize(n);
    return;
  }
  // A count cut at 65535 would save the item short without a word: the item is refused
  // as one the walk cannot take, and the walk goes on with the next.
  if (dimension == 0xFFFFu && countBeyondSixteenBits(path_.c_str(), type)) {
    reportError_(RecipeCode::WRN_UNSUPPORTED_TYPE);
    path_.resize(n);
    return;
  }
  if (type == ZR_IEC_INVALID && PvSystem::isPvEnum(path_.c_str())) {
    handleValue_(part, ZR_IEC_DINT, dimension);
    path_.resize(n);
    return;
  }
  if (type == ZR_IEC_INVALID) {
    const int enclosing = !levels_.empty() && levels_.back().kind == 1 ? static_cast<int>(levels_.back().index) : -1;
    visitor_.visitStructureStart(path_.c_str(), part, enclosing);
    levels_.push_back({0, dimension, static_cast<UDINT>(path_.size() - n), 0});
    return;
  }
  if (type == ZR_IEC_DT15) {
    visitor_.visitArrayStart(path_.c_str(), part, dimension);
    levels_.push_back({0, dimension, static_cast<UDINT>(path_.size() - n), 1});
    return;
  }
  if (type == ZR_IEC_OCTET || type > ZR_IEC_LINT) {
    reportError_(RecipeCode::WRN_UNSUPPORTED_TYPE);
    path_.resize(n);
    return;
  }
  handleValue_(part, type, dimension);
  path_.resize(n);
}

void PvTreeWalker::handleValue_(const char* part, UDINT type, UDINT dimension) {
  UDINT address = 0, length = 0;
  if (UINT p = PV_xgetadr(path_.c_str(), &address, &length)) {
    logNotFound_(p);
    reportError_(platformStatus(p));
    return;
  }
  if (dimension <= 1) {
    visitor_.visitVariable({part, path_.c_str(), address, type, length, -1});
    return;
  }
  visitor_.visitArrayStart(path_.c_str(), part, dimension);
  const UDINT elementSize = length / dimension;
  const size_t n = path_.size();
  for (UDINT i = 0; i < dimension; ++i) {
    pushName_(nullptr, i);
    visitor_.visitVariable({part, path_.c_str(), address + i * elementSize, type, elementSize, static_cast<DINT>(i)});
    path_.resize(n);
  }
  visitor_.visitArrayEnd();
}

void PvTreeWalker::endLevel_() {
  const LevelInfo level = levels_.back();
  path_.resize(path_.size() - level.partLength);
  levels_.pop_back();
  if (level.kind == 0) visitor_.visitStructureEnd();
  else visitor_.visitArrayEnd();
}

bool PvTreeWalker::reportError_(Status status) {
  const bool go = visitor_.visitFailed(path_.c_str(), status);
  if (!go) stopped_ = true;
  return go;
}

}  // namespace KsRecipe
}  // namespace kest
