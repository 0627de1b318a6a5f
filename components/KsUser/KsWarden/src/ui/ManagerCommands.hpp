// The user and role commands of the user-manager screen: add and edit through their
// dialogs, delete and lock (or unlock) after a question in the screen's message box.
// Every change goes to the user manager in the name of the session of the login block
// on the screen's link, and the manager checks the rights. The commands that complete
// in the background hand the manager a counted receiver, so an answer after the screen
// went reaches nothing freed.
#pragma once
#include <cstdint>
#include "KsWarden.h"
#include "kest/user/UserConfig.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "ui/Command.hpp"
#include "ui/Dialog.hpp"
#include "ui/ManagerLists.hpp"
#include "ui/RoleInfo.hpp"
#include "ui/ScreenText.hpp"
#include "ui/SharedResult.hpp"

namespace kest {
namespace User {
namespace UserIf {

using UserDialog = CommandMgrDlgBase<KsWardenMgrUICreateDlgType>;

// What add and edit share: the password feedback while the dialog is open and the
// texts they send, converted from the dialog (the password's copy wiped once sent).
class UserDialogCommand : public UserDialog {
 public:
  UserDialogCommand(const LoginRef& login, KsWardenMgrUICreateDlgType* dialog, UINT* defaultLayerStatus,
                    const RoleInfo* roles)
      : UserDialog(login, dialog, defaultLayerStatus), roles_(roles) {}
  ~UserDialogCommand() override;

 protected:
  // The password rules and confirmation shown while the dialog is open.
  void passwordFeedback();
  // The role names of the dialog's positions; 0xC0926013 for a position beyond RoleInfo.
  int32_t roleNames_();
  // User name, full name, preferences and the checked additional data in UTF-8.
  void userTexts_();
  void wipePassword_() { wipe(password_); }

  const RoleInfo* roles_;
  llvm::SmallVector<llvm::StringRef, 10> roleNames;
  llvm::SmallString<64> userName;
  llvm::SmallString<128> fullName;
  llvm::SmallString<64> preferences;
  llvm::SmallVector<char, 64> password_;
  llvm::SmallVector<IUserManagerService::DataPair, 10> data;

 private:
  AdditionalPair checked_[kAdditionalPairs];
};

class CommandAddUser final : public UserDialogCommand {
 public:
  CommandAddUser(const LoginRef& login, KsWardenMgrUICreateDlgType* dialog, UINT* defaultLayerStatus,
                 CommandUpdateUserList* list, const RoleInfo* roles);
  ~CommandAddUser() override;
  BOOL dialogConfirm() override;
  BOOL dialogCancel() override;
  int32_t execute() override;
  ICommand* cmdOk() override { return list_; }
  ICommand* cmdFail() override { return this; }
  void init() override;

 private:
  void clearEntries_();

  CommandUpdateUserList* list_;
  SharedResult* result_;
};

class CommandEditUser final : public Reopening<UserDialogCommand> {
 public:
  CommandEditUser(const LoginRef& login, KsWardenMgrUICreateDlgType* dialog, UINT* defaultLayerStatus,
                  const KsWardenMgrUIUserInfoType* info, CommandUserDetail* detail, const RoleInfo* roles)
      : Reopening(login, dialog, defaultLayerStatus, roles),
        info_(info),
        detail_(detail),
        changing_(SharedResult::create()) {}
  ~CommandEditUser() override;
  CommandEditUser(const CommandEditUser&) = delete;
  CommandEditUser& operator=(const CommandEditUser&) = delete;
  BOOL dialogConfirm() override;
  // With a new password the change runs as a background job (busy until it ends).
  int32_t execute() override;
  ICommand* cmdOk() override { return detail_; }

 protected:
  void prepare() override;

 private:
  const KsWardenMgrUIUserInfoType* info_;
  CommandUserDetail* detail_;
  SharedResult* changing_;
};

// Delete, lock and role delete: a question in the message box, then one call.
class QuestionCommand : public CommandMgrBase {
 public:
  QuestionCommand(const LoginRef& login, IDialog* messageBox) : CommandMgrBase(login), box_(messageBox) {}
  BOOL dialogConfirm() override { return box_->confirmed(); }
  BOOL dialogCancel() override { return box_->canceled(); }
  ICommand* cmdFail() override { return nullptr; }

 protected:
  IDialog* box_;
};

class CommandDeleteUser final : public QuestionCommand {
 public:
  CommandDeleteUser(const LoginRef& login, const KsWardenMgrUIUserInfoType* info, IDialog* messageBox,
                    CommandUpdateUserList* list)
      : QuestionCommand(login, messageBox), info_(info), list_(list) {}
  BOOL showDialog() override;
  int32_t execute() override;
  ICommand* cmdOk() override { return list_; }

 private:
  const KsWardenMgrUIUserInfoType* info_;
  CommandUpdateUserList* list_;
};

class CommandLockUser final : public QuestionCommand {
 public:
  CommandLockUser(const LoginRef& login, const KsWardenMgrUIUserInfoType* info, IDialog* messageBox,
                  CommandUserDetail* detail)
      : QuestionCommand(login, messageBox), info_(info), detail_(detail) {}
  BOOL showDialog() override;
  int32_t execute() override;
  ICommand* cmdOk() override { return detail_; }

 private:
  const KsWardenMgrUIUserInfoType* info_;
  CommandUserDetail* detail_;
};

class CommandDeleteRole final : public QuestionCommand {
 public:
  CommandDeleteRole(const LoginRef& login, const KsWardenMgrUIRoleInfoType* info, IDialog* messageBox,
                    CommandRoleList* list)
      : QuestionCommand(login, messageBox), info_(info), list_(list) {}
  BOOL showDialog() override;
  int32_t execute() override;
  ICommand* cmdOk() override { return list_; }

 private:
  const KsWardenMgrUIRoleInfoType* info_;
  CommandRoleList* list_;
};

class CommandAddRole final : public CommandMgrDlgBase<KsWardenMgrUIRoleCreateDlgType> {
 public:
  CommandAddRole(const LoginRef& login, KsWardenMgrUIRoleCreateDlgType* dialog, UINT* defaultLayerStatus,
                 CommandRoleList* list);
  ~CommandAddRole() override;
  int32_t execute() override;
  ICommand* cmdOk() override { return list_; }
  ICommand* cmdFail() override { return this; }
  void init() override;

 private:
  CommandRoleList* list_;
  SharedResult* result_;
};

class CommandEditRole final : public Reopening<CommandMgrDlgBase<KsWardenMgrUIRoleDlgType>> {
 public:
  CommandEditRole(const LoginRef& login, KsWardenMgrUIRoleDlgType* dialog, UINT* defaultLayerStatus,
                  const KsWardenMgrUIRoleInfoType* info, CommandRoleDetail* detail, const RoleInfo* roles)
      : Reopening(login, dialog, defaultLayerStatus), info_(info), detail_(detail), roles_(roles) {}
  int32_t execute() override;
  ICommand* cmdOk() override { return detail_; }

 protected:
  void prepare() override;

 private:
  const KsWardenMgrUIRoleInfoType* info_;
  CommandRoleDetail* detail_;
  const RoleInfo* roles_;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
