// A role: a level, an administrator flag and access rights per index. It exists by
// name in the controller's user store and with its data in the configuration section
// "Groups" (group found by "id": "level", "admin", and "rights" with "[0]".."[19]" as
// right texts). Changes are made in memory at once and written by the role's own write
// job in the background (one job for a burst of changes); removal erases the entry by
// the role's delete job. Both jobs keep the role alive until they have run.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IService.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/Status.hpp"
#include "kest/user/LockPointer.hpp"
#include "kest/user/UserConfig.hpp"
#include "kest/user/UserManagerService.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "zr/race_marks.h"

namespace kest {
namespace User {

class Role;

namespace Internal {
// The write job. While posted it holds a count on its role, so that a role dropped by
// everybody else meanwhile is written and then destroyed, never run on after its end.
class RoleProxy : public IFunction {
 public:
  explicit RoleProxy(Role& role) : role_(role) {}
  int32_t execute() override;
  LockPointer<Role> pending;

 private:
  Role& role_;
};
class RoleDeleteProxy : public IFunction {
 public:
  int32_t execute() override;
  LockPointer<Role> role;
};
}  // namespace Internal

class Role : public IUserManagerService::IRoleInfo {
 public:
  using Right = IUserManagerService::UserRightEnum;

  // From the store: level -1, not admin, `rightCount` rights undefined.
  Role(const Tavik::Pointer<IService>& manager, llvm::StringRef identifier, uint32_t rightCount);
  // A new role.
  Role(const Tavik::Pointer<IService>& manager, llvm::StringRef identifier, int32_t level, bool admin,
       llvm::ArrayRef<Right> rights);
  ~Role() override;
  Role(const Role&) = delete;
  Role& operator=(const Role&) = delete;

  llvm::StringRef identifier() const override { return identifier_; }
  int32_t userLevel() const override { return level_.load(std::memory_order_relaxed); }
  llvm::ArrayRef<Right> userRights() const override { return rights_; }
  bool isAdmin() const override { return admin_.load(std::memory_order_relaxed); }

  void setUserLevel(int32_t level);
  void setAdminRights(bool admin);
  // 0xC092600E for an index beyond the rights.
  Status setUserRight(uint32_t index, Right right);
  // With an index of the section "Groups", the entry is found there.
  Status readConfig(const IdIndex* index = nullptr);
  void saveConfig() { startSave_(); }
  Status writeConfig();
  Status deleteConfig();
  void remove();
  bool removed() const { return removed_.load(); }
  bool savePending() const { return savePending_.load(); }

  static Status writeConfigData(UserConfigAccess& access, llvm::StringRef identifier, int32_t level, bool admin,
                                llvm::ArrayRef<Right> rights);
  // "[" index "]" and a NUL (one digit below 10, else two).
  static void buildArrayString_(char* buffer, uint32_t index);

  int32_t acquire() { return count_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  int32_t release() {
    zr_race_before(&count_);  // the holders' last accesses, before the last one deletes
    int32_t n = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n <= 0) {
      zr_race_after(&count_);
      delete this;
    }
    return n;
  }

 private:
  void startSave_();

  std::atomic<int32_t> count_{0};
  std::atomic<int32_t> level_;
  std::atomic<bool> savePending_{false};
  std::atomic<bool> admin_;
  Internal::RoleProxy writeJob_{*this};
  Internal::RoleDeleteProxy deleteJob_;
  llvm::SmallString<40> identifier_;
  llvm::SmallVector<Right, 20> rights_;
  Tavik::Pointer<IService> manager_;
  std::atomic<bool> removed_{false};
};

}  // namespace User
}  // namespace kest
