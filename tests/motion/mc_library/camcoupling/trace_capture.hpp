// The cam-coupling scenarios' record of the blocks' trace events: while an instance lives,
// the library's trace service of the NC manager is replaced by one that keeps each event
// (its kind, event word, block number and error number); the service is put back after.
#pragma once
#include <vector>
#include "mc_globals.h"

namespace mctest {

struct TraceEvent {
  unsigned short kind, event, fb, number;
};

class TraceCapture {
 public:
  TraceCapture() : saved_(p_NetTraceInfo_MC_FB) {
    events().clear();
    p_NetTraceInfo_MC_FB = &keep;
  }
  ~TraceCapture() { p_NetTraceInfo_MC_FB = saved_; }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  // The events of block `fb` with event word `event` and error number `number`.
  static size_t count(unsigned short fb, unsigned short event, unsigned short number) {
    size_t n = 0;
    for (const TraceEvent& e : events()) n += e.fb == fb && e.event == event && e.number == number;
    return n;
  }
  static size_t countOf(unsigned short fb) {
    size_t n = 0;
    for (const TraceEvent& e : events()) n += e.fb == fb;
    return n;
  }
  static std::vector<TraceEvent>& events() {
    static std::vector<TraceEvent> v;
    return v;
  }

 private:
  static void keep(MC_NC_LIST*, void*, unsigned short kind, unsigned short event, unsigned short fb,
                   unsigned short number, unsigned short) {
    events().push_back({kind, event, fb, number});
  }
  NC_NET_TRACE_INFO_MC_FB_FN saved_;
};

}  // namespace mctest
