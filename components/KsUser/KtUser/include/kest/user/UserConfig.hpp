// Access to the user-management configuration object (by default "WardenMgmt") of the
// configuration service: its sections "Mgr" (the manager's rules), "Users" (one group
// "User#<n>" per user; "DefUser#<n>" groups are read alike) and "Groups" (one group
// "Group#<n>" per role). Groups are found by their "id" property; a group the library
// makes is numbered one above the highest number in its section.
//
// UserConfigBase keeps, for the whole library, the configuration service, the object's
// name and the writing-active flag (set while this library writes a section, so the
// manager ignores the change notices its own writes cause). UserConfigRead and
// UserConfigAccess each hold one open reader or accessor for one operation.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include "kest/platform/IConfig.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/Status.hpp"
#include "kest/user/UserManagerService.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace User {

enum DomainEnum : uint32_t { DOMAIN_MGR = 1, DOMAIN_USERS = 2, DOMAIN_GROUPS = 3 };

class UserConfigBase {
 public:
  // Keeps the name; the first call finds "kest.Com.Config". 0, or 0xC09003E9.
  static Status initialize(const char* objectName);
  // Drops the service and the name (library end; tests).
  static void shutdown();
  static const char* sectionName(DomainEnum domain);
  static const char* groupName(DomainEnum domain, bool defaultGroup);
  static Status addCallBack(DomainEnum domain, IConfigCallback* callback);
  static Status removeCallBack(DomainEnum domain, IConfigCallback* callback);
  static bool writingActive() { return writing_.load(std::memory_order_acquire) > 0; }
  static const char* objectName() { return name_.c_str(); }
  static IConfigService* service() { return service_.get(); }

 protected:
  static Tavik::Pointer<IConfigService> service_;
  static std::string name_;
  static std::atomic<int32_t> writing_;
};

class IdIndex;

class UserConfigRead : public UserConfigBase {
 public:
  UserConfigRead() = default;
  ~UserConfigRead();
  UserConfigRead(const UserConfigRead&) = delete;
  UserConfigRead& operator=(const UserConfigRead&) = delete;

  // Opens the section (0xC09003EB when it cannot be); with an id, enters the group
  // whose "id" is that id (negative when there is none), found in `index` when one is
  // given instead of by a search of the section.
  Status init(DomainEnum domain, const char* id, const IdIndex* index = nullptr);
  Status traverseUsers(IConfigVisitor& visitor);
  Status traverseRoles(IConfigVisitor& visitor);
  IConfigReader* reader() const { return reader_; }

 private:
  Status traverse_(DomainEnum domain, IConfigVisitor& visitor);
  IConfigReader* reader_ = nullptr;
};

class UserConfigAccess : public UserConfigBase {
 public:
  UserConfigAccess() = default;
  ~UserConfigAccess();
  UserConfigAccess(const UserConfigAccess&) = delete;
  UserConfigAccess& operator=(const UserConfigAccess&) = delete;

  // Opens the section for writing (made when missing; 0xC09003EB when it cannot be
  // opened) and, with an id, enters the group of that id, made when missing. With an
  // index the group is found there (and a group made is noted in it).
  Status init(DomainEnum domain, const char* id, bool defaultGroup, IdIndex* index = nullptr);
  // Removes the current group.
  Status erase();
  // Has the configuration service save the object.
  Status save();
  // Removes every group of the section.
  Status eraseDomain_(DomainEnum domain);
  IConfigAccessor* accessor() const { return accessor_; }
  const std::string& groupNameEntered() const { return group_; }

  Status setText(const char* key, llvm::StringRef value);
  Status setBool(const char* key, bool value);
  Status setInt(const char* key, int32_t value);

 private:
  void close_();
  IConfigAccessor* accessor_ = nullptr;
  std::string group_;
};

// Finds a group by its "id" and the highest group number of a section.
class IdSearch : public IConfigVisitor {
 public:
  explicit IdSearch(llvm::StringRef id) : id_(id) {}
  bool enterGroup(const char* name) override;
  bool leaveGroup() override;
  bool property(IConfigProperty& property) override;

  uint32_t highest = 0;
  std::string group;
  bool found = false;

 private:
  std::string id_;
  uint32_t depth_ = 0;
};

// The groups of one section by their "id" (the first group of an id, as IdSearch finds
// it) and the highest group number, read in one walk: for runs over many entries (the
// export and the import), which would otherwise search the section once per entry.
class IdIndex : public IConfigVisitor {
 public:
  // Reads the section; an index of a section that cannot be read is empty.
  Status build(DomainEnum domain);
  const std::string* find(llvm::StringRef id) const;
  // The name of a new group for `id` (one above the highest number), noted.
  const std::string& add(llvm::StringRef id, DomainEnum domain, bool defaultGroup);
  void erase(llvm::StringRef id);

  bool enterGroup(const char* name) override;
  bool leaveGroup() override;
  bool property(IConfigProperty& property) override;

 private:
  std::map<std::string, std::string, std::less<>> groups_;
  std::string current_;
  uint32_t highest_ = 0;
  uint32_t depth_ = 0;
};

struct RightConversion {
  // "NoAccess", "ViewOnly", "StartOnly", "FullAccess" for 1..4, else "".
  static const char* userRightToText(IUserManagerService::UserRightEnum right);
  // The four texts (exact case) give 1..4, anything else 0.
  static IUserManagerService::UserRightEnum userRightFromText(llvm::StringRef text);
};

// The ten additional key/value pairs of a user.
struct AdditionalPair {
  llvm::SmallString<20> key;
  llvm::SmallString<100> value;
};
constexpr uint32_t kAdditionalPairs = 10;

namespace Internal {
struct AdditionalDataHelper {
  // Reads "addData/[1]".."[10]" of the reader's current group into `pairs`, checked
  // and packed by validateAdditionalData.
  static void readAdditionalDataConfig(IConfigReader& reader, AdditionalPair (&pairs)[kAdditionalPairs]);
  // Pairs with an empty key and repeats of an earlier key (warning 0x8092702A) are
  // left out; the others are packed to the front of `out` (the rest emptied).
  static void validateAdditionalData(const AdditionalPair (&in)[kAdditionalPairs],
                                     AdditionalPair (&out)[kAdditionalPairs]);
};
}  // namespace Internal

}  // namespace User
}  // namespace kest
