// The state machine every operator screen owns: it takes one command at a time, opens
// its dialog or question, waits for Confirm or Cancel, executes it over as many cycles
// as it needs, holds an error in the screen's message box until the operator
// acknowledges it, and then makes the command's follow-up current. The number of the
// current state is the screen's Status. One `handle` runs the whole chain of
// transitions that are due in this cycle.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "KsWarden.h"
#include "ui/Command.hpp"
#include "ui/Dialog.hpp"

namespace kest {
namespace User {
namespace UserIf {

class IStateMachine;

class IState {
 public:
  virtual ~IState() = default;
  // TRUE when the state changed the machine, which then runs its current state again.
  virtual BOOL handle(IStateMachine& machine, ICommand* command) = 0;
};

class IStateMachine {
 public:
  virtual ~IStateMachine() = default;
  virtual void changeState(int32_t number) = 0;
  virtual BOOL setCommand(ICommand* command) = 0;
};

// The states and the commands are owned by the screen; the machine only points at them.
class StateMachine final : public IStateMachine {
 public:
  StateMachine() { states_.reserve(5); }

  // Enters `state` under `number`, growing the table to number + 1 entries if needed.
  void addState(IState* state, int32_t number);
  void changeState(int32_t number) override;
  BOOL setCommand(ICommand* command) override;
  void handle();

  ICommand* command() const { return command_; }
  int32_t stateNumber() const { return number_; }
  size_t tableSize() const { return states_.size(); }
  IState* stateAt(size_t number) const { return number < states_.size() ? states_[number] : nullptr; }

 private:
  std::vector<IState*> states_;
  IState* current_ = nullptr;
  ICommand* command_ = nullptr;
  int32_t number_ = 0;
};

class StateIdle final : public IState {
 public:
  StateIdle(int32_t waiting, int32_t executing) : waiting_(waiting), executing_(executing) {}
  BOOL handle(IStateMachine& machine, ICommand* command) override;

 private:
  int32_t waiting_;
  int32_t executing_;
};

class StateWaitDlg final : public IState {
 public:
  StateWaitDlg(int32_t idle, int32_t executing) : idle_(idle), executing_(executing) {}
  BOOL handle(IStateMachine& machine, ICommand* command) override;

 private:
  int32_t idle_;
  int32_t executing_;
};

class StateExeCommand final : public IState {
 public:
  StateExeCommand(IDialog* messageBox, int32_t idle, int32_t error)
      : messageBox_(messageBox), idle_(idle), error_(error) {}
  BOOL handle(IStateMachine& machine, ICommand* command) override;

 private:
  IDialog* messageBox_;
  int32_t idle_;
  int32_t error_;
};

class StateError final : public IState {
 public:
  StateError(IDialog* messageBox, int32_t idle) : messageBox_(messageBox), idle_(idle) {}
  BOOL handle(IStateMachine& machine, ICommand* command) override;

 private:
  IDialog* messageBox_;
  int32_t idle_;
};

// A screen's machine with its four states under the numbers of KsWardenUIStatusEnum,
// idle at construction.
class ScreenMachine {
 public:
  explicit ScreenMachine(IDialog* messageBox);
  ScreenMachine(const ScreenMachine&) = delete;
  ScreenMachine& operator=(const ScreenMachine&) = delete;

  StateMachine& machine() { return machine_; }
  const StateMachine& machine() const { return machine_; }
  // Idle without a command: a run of the machine would change nothing.
  bool resting() const { return machine_.command() == nullptr && machine_.stateNumber() == ksWARDEN_UI_STATUS_IDLE; }
  // One run of the machine (none while it rests).
  void handle() {
    if (!resting()) machine_.handle();
  }

 private:
  StateIdle idle_;
  StateWaitDlg waiting_;
  StateExeCommand executing_;
  StateError error_;
  StateMachine machine_;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
