// The NC manager's side of the parameter lists in the couple tables on a hand-wired drive
// channel (ChannelRig): each list handed over is recorded as {ParID, value} entries and
// gets its outcome (accepted with the manager's shadow copies of the values sent, or
// rejected), and `frames` to-drive frames go out and come back. With the lookups the
// tables ask of the recorded lists.
#pragma once
#include <algorithm>
#include <cstring>
#include <vector>
#include "../core/mc_channel_rig.hpp"

namespace mctest {

struct ListEntry {
  uint16_t par;
  uint32_t value;
};
using RecordedList = std::vector<ListEntry>;

class ListServer {
 public:
  explicit ListServer(ChannelRig& r) : rig_(r) {}
  void serve(bool accept = true, int frames = 1) {
    MC_PAR_LIST_HDR& h = rig_.obj(0)->parList.hdr;
    if (rig_.calls.size() != served_ && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) {
      RecordedList l;
      for (unsigned i = 0; i < rig_.entries(); ++i) {
        const MC_PAR_ENTRY& e = rig_.list().entry[i];
        uint32_t x = 0;
        std::memcpy(&x, e.Value, std::min<unsigned>(e.ValueLength, 4));
        l.push_back({e.ParID, x});
        if (accept && h.entryFormat == 255 && e.pShadow) std::memcpy(e.pShadow, e.Value, e.ValueLength);
      }
      lists.push_back(l);
      if (accept) rig_.accept();
      else rig_.reject();
    }
    served_ = rig_.calls.size();
    MC_CYC_SECTION& c = rig_.mcmod(0)->cyc;
    const int base = std::max<int>(c.rotationTarget, c.counterSent);
    c.counterReceived = c.counterSent = static_cast<uint8_t>(base + frames);
  }
  static bool has(const RecordedList& l, uint16_t par, uint32_t value) {
    for (const ListEntry& e : l)
      if (e.par == par && e.value == value) return true;
    return false;
  }
  static bool hasPar(const RecordedList& l, uint16_t par) {
    for (const ListEntry& e : l)
      if (e.par == par) return true;
    return false;
  }
  static uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  }
  std::vector<RecordedList> lists;

 private:
  ChannelRig& rig_;
  size_t served_ = 0;
};

}  // namespace mctest
