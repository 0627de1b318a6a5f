// The cam-coupling scenarios' record of the parameter lists a block hands to the NC
// manager: each list handed over in a call becomes one line of the golden trace
// ("call N <label> S fmt F: ParID=value/length{s|d} ...", s for an entry with a shadow
// copy, d for a direct one) and its entries a row of `lists`, for the tests' checks.
#ifndef MC_LIST_RECORDER_HPP
#define MC_LIST_RECORDER_HPP
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "mc_records.h"

namespace mctest {

using ListEntries = std::vector<std::pair<uint16_t, uint32_t>>;

// Whether the axis's parameter list is handed over and not yet taken or answered.
inline bool listInFlight(const ORV10AXIS_typ* axis) {
  const MC_PAR_LIST& l = mc_obj_of(axis)->parList;
  return l.hdr.length > 0 && l.hdr.transferred == 0 && !l.hdr.accepted && !l.hdr.rejected && !l.hdr.aborted;
}

// Runs one call of a block (`call` returns the block's state after it); a list the call
// handed over on `axis` is recorded as call `n_call` in `text` and `lists`.
template <class Call>
void recordListCall(const ORV10AXIS_typ* axis, const char* label, int n_call, Call&& call, std::string& text,
                    std::vector<ListEntries>& lists) {
  const bool before = listInFlight(axis);
  const int state = call();
  if (!listInFlight(axis) || before) return;
  const MC_PAR_LIST& l = mc_obj_of(axis)->parList;
  char b[80];
  std::snprintf(b, sizeof b, "call %d %s %d fmt %u:", n_call, label, state, l.hdr.entryFormat);
  text += b;
  ListEntries v;
  for (unsigned i = 0; i < l.hdr.length / 20u; ++i) {
    uint32_t x = 0;
    std::memcpy(&x, l.entry[i].Value, l.entry[i].ValueLength <= 4 ? l.entry[i].ValueLength : 4);
    std::snprintf(b, sizeof b, " %u=%u/%u%c", l.entry[i].ParID, x, l.entry[i].ValueLength,
                  l.entry[i].pShadow ? 's' : 'd');
    text += b;
    v.push_back({l.entry[i].ParID, x});
  }
  text += "\n";
  lists.push_back(v);
}

}  // namespace mctest
#endif
