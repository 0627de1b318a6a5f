// The screens' state machine and its four states.
#include "ui/StateMachine.hpp"

namespace kest {
namespace User {
namespace UserIf {

void StateMachine::addState(IState* state, int32_t number) {
  if (number < 0) return;
  const size_t index = static_cast<size_t>(number);
  if (index >= states_.size()) states_.resize(index + 1, nullptr);
  states_[index] = state;
}

void StateMachine::changeState(int32_t number) {
  current_ = number >= 0 ? stateAt(static_cast<size_t>(number)) : nullptr;
  number_ = number;
}

BOOL StateMachine::setCommand(ICommand* command) {
  command_ = command;
  return 1;
}

void StateMachine::handle() {
  while (current_ != nullptr && current_->handle(*this, command_)) {
  }
}

BOOL StateIdle::handle(IStateMachine& machine, ICommand* command) {
  if (command == nullptr) return 0;
  machine.changeState(command->showDialog() ? waiting_ : executing_);
  return 1;
}

BOOL StateWaitDlg::handle(IStateMachine& machine, ICommand* command) {
  if (command == nullptr) {
    machine.changeState(idle_);
    return 1;
  }
  if (command->dialogCancel()) {
    machine.changeState(idle_);
    machine.setCommand(nullptr);
    return 1;
  }
  if (command->dialogConfirm()) {
    machine.changeState(executing_);
    return 1;
  }
  return 0;
}

BOOL StateExeCommand::handle(IStateMachine& machine, ICommand* command) {
  if (command == nullptr) {
    machine.changeState(idle_);
    return 1;
  }
  const int32_t status = command->execute();
  if (status == kCommandBusy) return 0;
  if (status >= 0) {
    machine.changeState(idle_);
    machine.setCommand(command->cmdOk());
    return 1;
  }
  messageBox_->showError(static_cast<UINT>(static_cast<uint32_t>(status) & 0xFFFFu));
  machine.changeState(error_);
  return 1;
}

BOOL StateError::handle(IStateMachine& machine, ICommand* command) {
  if (!messageBox_->canceled() && !messageBox_->confirmed()) return 0;
  machine.changeState(idle_);
  machine.setCommand(command != nullptr ? command->cmdFail() : nullptr);
  return 1;
}

ScreenMachine::ScreenMachine(IDialog* messageBox)
    : idle_(ksWARDEN_UI_STATUS_WAIT_DLG, ksWARDEN_UI_STATUS_EXECUTE),
      waiting_(ksWARDEN_UI_STATUS_IDLE, ksWARDEN_UI_STATUS_EXECUTE),
      executing_(messageBox, ksWARDEN_UI_STATUS_IDLE, ksWARDEN_UI_STATUS_ERROR),
      error_(messageBox, ksWARDEN_UI_STATUS_IDLE) {
  machine_.addState(&idle_, ksWARDEN_UI_STATUS_IDLE);
  machine_.addState(&waiting_, ksWARDEN_UI_STATUS_WAIT_DLG);
  machine_.addState(&executing_, ksWARDEN_UI_STATUS_EXECUTE);
  machine_.addState(&error_, ksWARDEN_UI_STATUS_ERROR);
  machine_.changeState(ksWARDEN_UI_STATUS_IDLE);
}

}  // namespace UserIf
}  // namespace User
}  // namespace kest
