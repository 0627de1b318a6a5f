// The user-manager screen's controller.
#include "ui/ManagerScreen.hpp"
#include "KsWardenInternal.hpp"
#include "ui/ScreenText.hpp"

namespace kest {
namespace User {
namespace UserIf {

int32_t UIManager::userPage(KsWardenMgrUISetupType* setup) {
  if (setup->UserListSize == 0 || setup->UserListSize > 20) setup->UserListSize = 20;
  return setup->UserListSize;
}

int32_t UIManager::rolePage(const KsWardenMgrUISetupType* setup) {
  return setup->RoleListSize >= 1 && setup->RoleListSize <= 9 ? setup->RoleListSize : 9;
}

UIManager::UIManager(KsWardenMgrUIConnectType* connection, KsWardenMgrUISetupType* setup, const LoginRef& login)
    : messageBox_(&connection->MessageBox, &connection->DefaultLayerStatus),
      machine_(&messageBox_),
      userDetail_(&connection->User.List, &connection->User.Info, &roleInfo_),
      userList_(&connection->User.List, &userDetail_, userPage(setup), setup->ScrollWindow),
      addUser_(login, &connection->User.Create.Dialog, &connection->DefaultLayerStatus, &userList_, &roleInfo_),
      deleteUser_(login, &connection->User.Info, &messageBox_, &userList_),
      lockUser_(login, &connection->User.Info, &messageBox_, &userDetail_),
      roleDetail_(&connection->Role.List, &connection->Role.Info),
      roleList_(&connection->Role.List, &connection->Role.SelectList, &roleInfo_, &roleDetail_, rolePage(setup),
                setup->ScrollWindow),
      editUser_(login, &connection->User.Edit.Dialog, &connection->DefaultLayerStatus, &connection->User.Info,
                &userDetail_, &roleInfo_),
      addRole_(login, &connection->Role.Create.Dialog, &connection->DefaultLayerStatus, &roleList_),
      deleteRole_(login, &connection->Role.Info, &messageBox_, &roleList_),
      editRole_(login, &connection->Role.Edit.Dialog, &connection->DefaultLayerStatus, &connection->Role.Info,
                &roleDetail_, &roleInfo_),
      export_(login, connection, *setup),
      import_(login, connection, *setup),
      fileList_(&connection->Import.Dialog.List, *setup, &import_),
      connection_(connection),
      login_(login),
      userSelection_(connection->User.List.SelectedIndex),
      roleSelection_(connection->Role.List.SelectedIndex) {
  for (auto& name : connection->User.List.UserNames) name[0] = 0;
  for (auto& name : connection->Role.List.Names) name[0] = 0;
  connection->Role.List.SelectedIndex = 1;
  roleList_.execute();
  roleDetail_.execute();
  userList_.execute();
  userDetail_.execute();
  manager_ = Warden::findService<IUserManagerService>("kest.User");
}

ICommand* UIManager::takeRequest_() {
  if (noRequest_(*connection_)) return nullptr;
  KsWardenMgrUIConnectType& c = *connection_;
  struct Request {
    BOOL* flag;
    ICommand* command;
  } const requests[] = {
      {&c.User.Create.ShowDialog, &addUser_}, {&c.User.Edit.ShowDialog, &editUser_},
      {&c.User.Remove, &deleteUser_},         {&c.User.Lock, &lockUser_},
      {&c.Role.Create.ShowDialog, &addRole_}, {&c.Role.Remove, &deleteRole_},
      {&c.Role.Edit.ShowDialog, &editRole_},  {&c.Export.ShowDialog, &export_},
      {&c.Import.ShowDialog, &fileList_},
  };
  for (const Request& r : requests) {
    if (*r.flag) {
      *r.flag = 0;
      return r.command;
    }
  }
  if (c.User.List.SelectedIndex != userSelection_) {
    userSelection_ = c.User.List.SelectedIndex;
    return &userDetail_;
  }
  if (c.Role.List.SelectedIndex != roleSelection_) {
    roleSelection_ = c.Role.List.SelectedIndex;
    return &roleDetail_;
  }
  return nullptr;
}

void UIManager::updateRoleOptions_(bool admin, uint32_t handle) {
  KsWardenMgrUIUserType& u = connection_->User;
  u.Create.Dialog.RoleOption[0] = 0;
  u.Edit.Dialog.RoleOption[0] = 0;
  for (size_t k = 1; k < sizeof u.Create.Dialog.RoleOption; ++k) {
    const char* name = roleInfo_.getName(k - 1);
    const bool may = admin && name[0] != 0 && manager_ && manager_->canEditRole(handle, name);
    u.Create.Dialog.RoleOption[k] = may ? 0 : 1;
    u.Edit.Dialog.RoleOption[k] = may ? 0 : 1;
  }
}

void UIManager::updateUILock_(bool admin, bool force) {
  KsWardenMgrUIConnectType& c = *connection_;
  const uint32_t handle = sessionOf(login_);
  updateRoleOptions_(admin, handle);
  if (force || c.User.List.SelectedIndex != lockUserSelection_) {
    c.User.Create.Lock = admin ? 0 : 1;
    llvm::SmallString<64> name;
    appendUtf8(c.User.Info.UserName, name);
    c.User.Edit.Lock = admin && manager_ && manager_->canEditUser(handle, name.str()) ? 0 : 1;
    lockUserSelection_ = c.User.List.SelectedIndex;
  }
  if (force || c.Role.Info.Index != lockRoleIndex_) {
    c.Role.Edit.Lock =
        admin && manager_ && manager_->canEditRole(handle, roleInfo_.getName(c.Role.Info.Index)) ? 0 : 1;
    c.Role.Create.Lock = admin ? 0 : 1;
    lockRoleIndex_ = c.Role.Info.Index;
  }
}

bool UIManager::pageLists_() {
  StateMachine& machine = machine_.machine();
  if (roleList_.pager().pass(connection_->Role.List, roleList_.managerCounter())) {
    machine.setCommand(&roleList_);
    return true;
  }
  if (userList_.pager().pass(connection_->User.List, userList_.managerCounter())) {
    machine.setCommand(&userList_);
    return true;
  }
  return false;
}

int32_t UIManager::handleFully_(int32_t level, bool admin) {
  StateMachine& machine = machine_.machine();
  if (machine.command() == nullptr) {
    if (ICommand* command = takeRequest_()) {
      machine.setCommand(command);
      level_ = -99;
    } else {
      if (level != level_ || admin != admin_) {
        updateUILock_(admin, level_ != -99);
        level_ = level;
        admin_ = admin;
      }
    }
  }
  machine_.handle();
  if (machine.command() == nullptr && pageLists_()) machine.handle();
  return machine.stateNumber();
}

}  // namespace UserIf
}  // namespace User
}  // namespace kest
