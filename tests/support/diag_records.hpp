// The diagnostic service's recorded events of one status, in send order, for tests that
// check what a component logged.
#pragma once
#include <cstdint>
#include <vector>
#include "zr/sim/com.h"

namespace zrtest {

inline std::vector<zr_diag_record> diagRecords(int32_t status) {
  std::vector<zr_diag_record> out;
  for (uint32_t i = 0; i < zr_diag_count(); ++i) {
    zr_diag_record r{};
    zr_diag_get(i, &r);
    if (r.status == status) out.push_back(r);
  }
  return out;
}

}  // namespace zrtest
