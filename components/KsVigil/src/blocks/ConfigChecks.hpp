// The first check of both configuration blocks' Load and Save: a Name reference of 0,
// an empty Name, and a Configuration reference of 0, in this order.
#pragma once
#include "KsVigil.h"
#include "kest/Status.hpp"

namespace kest {
namespace KsAlarm {

template <class Block>
Status basicConfigErrors(const Block& b) {
  if (b.Name == nullptr) return ksVIGIL_ERR_NAME_NULL;
  if (b.Name[0] == '\0') return ksVIGIL_ERR_NAME_EMPTY;
  if (b.Configuration == nullptr) return ksVIGIL_ERR_CONFIG_NULL;
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
