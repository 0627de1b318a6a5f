// The controller of the user-manager screen (UIManager): the paged user and role lists
// with the details of the selected entries, the operator's requests taken one at a
// time as commands of the screen's state machine (add, edit, delete and lock users, add,
// edit and delete roles, export, import), and the lock outputs that tell the HMI what
// the user logged in at the link's login block may do. The user manager checks every
// change itself; the locks only guide the HMI.
#pragma once
#include <cstdint>
#include "KsWarden.h"
#include "kest/Service.hpp"
#include "ui/Command.hpp"
#include "ui/ManagerCommands.hpp"
#include "ui/ManagerFiles.hpp"
#include "ui/ManagerLists.hpp"
#include "ui/RoleInfo.hpp"
#include "ui/StateMachine.hpp"

namespace kest {
namespace User {
namespace UserIf {

class UIManager {
 public:
  // Over the block's UIConnect and UISetup (read here only; a user page size outside
  // 1 to 20 is written back as 20) and the screen's reference to the login service.
  UIManager(KsWardenMgrUIConnectType* connection, KsWardenMgrUISetupType* setup, const LoginRef& login);
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  // One cycle with the bound login service as the caller holds it for the cycle (or
  // null); the state the machine is in.
  int32_t handle(IUserLoginService* login);

  const RoleInfo& roles() const { return roleInfo_; }

 private:
  static int32_t userPage(KsWardenMgrUISetupType* setup);
  static int32_t rolePage(const KsWardenMgrUISetupType* setup);
  ICommand* takeRequest_();
  void updateUILock_(bool admin, bool force);
  void updateRoleOptions_(bool admin, uint32_t handle);
  // The role pager, then the user pager; TRUE when one started its list command.
  bool pageLists_();

  ScreenMessageBox messageBox_;
  ScreenMachine machine_;
  RoleInfo roleInfo_;
  CommandUserDetail userDetail_;
  CommandUpdateUserList userList_;
  CommandAddUser addUser_;
  CommandDeleteUser deleteUser_;
  CommandLockUser lockUser_;
  CommandRoleDetail roleDetail_;
  CommandRoleList roleList_;
  CommandEditUser editUser_;
  CommandAddRole addRole_;
  CommandDeleteRole deleteRole_;
  CommandEditRole editRole_;
  CommandExport export_;
  CommandImport import_;
  CommandFileList fileList_;
  KsWardenMgrUIConnectType* connection_;
  Tavik::Pointer<IUserManagerService> manager_;
  int32_t level_ = -99;
  bool admin_ = false;
  const LoginRef& login_;
  UINT userSelection_;
  UINT roleSelection_;
  UINT lockUserSelection_ = 65535;
  UINT lockRoleIndex_ = 65535;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
