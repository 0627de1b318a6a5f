// The user and role commands of the user-manager screen.
#include "ui/ManagerCommands.hpp"
#include <memory>
#include <string>
#include <vector>
#include "kest/user/UserLog.hpp"
#include "ui/BackgroundCall.hpp"
#include "ui/ScreenText.hpp"

namespace kest {
namespace User {
namespace UserIf {

namespace {

using Manager = IUserManagerService;

// The internal form of a public user-management code, as the commands return it.
constexpr int32_t internal(KsWardenErrorEnum code) { return static_cast<int32_t>(code) - UserLog::OFFSET_PUBLIC; }
constexpr int32_t kRoleIndexNotOk = internal(ksWARDEN_ERR_ROLE_INDEX_NOT_OK);
constexpr int32_t kPasswordConfirm = internal(ksWARDEN_ERR_PASSWORD_CONFIRM);

bool isError(int32_t status) { return (static_cast<uint32_t>(status) >> 30) == 3u; }

// The 20 rights of a role dialog as the manager takes them: 0 to 4 as they are, any
// other value 0.
struct SentRights {
  template <class Dlg>
  explicit SentRights(const Dlg& d) {
    for (uint32_t i = 0; i < Manager::kRightCount; ++i) {
      const uint32_t r = static_cast<uint32_t>(d.AccessRights[i]);
      rights[i] = static_cast<Manager::UserRightEnum>(r <= Manager::RIGHT_FULL ? r : Manager::RIGHT_UNDEFINED);
    }
  }
  Manager::Rights get() const { return Manager::Rights(rights, Manager::kRightCount); }
  Manager::UserRightEnum rights[Manager::kRightCount];
};

// What the logged-in user may grant, shown in a role dialog.
template <class Dlg>
void showLimits(Dlg& d, const LoginRef& login) {
  Tavik::Pointer<IUserLoginService> l = login.lock();
  d.LevelLimit = (l ? l->actUserLevel() : 0) - 1;
  for (uint32_t i = 0; i < Manager::kRightCount; ++i)
    d.AccessRightsLimit[i] = l ? shownRight(l->actUserRight(i)) : ksWARDEN_ACCESS_UNDEFINED;
}

template <size_t N>
llvm::SmallString<64> utf8(const WCHAR_T (&field)[N]) {
  llvm::SmallString<64> s;
  appendUtf8(field, s);
  return s;
}

}  // namespace

// ---- add and edit user ----

UserDialogCommand::~UserDialogCommand() { wipePassword_(); }

void UserDialogCommand::passwordFeedback() {
  KsWardenMgrUICreateDlgType& d = *dialog_;
  if (!manager_) return;
  appendUtf8(d.NewPassword, password_);
  const Manager::PasswordCriteriaEnum c = manager_->checkPasswordStrength(llvm::StringRef(password_.data(), password_.size()));
  wipePassword_();
  d.CriteriaNotMet = static_cast<KsWardenUIPasswordCriteriaEnum>(c);
  d.NewPasswordOk = c == Manager::CRITERIA_NONE ? 1 : 0;
  d.ConfirmPasswordOk = c == Manager::CRITERIA_NONE && sameText(d.NewPassword, d.ConfirmPassword) ? 1 : 0;
}

int32_t UserDialogCommand::roleNames_() {
  roleNames.clear();
  for (UINT position : dialog_->Roles) {
    if (position == 0) continue;
    if (position > roles_->size()) {
      roleNames.clear();
      return kRoleIndexNotOk;
    }
    roleNames.push_back(roles_->getName(position - 1));
  }
  return 0;
}

void UserDialogCommand::userTexts_() {
  KsWardenMgrUICreateDlgType& d = *dialog_;
  userName.clear();
  fullName.clear();
  appendUtf8(d.UserName, userName);
  appendUtf8(d.FullName, fullName);
  preferences = "/LANG=";
  preferences += textOf(d.Language);
  preferences += " /UNIT=";
  preferences += textOf(d.DisplayUnit);
  AdditionalPair typed[kAdditionalPairs];
  for (uint32_t i = 0; i < kAdditionalPairs; ++i) {
    appendUtf8(d.AdditionalData[i].Key, typed[i].key);
    appendUtf8(d.AdditionalData[i].Value, typed[i].value);
  }
  Internal::AdditionalDataHelper::validateAdditionalData(typed, checked_);
  data.clear();
  for (auto& p : checked_) data.emplace_back(p.key.str(), p.value.str());
}

CommandAddUser::CommandAddUser(const LoginRef& login, KsWardenMgrUICreateDlgType* dialog, UINT* defaultLayerStatus,
                               CommandUpdateUserList* list, const RoleInfo* roles)
    : UserDialogCommand(login, dialog, defaultLayerStatus, roles), list_(list),
      result_(SharedResult::create()) {}

CommandAddUser::~CommandAddUser() { result_->release(); }

void CommandAddUser::init() {
  KsWardenMgrUICreateDlgType& d = *dialog_;
  for (UINT& position : d.Roles) {
    if (position != 0 && (position > 9 || d.RoleOption[position] == 1)) position = 0;
  }
}

BOOL CommandAddUser::dialogConfirm() {
  passwordFeedback();
  if (manager_) dialog_->UserNameOk = manager_->checkUserNameOk(utf8(dialog_->UserName).str()) ? 1 : 0;
  return closeOn(dialog_->Confirm);
}

// Everything the operator typed; the chosen roles stay.
void CommandAddUser::clearEntries_() {
  KsWardenMgrUICreateDlgType& d = *dialog_;
  clearText(d.UserName);
  clearText(d.FullName);
  for (auto& p : d.AdditionalData) {
    clearText(p.Key);
    clearText(p.Value);
  }
  clearText(d.NewPassword);
  clearText(d.ConfirmPassword);
  clearText(d.Language);
  clearText(d.DisplayUnit);
}

BOOL CommandAddUser::dialogCancel() {
  if (!closeOn(dialog_->Cancel)) return 0;
  clearEntries_();
  return 1;
}

int32_t CommandAddUser::execute() {
  KsWardenMgrUICreateDlgType& d = *dialog_;
  if (!result_->running() && !result_->done()) {
    const int32_t s = roleNames_();
    if (s < 0) return s;
    if (!sameText(d.NewPassword, d.ConfirmPassword)) {
      clearText(d.ConfirmPassword);
      return kPasswordConfirm;
    }
    userTexts_();
    appendUtf8(d.NewPassword, password_);
    clearText(d.NewPassword);
    clearText(d.ConfirmPassword);
    if (!manager_) {
      wipePassword_();
      return kest::Code::SERVICE_NOT_FOUND;
    }
    result_->reset();
    manager_->addUser(sessionOf(login_), userName.str(), llvm::StringRef(password_.data(), password_.size()),
                      fullName.str(), preferences.str(), roleNames, data, result_->handOut());
    wipePassword_();
  }
  const int32_t s = result_->collect(kCommandBusy);
  if (s == kCommandBusy) return s;
  if (isError(s)) {
    clearText(d.NewPassword);
    clearText(d.ConfirmPassword);
  } else {
    clearEntries_();
  }
  return s;
}

void CommandEditUser::prepare() {
  KsWardenMgrUICreateDlgType& d = *dialog_;
  std::memcpy(d.UserName, info_->UserName, sizeof d.UserName);
  std::memcpy(d.FullName, info_->FullName, sizeof d.FullName);
  std::memcpy(d.Language, info_->Language, sizeof d.Language);
  std::memcpy(d.DisplayUnit, info_->DisplayUnit, sizeof d.DisplayUnit);
  std::memcpy(d.AdditionalData, info_->AdditionalData, sizeof d.AdditionalData);
  std::memcpy(d.Roles, info_->Roles, sizeof d.Roles);
  clearText(d.NewPassword);
  clearText(d.ConfirmPassword);
}

BOOL CommandEditUser::dialogConfirm() {
  passwordFeedback();
  return closeOn(dialog_->Confirm);
}

CommandEditUser::~CommandEditUser() { changing_->release(); }

int32_t CommandEditUser::execute() {
  if (changing_->running()) return kCommandBusy;
  if (changing_->done()) return changing_->collect(kCommandBusy);
  KsWardenMgrUICreateDlgType& d = *dialog_;
  const int32_t s = roleNames_();
  if (s < 0) return s;
  if (d.NewPassword[0] != 0 && !sameText(d.NewPassword, d.ConfirmPassword)) return kPasswordConfirm;
  if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
  wipePassword_();
  appendUtf8(d.NewPassword, password_);
  userTexts_();
  int32_t changed = 0;
  if (password_.empty()) {
    changed = manager_->changeUserData(sessionOf(login_), userName.str(), llvm::StringRef(), fullName.str(),
                                       preferences.str(), roleNames, data);
  } else {
    // A new password's key takes far longer than a cycle: the change runs as a job, on
    // copies of the texts.
    struct Texts {
      std::string name, fullName, preferences;
      std::vector<std::string> roles;
      std::vector<std::pair<std::string, std::string>> data;
    };
    auto texts = std::make_shared<Texts>();
    texts->name = userName.str().str();
    texts->fullName = fullName.str().str();
    texts->preferences = preferences.str().str();
    for (llvm::StringRef r : roleNames) texts->roles.push_back(r.str());
    for (const auto& p : data) texts->data.emplace_back(p.first.str(), p.second.str());
    Tavik::Pointer<IUserManagerService> manager = manager_;
    const uint32_t session = sessionOf(login_);
    BackgroundCall::post(
        [manager, session, texts](llvm::StringRef secret) {
          llvm::SmallVector<llvm::StringRef, 10> roles(texts->roles.begin(), texts->roles.end());
          llvm::SmallVector<IUserManagerService::DataPair, 10> pairs;
          for (const auto& p : texts->data) pairs.emplace_back(p.first, p.second);
          return manager->changeUserData(session, texts->name, secret, texts->fullName, texts->preferences, roles,
                                         pairs);
        },
        llvm::StringRef(password_.data(), password_.size()), changing_->handOut());
    changed = changing_->running() ? kCommandBusy : changing_->collect(kCommandBusy);
  }
  wipePassword_();
  // Handed over: the password leaves the dialog as well (the dialog empties it anyway
  // when it opens for the next user).
  clearText(d.NewPassword);
  clearText(d.ConfirmPassword);
  return changed;
}

// ---- the questions ----

BOOL CommandDeleteUser::showDialog() {
  box_->show(ksWARDEN_MSG_CONFIRM_DELETE);
  return 1;
}

int32_t CommandDeleteUser::execute() {
  if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
  return manager_->removeUser(sessionOf(login_), utf8(info_->UserName).str());
}

BOOL CommandLockUser::showDialog() {
  box_->show(info_->Locked ? ksWARDEN_MSG_CONFIRM_UNLOCK : ksWARDEN_MSG_CONFIRM_LOCK);
  return 1;
}

int32_t CommandLockUser::execute() {
  if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
  const llvm::SmallString<64> name = utf8(info_->UserName);
  return info_->Locked ? manager_->unlockUser(sessionOf(login_), name.str())
                       : manager_->lockUser(sessionOf(login_), name.str());
}

BOOL CommandDeleteRole::showDialog() {
  box_->show(ksWARDEN_MSG_CONFIRM_ROLE_DELETE);
  return 1;
}

int32_t CommandDeleteRole::execute() {
  if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
  return manager_->removeRole(sessionOf(login_), utf8(info_->Name).str());
}

// ---- roles ----

CommandAddRole::CommandAddRole(const LoginRef& login, KsWardenMgrUIRoleCreateDlgType* dialog, UINT* defaultLayerStatus,
                               CommandRoleList* list)
    : CommandMgrDlgBase(login, dialog, defaultLayerStatus), list_(list), result_(SharedResult::create()) {}

CommandAddRole::~CommandAddRole() { result_->release(); }

void CommandAddRole::init() {
  KsWardenMgrUIRoleCreateDlgType& d = *dialog_;
  clearText(d.Name);
  for (auto& r : d.AccessRights) r = ksWARDEN_ACCESS_UNDEFINED;
  showLimits(d, login_);
  d.Level = 0;
  d.Admin = 0;
}

int32_t CommandAddRole::execute() {
  KsWardenMgrUIRoleCreateDlgType& d = *dialog_;
  if (!result_->running() && !result_->done()) {
    if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
    const SentRights rights(d);
    result_->reset();
    manager_->addRole(sessionOf(login_), utf8(d.Name).str(), d.Level, d.Admin != 0, rights.get(), result_->handOut());
  }
  return result_->collect(kCommandBusy);
}

void CommandEditRole::prepare() {
  KsWardenMgrUIRoleDlgType& d = *dialog_;
  std::memcpy(d.Name, info_->Name, sizeof d.Name);
  std::memcpy(d.AccessRights, info_->AccessRights, sizeof d.AccessRights);
  d.Index = info_->Index;
  d.Level = info_->Level;
  d.Admin = info_->Admin;
  showLimits(d, login_);
}

int32_t CommandEditRole::execute() {
  KsWardenMgrUIRoleDlgType& d = *dialog_;
  if (d.Index >= roles_->size()) return kRoleIndexNotOk;
  if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
  // The role is named by the table, not by the dialog: it keeps its name.
  const SentRights rights(d);
  return manager_->changeRoleData(sessionOf(login_), roles_->getName(d.Index), d.Level, d.Admin != 0, rights.get());
}

}  // namespace UserIf
}  // namespace User
}  // namespace kest
