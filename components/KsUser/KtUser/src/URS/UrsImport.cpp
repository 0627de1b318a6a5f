// The import of a user database document and the check pass before it.
#include "kest/user/URS/UrsImport.hpp"
#include <cstring>
#include <set>
#include <string>
#include "kest/Log.hpp"
#include "kest/String.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/RemData.hpp"
#include "kest/user/URS/XmlHash.hpp"
#include "kest/user/UrsStore.hpp"
#include "kest/user/UserAccount.hpp"
#include "kest/user/UserLog.hpp"
#include "zr/symbols.h"

namespace kest {
namespace User {

namespace {

constexpr const char* kSource = "kest.User.Import";

// An import event with its cause (converted) and the name.
void logEntry(int32_t event, int32_t cause, llvm::StringRef name) {
  Log::EventRef ev = Log::event(UserLog::convert(cause), event, kSource);
  if (!ev) return;
  ev->attach(name.str().c_str());
  ev.send();
}

// 0xC092701C with the entry's "ID" (or the missing section's text).
void logImportData(const char* text) {
  Log::EventRef ev = Log::event(Code::ERR_IMPORT_DATA + UserLog::OFFSET_PUBLIC, kSource);
  if (!ev) return;
  ev->attach(text);
  ev.send();
}

void logLoadFailure(int32_t status, const std::string& file, const std::string& device) {
  Log::EventRef ev = Log::event(UserLog::convert(status), Code::ERR_LOAD_IMPORT_FILE + UserLog::OFFSET_PUBLIC,
                                kSource);
  if (!ev) return;
  ev->attach(file.c_str());
  ev->attach(device.c_str());
  ev.send();
}

// A document of the data service loaded from the file; empty (after the log) when it
// cannot be made or loaded.
Tavik::Pointer<IData> loadDocument(IDataService& data, const std::string& file, const std::string& device) {
  Tavik::Pointer<IData> doc;
  Status st = data.create(doc, nullptr);
  if (st >= 0 && !doc) st = ZR_XML_ERR_REFUSED;
  if (st >= 0) st = doc->load(file.c_str(), device.c_str());
  if (st >= 0) return doc;
  logLoadFailure(st, file, device);
  return {};
}

bool named(const IDataNodeReader& r, const char* name) { return std::strcmp(r.nodeName(), name) == 0; }

// Calls `fn` on every child of the current node (named `name`, or all when null), the
// cursor standing on the child; `fn` leaves it there. The cursor comes back.
template <class F>
void forEachChild(IDataNodeReader& r, const char* name, F fn) {
  if (!r.toFirstChild()) return;
  do {
    if (name == nullptr || named(r, name)) fn();
  } while (r.toNextSibling());
  r.toParent();
}

// The same over the children of the current node's group `group`.
template <class F>
void forEachIn(IDataNodeReader& r, const char* group, const char* name, F fn) {
  if (!r.toChild(group)) return;
  forEachChild(r, name, fn);
  r.toParent();
}

bool listed(NameList list, llvm::StringRef name) {
  for (llvm::StringRef n : list)
    if (n == name) return true;
  return false;
}

}  // namespace

// ---- import ----

UrsImport::~UrsImport() = default;

int32_t UrsImport::execute() {
  if (rawSetter_ == nullptr) {
    UDINT address = 0, info = 0;
    if (SystemGotSearch("rbacSetPropertyRaw", &address, &info, 0) == 0 && address != 0)
      rawSetter_ = reinterpret_cast<rbacSetPropertyRaw_fn>(static_cast<uintptr_t>(address));
  }
  if (rawSetter_ == nullptr) {
    Log::EventRef ev = Log::event(Event::RAW_SETTER_MISSING, kSource);
    if (ev) {
      ev->attach("ZrUserSetProperty");
      ev.send();
    }
    doc_.reset();
    return Code::ERR_IMPORT_DATA;
  }
  if (!data_) {
    doc_.reset();
    return 0;
  }
  UrsUserFactory::externalCallbackLock.fetch_add(1, std::memory_order_acq_rel);
  Status st = import_();
  doc_.reset();
  UrsUserFactory::externalCallbackLock.fetch_sub(1, std::memory_order_acq_rel);
  return st;
}

bool UrsImport::excluded_(uint32_t mode, bool exists) const {
  switch (mode) {
    case IMPORT_IGNORE_EXISTING: return exists;
    case IMPORT_OVERWRITE:
    case IMPORT_OVERWRITE_NO_DEFAULT:
    case IMPORT_REMOVE_EXISTING: return false;
    case IMPORT_OVERWRITE_ONLY: return !exists;
    default: return true;
  }
}

Status UrsImport::import_() {
  if (!doc_) {
    doc_ = loadDocument(*data_, file_, device_);
    if (!doc_) return Code::ERR_LOAD_IMPORT_FILE;
  }
  IDataNodeReader& r = doc_->cursor(nullptr);

  // The header: the root's group "Format".
  uint32_t index = 0;
  bool found = false;
  if (r.toFirstChild()) {
    do {
      found = named(r, "Format");
      if (!found) ++index;
    } while (!found && r.toNextSibling());
  }
  bool header = found && std::strcmp(r.attribute("Type", ""), "KsWarden") == 0 &&
                compareString(r.attribute("Version", ""), "1.*", true, '\0');
  if (header && !unchecked_) {
    uint32_t stored = r.attributeUint32("Check", 0);
    r.toRoot();
    uint32_t computed = 0;
    checkValueOf(r, index, computed);
    if (computed != stored) {
      logImportData("");
      header = false;
    }
  }
  if (!header) return Code::ERR_IMPORT_FILE_FORMAT;

  roleEntries_.build(DOMAIN_GROUPS);
  userEntries_.build(DOMAIN_USERS);
  r.toRoot();
  bool roleError = roleMode_ != IMPORT_SKIP && importGroup_(r, false) < 0;
  r.toRoot();
  bool userError = userMode_ != IMPORT_SKIP && importGroup_(r, true) < 0;
  UserConfigAccess().save();
  Status reload = manager_.initUserRoles(resetRemanent_);
  if (roleError || userError) return Code::ERR_IMPORT_DATA;
  return reload;
}

Status UrsImport::importGroup_(IDataNodeReader& r, bool users) {
  // Without the group nothing is imported and nothing removed.
  if (!r.toChild(users ? "Users" : "Roles")) return 0;
  const uint32_t mode = users ? userMode_ : roleMode_;
  const NameList skip = users ? userSkip_ : roleSkip_;
  llvm::SmallVector<uint32_t, 64> checks;
  if (!unchecked_) checkValuesOf(r, checks);
  bool error = false;
  uint32_t index = 0;
  forEachChild(r, nullptr, [&] {
    uint32_t i = index++;
    if (!named(r, users ? "User" : "Role")) return;
    llvm::StringRef name = r.attribute("ID", "");
    if (users && name.empty()) {
      logEntry(Event::USER_IMPORT, Code::ERR_NO_USERNAME, name);
      error = true;
      return;
    }
    bool exists = users ? static_cast<bool>(manager_.getUser(name)) : static_cast<bool>(manager_.getRole(name));
    if (listed(skip, name) || excluded_(mode, exists)) return;
    if (!unchecked_ && (i >= checks.size() || checks[i] != r.attributeUint32("Check", 0))) {
      logImportData(name.data());
      error = true;
      return;
    }
    if (!(users ? importUser_(r, name) : importRole_(r, name))) error = true;
  });
  if (error) return Code::ERR_IMPORT_DATA;
  if (mode == IMPORT_REMOVE_EXISTING) return removeMissing_(r, users);
  return 0;
}

bool UrsImport::importRole_(IDataNodeReader& r, llvm::StringRef name) {
  bool ok = true;
  std::string role = name.str();
  Status st = UrsUserFactory::createUrsRole(name);
  if (st < 0 && st != ZR_USER_ERR_EXISTS) {
    logEntry(Event::ROLE_IMPORT, st, name);
    ok = false;
  }
  forEachIn(r, "URS", "Property", [&] {
    if (!rbacSetProperty(ZR_USER_PROPERTY_ROLE, role.c_str(), r.attribute("ID", ""), r.attribute("Value", ""))) {
      logEntry(Event::ROLE_IMPORT, 0, name);
      ok = false;
    }
  });

  UserConfigAccess access;
  st = access.init(DOMAIN_GROUPS, role.c_str(), false, &roleEntries_);
  if (st < 0) {
    logEntry(Event::ROLE_IMPORT, st, name);
    return false;
  }
  // The entry always names its role, so a later import or load finds it again.
  st = access.setText("id", name);
  if (st >= 0 && r.toChild("kest")) {
    st = access.setInt("level", r.attributeInt32("Level", 0));
    if (st >= 0) st = access.setBool("admin", r.attributeBool("Admin", false));
    IConfigAccessor& a = *access.accessor();
    if (st >= 0) st = a.createGroup("rights");
    forEachChild(r, "Right", [&] {
      if (st >= 0) st = a.setProperty(r.attribute("ID", ""), r.attribute("Value", ""), IConfigReader::STRING);
    });
    a.leaveGroup();
    r.toParent();
  }
  if (st < 0) {
    logEntry(Event::ROLE_IMPORT, st, name);
    ok = false;
  }
  return ok;
}

bool UrsImport::importUser_(IDataNodeReader& r, llvm::StringRef name) {
  bool ok = true;
  std::string user = name.str();
  // Made only when missing: the user in the store is changed in place, never deleted.
  Status st = UrsUserFactory::createUrsUser(name);
  if (st < 0 && st != ZR_USER_ERR_EXISTS) {
    logEntry(Event::USER_IMPORT, st, name);
    ok = false;
  }
  if (r.attributeBool("Ext", false)) {
    st = UrsUserFactory::changeUrsUserPassword(name, r.attribute("Pwd", ""));
    if (st < 0) {
      logEntry(Event::USER_IMPORT, st, name);
      ok = false;
    }
  } else {
    forEachIn(r, "URS", "Property", [&] {
      if (!rawSetter_(ZR_USER_PROPERTY_USER, user.c_str(), r.attribute("ID", ""), r.attribute("Value", ""))) {
        logEntry(Event::USER_IMPORT, 0, name);
        ok = false;
      }
    });
  }

  // Role assignments: as the document names them.
  llvm::SmallVector<llvm::SmallString<40>, 8> before;
  for (UrsIterator it(UrsIterator::USER_ROLES, user.c_str()); it.valid; it.next_()) before.push_back(it.name);
  llvm::SmallVector<llvm::StringRef, 8> wanted;
  forEachIn(r, "Roles", "Role", [&] {
    llvm::StringRef role = r.attribute("ID", "");
    wanted.push_back(role);
    for (auto& b : before)
      if (b == role) return;
    st = UrsUserFactory::assignUrsUserRole(name, role);
    if (st < 0 && st != ZR_USER_ERR_EXISTS) {
      logEntry(Event::USER_IMPORT, st, name);
      ok = false;
    }
  });
  for (auto& b : before) {
    if (listed(wanted, b)) continue;
    st = UrsUserFactory::removeUrsUserRole(name, b);
    if (st < 0) {
      logEntry(Event::USER_IMPORT, st, name);
      ok = false;
    }
  }

  if (r.toChild("kest")) {
    if (!writeUserConfig_(r, name)) ok = false;
    r.toParent();
  }
  return ok;
}

bool UrsImport::writeUserConfig_(IDataNodeReader& r, llvm::StringRef name) {
  UserConfigAccess access;
  Status st = access.init(DOMAIN_USERS, name.str().c_str(), false, &userEntries_);
  if (st < 0) {
    logEntry(Event::USER_IMPORT, st, name);
    return false;
  }
  st = access.setText("id", name);
  if (st >= 0) st = access.setText("lang", r.attribute("Language", ""));
  if (st >= 0) st = access.setText("name", r.attribute("Name", ""));
  if (st >= 0) st = access.setText("unit", r.attribute("Unit", ""));
  const char* keys[kAdditionalPairs] = {};
  const char* values[kAdditionalPairs] = {};
  uint32_t pairs = 0;
  forEachChild(r, "AdditionalData", [&] {
    if (pairs == kAdditionalPairs) return;  // further groups are ignored
    keys[pairs] = r.attribute("Key", "");
    values[pairs] = r.attribute("Value", "");
    ++pairs;
  });
  IConfigAccessor& a = *access.accessor();
  if (st >= 0) st = a.createGroup("addData");
  for (uint32_t i = 0; st >= 0 && i < kAdditionalPairs; ++i) {
    std::string pair = "[" + std::to_string(i + 1) + "]";
    st = a.createGroup(pair.c_str());
    if (st >= 0) st = a.setProperty("key", i < pairs ? keys[i] : "", IConfigReader::STRING);
    if (st >= 0) st = a.setProperty("value", i < pairs ? values[i] : "", IConfigReader::STRING);
    a.leaveGroup();
  }
  a.leaveGroup();
  if (st < 0) {
    logEntry(Event::USER_IMPORT, st, name);
    return false;
  }
  return true;
}

Status UrsImport::removeMissing_(IDataNodeReader& group, bool users) {
  std::set<std::string, std::less<>> held;
  forEachChild(group, nullptr, [&] { held.insert(group.attribute("ID", "")); });
  // Only store entries that the document does not hold go; never the store's own
  // listener, nor a user with an open session (the importing administrator among them).
  llvm::SmallVector<std::string, 16> gone;
  for (UrsIterator it(users ? UrsIterator::USERS : UrsIterator::ROLES, nullptr); it.valid; it.next_()) {
    llvm::StringRef name = it.name;
    if (held.count(name) != 0) continue;
    if (users && (!isValidUser(name) || manager_.hasSession(name))) continue;
    gone.push_back(name.str());
  }
  Status result = 0;
  for (auto& name : gone) {
    Status st = users ? UrsUserFactory::deleteUrsUser(name) : UrsUserFactory::deleteUrsRole(name);
    if (st < 0) {
      Log::EventRef ev = Log::event(UserLog::convert(st), users ? Event::USER_STORE_DELETE : Event::ROLE_STORE_DELETE,
                                    kSource);
      if (ev) {
        ev->attach(1ul);
        ev.send();
      }
      result = users ? Code::ERR_REMOVE_USERS : Code::ERR_REMOVE_ROLES;
      continue;  // its configuration entry stays with it
    }
    // The account state of a removed user goes with it; a later user of that name
    // starts afresh.
    if (users) RemDataMgr::instance().deleteRecord(name.c_str(), UserAccount::kKind);
    IdIndex& entries = users ? userEntries_ : roleEntries_;
    if (entries.find(name) == nullptr) continue;  // no configuration entry
    UserConfigAccess access;
    if (access.init(users ? DOMAIN_USERS : DOMAIN_GROUPS, name.c_str(), false, &entries) >= 0) access.erase();
    entries.erase(name);
  }
  return result;
}

// ---- check pass ----

CheckImport::~CheckImport() = default;

void CheckImport::init(Conflicts* users, Conflicts* roles, bool leaveOutDefaultUsers) {
  users_ = users;
  roles_ = roles;
  leaveOutDefault_ = leaveOutDefaultUsers;
}

int32_t CheckImport::execute() {
  if (!data_) return 0;
  return check_();
}

Tavik::Pointer<IData> CheckImport::takeDocument() {
  Tavik::Pointer<IData> doc;
  std::swap(doc, doc_);
  return doc;
}

Status CheckImport::check_() {
  doc_.reset();
  if (users_ != nullptr) users_->clear();
  if (roles_ != nullptr) roles_->clear();
  doc_ = loadDocument(*data_, file_, device_);
  if (!doc_) return Code::ERR_LOAD_IMPORT_FILE;  // the import loads the file itself
  IDataNodeReader& r = doc_->cursor(nullptr);
  if (roles_ != nullptr) {
    if (r.toChild("Groups") || r.toChild("Roles")) {
      forEachChild(r, nullptr, [&] {
        if (!named(r, "Group") && !named(r, "Role")) return;
        llvm::StringRef name = r.attribute("ID", "");
        if (manager_.getRole(name)) roles_->push_back(name);
      });
      r.toRoot();
    } else {
      logImportData("Section: GROUPS");
    }
  }
  if (users_ != nullptr) {
    if (r.toChild("Users")) {
      forEachChild(r, "User", [&] {
        llvm::StringRef name = r.attribute("ID", "");
        LockPointer<IUser> user = manager_.getUser(name);
        if (user && !(leaveOutDefault_ && user->isDefault())) users_->push_back(name);
      });
      r.toRoot();
    } else {
      logImportData("Section: USERS");
    }
  }
  return 0;
}

}  // namespace User
}  // namespace kest
