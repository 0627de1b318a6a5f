// The small waiter with which a block polls a job that it posted to the background
// context: `token` marks the process started and gives the result token to pass with
// the job; `posted` marks it running once the post was accepted (so that a job dropped
// before it ran still ends, as aborted); `done` tells that the job ended (completed,
// failed or aborted); `reset` makes it ready for the next job. The job's runner writes through the token in the
// background context, the block reads in its cyclic task.
#pragma once
#include "kest/AsyncResult.hpp"

namespace kest {
namespace KsAlarm {

class AsyncProcess {
 public:
  AsyncProcess() = default;
  AsyncProcess(const AsyncProcess&) = delete;
  AsyncProcess& operator=(const AsyncProcess&) = delete;

  IAsyncResult* token() {
    started_ = true;
    return &token_;
  }
  void posted() { source_.markRunning(); }
  bool done() const { return started_ && source_.hasEnded(); }
  void reset() {
    started_ = false;
    source_.reset();
  }
  const AsyncResultSource<DummyStruct>& source() const { return source_; }

 private:
  bool started_ = false;
  AsyncResultSource<DummyStruct> source_;
  AsyncResultToken<DummyStruct> token_{&source_};
};

}  // namespace KsAlarm
}  // namespace kest
