// The user-manager screen's list and detail commands and the visitors they walk the
// user manager's users and roles with. The walks run under the manager's locks, so a
// visitor only copies what it shows.
#include "ui/ManagerLists.hpp"
#include <cstring>
#include "kest/user/UrsUser.hpp"
#include "kest/user/UserLog.hpp"
#include "ui/ScreenText.hpp"

namespace kest {
namespace User {
namespace UserIf {

namespace {

using Manager = IUserManagerService;

class UserListQuery final : public Manager::IUserQuery {
 public:
  UserListQuery(KsWardenMgrUIUserListType* list, int32_t capacity, int32_t skip)
      : list_(list), capacity_(capacity), skip_(skip) {}
  void onStart() override {}
  bool onUser(Manager::IUserInfo& user, Manager::IUserData&) override {
    if (seen_++ < skip_) return true;
    if (written_ < capacity_) {
      putWide(list_->UserNames[written_], user.identifier());
      list_->UserOptions[written_] = user.isActive() ? 0 : 1;
      ++written_;
    }
    return true;
  }
  void onEnd() override {
    for (int32_t i = written_; i < capacity_; ++i) clearText(list_->UserNames[i]);
  }
  int32_t seen() const { return seen_; }

 private:
  KsWardenMgrUIUserListType* list_;
  int32_t capacity_;
  int32_t skip_;
  int32_t seen_ = 0;
  int32_t written_ = 0;
};

// Over Role.List or Role.SelectList: entry 0 stays blank (the empty choice) and counts
// as written.
template <class List>
class RoleListQuery final : public Manager::IRoleQuery {
 public:
  RoleListQuery(List* list, RoleInfo* roles, int32_t capacity, int32_t skip)
      : list_(list), roles_(roles), capacity_(capacity), skip_(skip) {}
  void onStart() override {}
  bool onRole(Manager::IRoleInfo& role) override {
    if (roles_ != nullptr) {
      llvm::SmallString<64> name(role.identifier());
      roles_->addGroup(name.c_str(), role.userLevel());
    }
    ++seen_;
    if (seen_ > skip_ && written_ < capacity_) putWide(list_->Names[written_++], role.identifier());
    return true;
  }
  void onEnd() override {
    list_->MaxSelection = static_cast<UINT>(written_ > 0 ? written_ - 1 : 0);
    for (int32_t i = written_; i < capacity_; ++i) clearText(list_->Names[i]);
  }
  int32_t seen() const { return seen_; }

 private:
  List* list_;
  RoleInfo* roles_;
  int32_t capacity_;
  int32_t skip_;
  int32_t seen_ = 0;
  int32_t written_ = 1;
};

class UserDetailQuery final : public Manager::IUserQuery {
 public:
  UserDetailQuery(KsWardenMgrUIUserInfoType* info, uint32_t maxFails) : info_(info), maxFails_(maxFails) {}
  void onStart() override {}
  bool onUser(Manager::IUserInfo& user, Manager::IUserData& data) override {
    KsWardenMgrUIUserInfoType& i = *info_;
    putWide(i.UserName, user.identifier());
    for (uint32_t k = 0; k < Manager::kDataPairs; ++k) {
      const Manager::DataPair pair = user.additionalData(k);
      putWide(i.AdditionalData[k].Key, pair.first);
      putWide(i.AdditionalData[k].Value, pair.second);
    }
    copyStringRef(i.DisplayUnit, UrsUser::getPreferenceValue(user.preferences(), "/UNIT="));
    copyStringRef(i.Language, UrsUser::getPreferenceValue(user.preferences(), "/LANG="));
    i.Creation = data.created();
    i.FirstLogin = data.firstLogin();
    i.LastLogin = data.lastLogin();
    i.PasswordExpiration = data.pwdExpireDate();
    i.Expired = data.pwdExpired() ? 1 : 0;
    i.Locked = data.isLocked() ? 1 : 0;
    i.RemainingAttempts = static_cast<USINT>((maxFails_ - data.loginFails()) & 0xFFu);
    putWide(i.FullName, user.name());
    for (uint32_t k = 0; k < kRoles; ++k) {
      const llvm::StringRef role = user.role(k);
      if (role.empty()) break;
      roles_[k] = role;
      ++roleCount_;
    }
    return true;
  }
  void onEnd() override {}

  static constexpr uint32_t kRoles = 10;
  uint32_t roleCount() const { return roleCount_; }
  const char* role(uint32_t k) { return roles_[k].c_str(); }

