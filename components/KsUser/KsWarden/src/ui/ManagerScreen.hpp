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

  // One cycle with the bound login service as the caller holds it for the cycle; the
  // state the machine is in. The usual cycle (a resting machine, no request, the
  // session's level and admin flag and both lists as shown) has nothing to do.
  // `own` is the library's own service when the login service is that (its words are
  // read inline), else null; `c` is the UIConnect the controller was built over, as the
  // caller has it at hand.
  int32_t handle(IUserLoginService& login, LoginService* own, const KsWardenMgrUIConnectType& c) {
    const bool quiet = machine_.resting() && noRequest_(c) &&
                       roleList_.pager().quiet(c.Role.List, roleList_.managerCounter()) &&
                       userList_.pager().quiet(c.User.List, userList_.managerCounter());
    const int32_t level = own != nullptr ? own->actUserLevel() : login.actUserLevel();
    const bool admin = own != nullptr ? own->actAdmin() : login.actAdmin();
    if (quiet && level == level_ && admin == admin_) return ksWARDEN_UI_STATUS_IDLE;
    return handleFully_(level, admin);
  }

  const RoleInfo& roles() const { return roleInfo_; }

 private:
  static int32_t userPage(KsWardenMgrUISetupType* setup);
  static int32_t rolePage(const KsWardenMgrUISetupType* setup);
  int32_t handleFully_(int32_t level, bool admin);
  ICommand* takeRequest_();
  // TRUE while no request flag is set and neither selection changed.
  bool noRequest_(const KsWardenMgrUIConnectType& c) const {
    return !(c.User.Create.ShowDialog | c.User.Edit.ShowDialog | c.User.Remove | c.User.Lock |
             c.Role.Create.ShowDialog | c.Role.Remove | c.Role.Edit.ShowDialog | c.Export.ShowDialog |
             c.Import.ShowDialog) &&
           c.User.List.SelectedIndex == userSelection_ && c.Role.List.SelectedIndex == roleSelection_;
  }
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
