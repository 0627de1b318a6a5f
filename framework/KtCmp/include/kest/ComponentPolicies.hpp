// The policies named in a component's template arguments: the command policy that
// turns a command's life cycle into CommandBusy and CommandDone (with ErrorReset
// acknowledging a failure), the reset policy that decides whether an idle command
// clears the shown status, and the parameter and diagnostics policies (markers).
#pragma once
#include <cstdint>
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"

namespace kest {

namespace ResetPolicies {
// The idle state clears the receiver's status whenever the outputs are assigned.
struct AutoReset { static constexpr bool clearsWhenIdle = true; };
// A shown command status stays until ErrorReset or the next command.
struct NoAutoReset { static constexpr bool clearsWhenIdle = false; };
}  // namespace ResetPolicies

namespace ComponentPolicies {

// Blocks without commands: nothing to keep, nothing to do.
template <class Block, class Reset>
class NoCommands {
 public:
  static constexpr bool hasCommands = false;
  explicit NoCommands(IStatusReceiver*) {}
  void commandResetCore(Block*) {}
  void commandCyclicCore(Block*) {}
};

struct NoParameters {};
// The block has StatusID and Info.Diag.StatusID.
struct DiagnosticsLite {};

// Command states.
namespace CommandState {
constexpr uint32_t UNINITIALISED = 0;
constexpr uint32_t IDLE = 1;
constexpr uint32_t RUNNING = 2;
constexpr uint32_t FINISHED = 3;
constexpr uint32_t INPUT_FELL = 4;       // the command input fell while running
constexpr uint32_t ACKNOWLEDGED = 5;     // a failure acknowledged with ErrorReset
constexpr uint32_t FAILED_LATE = 6;      // failed after the input fell
constexpr uint32_t COMPLETED_LATE = 7;   // completed after the input fell
}  // namespace CommandState

// One command at a time with CommandBusy / CommandDone. The receiver shows the
// command's result (a component's policy status, a configuration block's status).
template <class Block, class Reset>
class SingleCommand {
 public:
  static constexpr bool hasCommands = true;
  explicit SingleCommand(IStatusReceiver* receiver) : receiver_(receiver) {}

  // Called by the component while it carries out a command.
  void commandStarted() {
    status_ = 0;
    state_ = CommandState::RUNNING;
    changed_ = true;
  }
  void commandCompleted() {
    if (state_ == CommandState::RUNNING) set_(CommandState::FINISHED);
    else if (state_ == CommandState::INPUT_FELL) set_(CommandState::COMPLETED_LATE);
  }
  void commandFailed(int32_t status) {
    if (state_ == CommandState::IDLE || state_ == CommandState::RUNNING) {
      status_ = static_cast<int32_t>(status);
      set_(CommandState::FINISHED);
    } else if (state_ == CommandState::INPUT_FELL) {
      status_ = static_cast<int32_t>(status);
      set_(CommandState::FAILED_LATE);
    }
  }
  // The command input fell.
  void commandReset() {
    switch (state_) {
      case CommandState::RUNNING: set_(CommandState::INPUT_FELL); break;
      case CommandState::FINISHED: status_ = 0; set_(CommandState::IDLE); break;
      case CommandState::ACKNOWLEDGED: set_(CommandState::IDLE); break;
      default: break;
    }
  }

  // Called by the block runner.
  void commandResetCore(Block* block) {
    block->CommandBusy = 0;
    block->CommandDone = 0;
  }
  void commandCyclicCore(Block* block) {
    detectErrorReset_(block);
    if (changed_) assignOutputs_(block);
  }

  uint32_t state() const { return state_; }
  int32_t status() const { return status_; }

 private:
  void set_(uint32_t state) {
    state_ = state;
    changed_ = true;
  }
  void detectErrorReset_(Block* block) {
    const bool now = block->ErrorReset != 0;
    if (now && !lastErrorReset_) {
      if (state_ == CommandState::FINISHED) {
        receiver_->clearStatus();
        set_(CommandState::ACKNOWLEDGED);
      } else if (state_ == CommandState::IDLE) {
        receiver_->clearStatus();
      }
    }
    lastErrorReset_ = now;
  }
  void assignStatus_(Block* block) {
    const Status s(status_);
    if (s.severity() == 3) {
      block->CommandDone = 0;
      receiver_->setStatus(status_);
    } else {
      block->CommandDone = 1;
      if (s.severity() == 2) receiver_->setStatus(status_);
    }
  }
  // Out of line: only a change of the command's state gets here.
  __attribute__((noinline)) void assignOutputs_(Block* block) {
    changed_ = false;
    switch (state_) {
      case CommandState::UNINITIALISED:
        block->CommandBusy = 0;
        block->CommandDone = 0;
        state_ = CommandState::IDLE;
        break;
      case CommandState::IDLE:
        block->CommandBusy = 0;
        block->CommandDone = 0;
        if (Reset::clearsWhenIdle) receiver_->clearStatus();
        break;
      case CommandState::RUNNING:
      case CommandState::INPUT_FELL:
        block->CommandBusy = 1;
        block->CommandDone = 0;
        break;
      case CommandState::FINISHED:
        block->CommandBusy = 0;
        assignStatus_(block);
        break;
      case CommandState::ACKNOWLEDGED:
        block->CommandBusy = 0;
        block->CommandDone = 0;
        receiver_->clearStatus();
        break;
      case CommandState::FAILED_LATE:
        block->CommandBusy = 0;
        assignStatus_(block);
        state_ = CommandState::IDLE;
        changed_ = true;  // the next cycle assigns the idle outputs
        break;
      case CommandState::COMPLETED_LATE:
        block->CommandBusy = 0;
        block->CommandDone = 1;
        state_ = CommandState::IDLE;
        changed_ = true;
        break;
      default:
        break;
    }
  }

  IStatusReceiver* receiver_;
  int32_t status_ = 0;
  uint32_t state_ = CommandState::UNINITIALISED;
  bool lastErrorReset_ = false;
  bool changed_ = true;
};

}  // namespace ComponentPolicies
}  // namespace kest