 private:
  KsWardenMgrUIUserInfoType* info_;
  uint32_t maxFails_;
  llvm::SmallString<32> roles_[kRoles];
  uint32_t roleCount_ = 0;
};

class RoleDetailQuery final : public Manager::IRoleQuery {
 public:
  RoleDetailQuery(KsWardenMgrUIRoleInfoType* info, llvm::StringRef name) : info_(info), name_(name) {}
  void onStart() override { index_ = 0; }
  bool onRole(Manager::IRoleInfo& role) override {
    if (role.identifier() != name_) {
      ++index_;
      return true;
    }
    KsWardenMgrUIRoleInfoType& i = *info_;
    putWide(i.Name, role.identifier());
    i.Index = static_cast<UINT>(index_);
    i.Admin = role.isAdmin() ? 1 : 0;
    i.Level = role.userLevel();
    const Manager::Rights rights = role.userRights();
    for (uint32_t k = 0; k < Manager::kRightCount; ++k)
      i.AccessRights[k] = k < rights.size() ? shownRight(rights[k]) : ksWARDEN_ACCESS_UNDEFINED;
    found_ = true;
    return false;
  }
  void onEnd() override {
    if (found_) return;
    clearText(info_->Name);
    info_->Level = 0;
    info_->Admin = 0;
    for (auto& r : info_->AccessRights) r = ksWARDEN_ACCESS_UNDEFINED;
  }
  bool found() const { return found_; }

 private:
  KsWardenMgrUIRoleInfoType* info_;
  llvm::StringRef name_;
  uint32_t index_ = 0;
  bool found_ = false;
};

}  // namespace

int32_t CommandUserDetail::execute() {
  if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
  name_.clear();
  const UINT selected = list_->SelectedIndex;
  if (selected < sizeof list_->UserNames / sizeof list_->UserNames[0]) appendUtf8(list_->UserNames[selected], name_);
  UserDetailQuery query(info_, manager_->maxFailedLogins());
  const int32_t s = manager_->getUserInfo(name_.str(), query);
  if (s < 0) return s;
  for (uint32_t k = 0; k < UserDetailQuery::kRoles; ++k) {
    info_->Roles[k] = k < query.roleCount() ? static_cast<UINT>(roles_->getIndex(query.role(k)) + 1) : 0u;
  }
  return s;
}

int32_t CommandUpdateUserList::query_() {
  UserListQuery query(list_, pager_.capacity, pager_.offset);
  const int32_t s = manager_->traverseUsers(query);
  pager_.total = query.seen();
  return s;
}

int32_t CommandUpdateUserList::execute() {
  if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
  // The manager's counter is read before the users are: a change that lands while they
  // are read moves the counter past the one kept, so the next cycle reads them again.
  uint32_t counter = manager_->userUpdateCount();
  int32_t s = query_();
  if (s < 0) return s;
  if (pager_.pass(*list_, pager_.counter)) {
    counter = manager_->userUpdateCount();
    s = query_();
  }
  if (s >= 0) pager_.counter = counter;
  return s;
}

int32_t CommandRoleDetail::execute() {
  if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
  llvm::SmallString<64> name;
  const UINT selected = list_->SelectedIndex;
  if (selected < sizeof list_->Names / sizeof list_->Names[0]) appendUtf8(list_->Names[selected], name);
  RoleDetailQuery query(info_, name.str());
  const int32_t s = manager_->traverseRoles(query);
  if (s < 0) return s;
  return query.found() ? 0 : Code::ERR_ROLE_NOT_PRESENT;
}

int32_t CommandRoleList::execute() {
  if (!manager_) return kest::Code::SERVICE_NOT_FOUND;
  const uint32_t counter = manager_->roleUpdateCount();
  if (counter != pager_.counter) {
    pager_.counter = counter;
    roles_->reset();
    RoleListQuery<KsWardenMgrUIRoleSelectType> all(select_, roles_, 20, 0);
    manager_->traverseRoles(all);
  }
  RoleListQuery<KsWardenMgrUIRoleListType> page(list_, nullptr, pager_.capacity, pager_.offset);
  manager_->traverseRoles(page);
  pager_.total = page.seen();
  if (list_->SelectedIndex > list_->MaxSelection) list_->SelectedIndex = list_->MaxSelection;
  return 0;
}

}  // namespace UserIf
}  // namespace User
}  // namespace kest
