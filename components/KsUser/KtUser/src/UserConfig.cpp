// The user-management configuration access: sections, id search, groups made with the
// next number, right texts and the additional data of a user.
#include "kest/user/UserConfig.hpp"
#include <cstdlib>
#include <cstring>
#include "kest/Log.hpp"
#include "kest/Service.hpp"
#include "kest/user/UserLog.hpp"
#include "kest/ComLookup.hpp"

namespace kest {
namespace User {

Tavik::Pointer<IConfigService> UserConfigBase::service_;
std::string UserConfigBase::name_;
std::atomic<int32_t> UserConfigBase::writing_{0};

Status UserConfigBase::initialize(const char* objectName) {
  name_ = objectName != nullptr ? objectName : "";
  if (!service_) service_ = kest::Internal::findComService<IConfigService>(kestCom::tryGetSafe(), "kest.Com.Config");
  return service_ ? Status(0) : Status(kest::Code::SERVICE_NOT_FOUND);
}

void UserConfigBase::shutdown() {
  service_.reset();
  name_.clear();
  writing_.store(0);
}

const char* UserConfigBase::sectionName(DomainEnum domain) {
  switch (domain) {
    case DOMAIN_MGR: return "Mgr";
    case DOMAIN_USERS: return "Users";
    case DOMAIN_GROUPS: return "Groups";
  }
  return "";
}

const char* UserConfigBase::groupName(DomainEnum domain, bool defaultGroup) {
  switch (domain) {
    case DOMAIN_USERS: return defaultGroup ? "DefUser#" : "User#";
    case DOMAIN_GROUPS: return "Group#";
    case DOMAIN_MGR: break;
  }
  return "";
}

Status UserConfigBase::addCallBack(DomainEnum domain, IConfigCallback* callback) {
  if (!service_) return kest::Code::SERVICE_NOT_FOUND;
  return service_->registerCallback(name_.c_str(), sectionName(domain), callback);
}

Status UserConfigBase::removeCallBack(DomainEnum domain, IConfigCallback* callback) {
  if (!service_) return kest::Code::SERVICE_NOT_FOUND;
  return service_->unregisterCallback(name_.c_str(), sectionName(domain), callback);
}

// ---- id search ----

namespace {
// The number after '#' in a group name (0 when none).
uint32_t groupNumber(const char* name) {
  const char* hash = std::strchr(name, '#');
  uint32_t n = 0;
  if (hash == nullptr) return 0;
  for (const char* p = hash + 1; *p != '\0'; ++p)
    if (*p >= '0' && *p <= '9') n = n * 10 + static_cast<uint32_t>(*p - '0');
  return n;
}
}  // namespace

bool IdSearch::enterGroup(const char* name) {
  ++depth_;
  if (depth_ != 1 || name == nullptr) return !found;
  uint32_t n = groupNumber(name);
  if (n > highest) highest = n;
  if (!found) group = name;
  return !found;
}

bool IdSearch::leaveGroup() {
  if (depth_ > 0) --depth_;
  return true;
}

bool IdSearch::property(IConfigProperty& property) {
  if (depth_ != 1 || found) return true;
  if (std::strcmp(property.name(), "id") == 0 && id_ == property.getText("")) {
    found = true;
    return false;
  }
  return true;
}

// ---- id index ----

Status IdIndex::build(DomainEnum domain) {
  groups_.clear();
  highest_ = 0;
  depth_ = 0;
  UserConfigRead read;
  Status st = read.init(domain, nullptr);
  if (st < 0) return st;
  return read.reader()->visit(*this);
}

const std::string* IdIndex::find(llvm::StringRef id) const {
  auto it = groups_.find(id);
  return it != groups_.end() ? &it->second : nullptr;
}

const std::string& IdIndex::add(llvm::StringRef id, DomainEnum domain, bool defaultGroup) {
  std::string name = UserConfigBase::groupName(domain, defaultGroup);
  name += std::to_string(++highest_);
  return groups_[id.str()] = name;
}

void IdIndex::erase(llvm::StringRef id) {
  auto it = groups_.find(id);
  if (it != groups_.end()) groups_.erase(it);
}

bool IdIndex::enterGroup(const char* name) {
  if (depth_ != 0 || name == nullptr) return false;  // nested groups are not looked into
  depth_ = 1;
  uint32_t n = groupNumber(name);
  if (n > highest_) highest_ = n;
  current_ = name;
  return true;
}

bool IdIndex::leaveGroup() {
  if (depth_ > 0) --depth_;
  return true;
}

bool IdIndex::property(IConfigProperty& property) {
  if (depth_ == 1 && std::strcmp(property.name(), "id") == 0) groups_.emplace(property.getText(""), current_);
  return true;
}

// ---- reading ----

UserConfigRead::~UserConfigRead() {
  if (reader_ != nullptr && service_) service_->closeSection(reader_);
}

Status UserConfigRead::init(DomainEnum domain, const char* id, const IdIndex* index) {
  if (!service_) return kest::Code::SERVICE_NOT_FOUND;
  if (reader_ == nullptr) reader_ = service_->openForReading(name_.c_str(), sectionName(domain), 0);
  if (reader_ == nullptr) return kest::Code::INVALID_STATE;
  if (id == nullptr) return 0;
  if (index != nullptr) {
    const std::string* group = index->find(id);
    if (group == nullptr) return kest::Code::INVALID_STATE;
    return reader_->enterGroup(group->c_str());
  }
  IdSearch search(id);
  reader_->visit(search);
  if (!search.found) return kest::Code::INVALID_STATE;
  return reader_->enterGroup(search.group.c_str());
}

Status UserConfigRead::traverse_(DomainEnum domain, IConfigVisitor& visitor) {
  Status st = init(domain, nullptr);
  if (st < 0) return st;
  return reader_->visit(visitor);
}

Status UserConfigRead::traverseUsers(IConfigVisitor& visitor) { return traverse_(DOMAIN_USERS, visitor); }
Status UserConfigRead::traverseRoles(IConfigVisitor& visitor) { return traverse_(DOMAIN_GROUPS, visitor); }

// ---- writing ----

UserConfigAccess::~UserConfigAccess() { close_(); }

void UserConfigAccess::close_() {
  if (accessor_ == nullptr) return;
  if (service_) service_->closeSection(accessor_);
  accessor_ = nullptr;
  writing_.fetch_sub(1, std::memory_order_acq_rel);
}

Status UserConfigAccess::init(DomainEnum domain, const char* id, bool defaultGroup, IdIndex* index) {
  if (!service_) return kest::Code::SERVICE_NOT_FOUND;
  if (accessor_ == nullptr) {
    const char* section = sectionName(domain);
    accessor_ = service_->openForWriting(name_.c_str(), section, 0);
    if (accessor_ == nullptr && service_->createSection(name_.c_str(), section) >= 0)
      accessor_ = service_->openForWriting(name_.c_str(), section, 0);
    if (accessor_ == nullptr) return kest::Code::INVALID_STATE;
    writing_.fetch_add(1, std::memory_order_acq_rel);
  }
  if (id == nullptr) return 0;
  if (index != nullptr) {
    const std::string* group = index->find(id);
    if (group != nullptr) {
      group_ = *group;
      return accessor_->enterGroup(group_.c_str());
    }
    group_ = index->add(id, domain, defaultGroup);
    return accessor_->createGroup(group_.c_str());
  }
  IdSearch search(id);
  accessor_->visit(search);
  if (search.found) {
    group_ = search.group;
    return accessor_->enterGroup(group_.c_str());
  }
  group_ = groupName(domain, defaultGroup);
  group_ += std::to_string(search.highest + 1);
  return accessor_->createGroup(group_.c_str());
}

Status UserConfigAccess::erase() {
  if (accessor_ == nullptr || group_.empty()) return kest::Code::INVALID_STATE;
  accessor_->leaveGroup();
  Status st = accessor_->deleteGroup(group_.c_str());
  group_.clear();
  return st;
}

Status UserConfigAccess::save() {
  if (!service_) return kest::Code::SERVICE_NOT_FOUND;
  close_();
  return service_->saveConfiguration(name_.c_str());
}

Status UserConfigAccess::eraseDomain_(DomainEnum domain) {
  Status st = init(domain, nullptr, false);
  if (st < 0) return st;
  struct First : IConfigVisitor {
    std::string name;
    bool enterGroup(const char* n) override {
      if (name.empty()) name = n;
      return false;
    }
    bool leaveGroup() override { return name.empty(); }
    bool property(IConfigProperty&) override { return true; }
  };
  for (;;) {
    First first;
    accessor_->visit(first);
    if (first.name.empty()) break;
    st = accessor_->deleteGroup(first.name.c_str());
    if (st < 0) break;
  }
  close_();
  return st;
}

Status UserConfigAccess::setText(const char* key, llvm::StringRef value) {
  if (accessor_ == nullptr) return kest::Code::INVALID_STATE;
  llvm::SmallString<128> v(value);
  return accessor_->setProperty(key, v.c_str(), IConfigReader::STRING);
}

Status UserConfigAccess::setBool(const char* key, bool value) {
  if (accessor_ == nullptr) return kest::Code::INVALID_STATE;
  return accessor_->setProperty(key, value ? "TRUE" : "FALSE", IConfigReader::BOOL);
}

Status UserConfigAccess::setInt(const char* key, int32_t value) {
  if (accessor_ == nullptr) return kest::Code::INVALID_STATE;
  return accessor_->setProperty(key, std::to_string(value).c_str(), IConfigReader::DINT);
}

// ---- rights ----

namespace {
const char* const kRightTexts[] = {"NoAccess", "ViewOnly", "StartOnly", "FullAccess"};
}

const char* RightConversion::userRightToText(IUserManagerService::UserRightEnum right) {
  if (right >= 1 && right <= 4) return kRightTexts[right - 1];
  return "";
}

IUserManagerService::UserRightEnum RightConversion::userRightFromText(llvm::StringRef text) {
  for (uint32_t i = 0; i < 4; ++i)
    if (text == kRightTexts[i]) return static_cast<IUserManagerService::UserRightEnum>(i + 1);
  return IUserManagerService::RIGHT_UNDEFINED;
}

// ---- additional data ----

namespace Internal {

void AdditionalDataHelper::readAdditionalDataConfig(IConfigReader& reader,
                                                    AdditionalPair (&pairs)[kAdditionalPairs]) {
  AdditionalPair read[kAdditionalPairs];
  bool entered = reader.enterGroup("addData") >= 0;
  if (entered) {
    bool sub = reader.enterGroup("[1]") >= 0;
    for (uint32_t i = 0; sub && i < kAdditionalPairs; ++i) {
      read[i].key = reader.property("key").getText("");
      read[i].value = reader.property("value").getText("");
      if (i + 1 == kAdditionalPairs) break;
      std::string next = "[" + std::to_string(i + 2) + "]";
      sub = reader.nextGroup(next.c_str()) >= 0;
    }
    reader.leaveGroup();
  }
  reader.leaveGroup();
  validateAdditionalData(read, pairs);
}

void AdditionalDataHelper::validateAdditionalData(const AdditionalPair (&in)[kAdditionalPairs],
                                                  AdditionalPair (&out)[kAdditionalPairs]) {
  AdditionalPair packed[kAdditionalPairs];
  uint32_t n = 0;
  for (uint32_t i = 0; i < kAdditionalPairs; ++i) {
    if (in[i].key.empty()) continue;
    bool repeated = false;
    for (uint32_t j = 0; j < i && !repeated; ++j) repeated = in[j].key == in[i].key;
    if (repeated) {
      Log::EventRef ev = Log::event(User::Code::WRN_ADDDATA_DUPLICATE, "kest.User");
      if (ev) {
        ev->attach(in[i].key.str().str().c_str());
        ev->attach(in[i].value.str().str().c_str());
        ev.send();
      }
      continue;
    }
    packed[n++] = in[i];
  }
  for (uint32_t i = 0; i < kAdditionalPairs; ++i) out[i] = packed[i];
}

}  // namespace Internal

}  // namespace User
}  // namespace kest
