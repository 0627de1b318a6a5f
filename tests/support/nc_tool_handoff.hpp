// The diagnostics tool's task as a host thread: the tool queues a request through the
// pages' entry and hands it to the thread that runs the simulated tasks (`await`), which
// steps them (`drive`) until the request is answered and gives it back. A request still
// open after `max_steps` steps ends the run (`gave_up`) instead of leaving the tool
// waiting for ever; the tool's thread stops at `done`. The request passes between the two
// threads through the atomic `in_flight`, which the race checker cannot see: each side
// marks its store and load (zr/race_marks.h), so what the tool wrote into the request
// before handing it over, and what the pages' task answered before it came back, is
// seen by the other side.
#pragma once
#include <atomic>
#include <thread>
#include "diag/nc_diag.h"
#include "zr/race_marks.h"

namespace zrtest {

struct ToolHandOff {
  std::atomic<TQB_REQUEST*> in_flight{nullptr};
  std::atomic<bool> done{false}, gave_up{false};

  // The tool's side: false when the driving thread gave up.
  bool await(TQB_REQUEST* req) {
    zr_race_before(&in_flight);
    in_flight = req;
    while (in_flight.load() && !gave_up) std::this_thread::yield();
    zr_race_after(&in_flight);
    return !gave_up;
  }
  // The driving side, until the tool is done: `step` runs the simulated tasks one step;
  // with `only_while_open` simulated time moves only while a request is open.
  template <class Step>
  void drive(Step step, int max_steps, bool only_while_open) {
    int open_steps = 0;
    while (!done && !gave_up) {
      TQB_REQUEST* req = in_flight.load();
      if (req) zr_race_after(&in_flight);
      if (!req && only_while_open) {
        std::this_thread::yield();
        continue;
      }
      step();
      if (!req) continue;
      if (req->status != 1) {
        open_steps = 0;
        zr_race_before(&in_flight);
        in_flight = nullptr;
      } else if (++open_steps > max_steps) {
        zr_race_before(&in_flight);
        gave_up = true;
      }
    }
  }
};

}  // namespace zrtest
