// Roles: setters that start one background write, the configuration entry, removal.
#include "kest/user/Role.hpp"
#include "kest/Service.hpp"
#include "kest/user/UserLog.hpp"

namespace kest {
namespace User {

Role::Role(const Tavik::Pointer<IService>& manager, llvm::StringRef identifier, uint32_t rightCount)
    : level_(-1), admin_(false), identifier_(identifier), manager_(manager) {
  rights_.assign(rightCount, IUserManagerService::RIGHT_UNDEFINED);
}

Role::Role(const Tavik::Pointer<IService>& manager, llvm::StringRef identifier, int32_t level, bool admin,
           llvm::ArrayRef<Right> rights)
    : level_(level), admin_(admin), identifier_(identifier), rights_(rights.begin(), rights.end()), manager_(manager) {}

Role::~Role() = default;

void Role::startSave_() {
  if (removed_.load()) return;
  bool expected = false;
  if (!savePending_.compare_exchange_strong(expected, true)) return;
  writeJob_.pending = LockPointer<Role>(this);
  IComService* com = kestCom::get();
  int32_t st = com != nullptr ? com->enqueue(&writeJob_, nullptr, 0, 0) : kest::Code::COM_NOT_AVAILABLE;
  if (st < 0) {
    savePending_.store(false);
    logFailure(Event::ROLE_CONFIG_WRITE, st, identifier_.c_str());
    writeJob_.pending.reset();  // may destroy the role: nothing after this
  }
}

void Role::setUserLevel(int32_t level) {
  if (level_.exchange(level) != level) startSave_();
}

void Role::setAdminRights(bool admin) {
  if (admin_.exchange(admin) != admin) startSave_();
}

Status Role::setUserRight(uint32_t index, Right right) {
  if (index >= rights_.size()) return Code::ERR_RIGHT_INDEX;
  if (rights_[index] == right) return 0;
  rights_[index] = right;
  startSave_();
  return 0;
}

void Role::buildArrayString_(char* buffer, uint32_t index) {
  char* p = buffer;
  *p++ = '[';
  if (index >= 10) *p++ = static_cast<char>('0' + (index / 10) % 10);
  *p++ = static_cast<char>('0' + index % 10);
  *p++ = ']';
  *p = '\0';
}

Status Role::readConfig(const IdIndex* index) {
  UserConfigRead read;
  Status st = read.init(DOMAIN_GROUPS, identifier_.c_str(), index);
  if (st < 0) return st;
  IConfigReader& r = *read.reader();
  level_.store(r.property("level").getInt32(0));
  admin_.store(r.property("admin").getBool(false));
  if (r.enterGroup("rights") >= 0 && !rights_.empty()) {
    char key[8];
    for (uint32_t i = 0; i < rights_.size(); ++i) {
      buildArrayString_(key, i);
      IConfigProperty& p = r.property(key);
      if (!p.exists()) break;
      rights_[i] = RightConversion::userRightFromText(p.getText(""));
    }
  }
  r.leaveGroup();
  return 0;
}

Status Role::writeConfigData(UserConfigAccess& access, llvm::StringRef identifier, int32_t level, bool admin,
                             llvm::ArrayRef<Right> rights) {
  Status st = access.setText("id", identifier);
  if (st >= 0) st = access.setInt("level", level);
  if (st >= 0) st = access.setBool("admin", admin);
  if (st < 0) return st;
  IConfigAccessor& a = *access.accessor();
  st = a.createGroup("rights");
  char key[8];
  for (uint32_t i = 0; st >= 0 && i < rights.size(); ++i) {
    buildArrayString_(key, i);
    st = a.setProperty(key, RightConversion::userRightToText(rights[i]), IConfigReader::STRING);
  }
  a.leaveGroup();
  return st;
}

Status Role::writeConfig() {
  savePending_.store(false);
  UserConfigAccess access;
  Status st = access.init(DOMAIN_GROUPS, identifier_.c_str(), false);
  if (st < 0) return st;
  llvm::SmallVector<Right, 20> rights(rights_.begin(), rights_.end());
  return writeConfigData(access, identifier_, level_.load(), admin_.load(), rights);
}

Status Role::deleteConfig() {
  UserConfigAccess access;
  Status st = access.init(DOMAIN_GROUPS, identifier_.c_str(), false);
  if (st >= 0) st = access.erase();
  if (st >= 0) st = access.save();
  return st;
}

void Role::remove() {
  removed_.store(true);
  if (!deleteJob_.role) deleteJob_.role = LockPointer<Role>(this);
  IComService* com = kestCom::get();
  int32_t st = com != nullptr ? com->enqueue(&deleteJob_, nullptr, 0, 0) : kest::Code::COM_NOT_AVAILABLE;
  if (st < 0) {
    logFailure(Event::ROLE_CONFIG_DELETE, st, identifier_.c_str());
    deleteJob_.role.reset();  // may destroy the role: nothing after this
  }
}

namespace Internal {

int32_t RoleProxy::execute() {
  LockPointer<Role> held;
  std::swap(held, pending);
  Status st = role_.writeConfig();
  if (st >= 0) {
    UserConfigAccess access;
    st = access.save();
  }
  if (st < 0) logFailure(Event::ROLE_CONFIG_WRITE, st, role_.identifier().str().c_str());
  return 0;  // `held` goes last: the role (and this job) may end with it
}

int32_t RoleDeleteProxy::execute() {
  LockPointer<Role> held = role;
  role.reset();
  if (held) {
    Status st = held->deleteConfig();
    if (st < 0) logFailure(Event::ROLE_CONFIG_DELETE, st, held->identifier().str().c_str());
  }
  return 0;
}

}  // namespace Internal

}  // namespace User
}  // namespace kest
