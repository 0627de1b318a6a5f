// The import of a user database document (the layout of UrsExport.hpp) into the
// controller's user store and the user-management configuration, and the check pass
// that lists which of the document's users and roles exist already.
//
// Import modes, one for users and one for roles: 0 none, 1 only entries the user
// manager does not hold, 2 all, 3 all (the check pass leaves default users out), 4 only
// entries the manager holds, 5 all, then the store entries of that kind that the
// document does not hold are removed (only when the document has the kind's group; the
// store's "__AUDITLISTENER__" and users with an open session always stay). Any other
// value imports nothing of that kind. Roles go first, then users; every entry is
// verified by its check value unless unchecked, and a failing entry does not stop the
// others. Users are created only when missing and then changed in place, so a failing
// step never loses a user; a user created without a password ("Ext" entries carry one)
// cannot log in until an administrator sets one. The manager reloads its users and
// roles at the end.
//
// Both run as jobs of the communication service's background context, one at a time
// per export service.
#pragma once
#include <cstdint>
#include "kest/Status.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/user/URS/UserFunction.hpp"
#include "kest/user/UserConfig.hpp"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "zr/user.h"
#include "zr/xml.h"

namespace kest {
namespace User {

class Manager;

enum ImportMode : uint32_t {
  IMPORT_SKIP = 0,
  IMPORT_IGNORE_EXISTING = 1,
  IMPORT_OVERWRITE = 2,
  IMPORT_OVERWRITE_NO_DEFAULT = 3,
  IMPORT_OVERWRITE_ONLY = 4,
  IMPORT_REMOVE_EXISTING = 5,
};

using NameList = llvm::ArrayRef<llvm::StringRef>;

class UrsImport : public UserFunction {
 public:
  UrsImport(Manager& manager, const Tavik::Pointer<IDataService>& data) : manager_(manager), data_(data) {}
  ~UrsImport() override;

  // The settings of the next run (set by the export service before each post).
  void setModes(uint32_t userMode, uint32_t roleMode) {
    userMode_ = userMode;
    roleMode_ = roleMode;
  }
  void setSkipLists(NameList roles, NameList users) {
    roleSkip_ = roles;
    userSkip_ = users;
  }
  void setHandle(uint32_t handle) { handle_ = handle; }
  void setUnchecked(bool unchecked) { unchecked_ = unchecked; }
  void setResetRemanent(bool reset) { resetRemanent_ = reset; }
  // The document loaded by a check pass (empty: the run loads the file itself).
  void setDocument(const Tavik::Pointer<IData>& doc) { doc_ = doc; }

  // 0xC092601C (and nothing read) without the raw user property setter; 0 without a
  // data service; else the result of import_, with the store's change hook quiet.
  int32_t execute() override;
  // 0 or the reload's status; 0xC092601D the file cannot be loaded, 0xC0926029 wrong
  // type, version or header check, 0xC092601C an entry failed.
  Status import_();

 private:
  bool excluded_(uint32_t mode, bool exists) const;
  // The group "Roles" or "Users" of the root the cursor stands on: every entry in
  // document order, then the removal of mode 5.
  Status importGroup_(IDataNodeReader& r, bool users);
  bool importRole_(IDataNodeReader& r, llvm::StringRef name);
  bool importUser_(IDataNodeReader& r, llvm::StringRef name);
  bool writeUserConfig_(IDataNodeReader& r, llvm::StringRef name);
  Status removeMissing_(IDataNodeReader& group, bool users);

  Manager& manager_;
  Tavik::Pointer<IDataService> data_;
  Tavik::Pointer<IData> doc_;
  uint32_t userMode_ = IMPORT_OVERWRITE;
  uint32_t roleMode_ = IMPORT_OVERWRITE;
  NameList roleSkip_;
  NameList userSkip_;
  uint32_t handle_ = 0;
  bool unchecked_ = false;
  bool resetRemanent_ = false;
  rbacSetPropertyRaw_fn rawSetter_ = nullptr;
  IdIndex roleEntries_;  // the configuration's entries, read once per run
  IdIndex userEntries_;
};

class CheckImport : public UserFunction {
 public:
  using Conflicts = llvm::SmallVectorImpl<llvm::StringRef>;

  CheckImport(Manager& manager, const Tavik::Pointer<IDataService>& data) : manager_(manager), data_(data) {}
  ~CheckImport() override;

  // The lists to build (null: not wanted; names refer into the loaded document) and
  // whether default users are left out.
  void init(Conflicts* users, Conflicts* roles, bool leaveOutDefaultUsers);
  // 0 without a data service, else the result of check_.
  int32_t execute() override;
  // 0 (a missing "Roles"/"Groups" or "Users" group is only logged), or 0xC092601D when
  // the file cannot be loaded.
  Status check_();

  // The document of the last pass, handed over (the pass then holds none).
  Tavik::Pointer<IData> takeDocument();
  void releaseDocument() { doc_.reset(); }
  bool holdsDocument() const { return static_cast<bool>(doc_); }

 private:
  Manager& manager_;
  Tavik::Pointer<IDataService> data_;
  Tavik::Pointer<IData> doc_;
  Conflicts* users_ = nullptr;
  Conflicts* roles_ = nullptr;
  bool leaveOutDefault_ = false;
};

}  // namespace User
}  // namespace kest
