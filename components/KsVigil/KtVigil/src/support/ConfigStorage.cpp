// Opening, walking, reading and writing one configuration section by path.
#include "support/ConfigStorage.hpp"
#include "kest/String.hpp"
#include "kest/platform/IConfigService.hpp"
#include "support/ServiceLookup.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {

// Opens a configuration section through the service and lets callers walk, read and write it by
// group and key. A ConfigStorage fills one ConfigHandle with the access object; its groups and
// arrays point to that handle and add only their own depth. A step first brings the cursor back to
// that depth with returnTo, then calls the reader or writer, and entering a group raises the
// handle's depth only on success, which keeps that number equal to the cursor's level. Writing
// steps pass writable_ first. Once the reader is null, reads give their fallbacks.
Tavik::Pointer<IConfigService> configService() { return lookupService<IConfigService>("kest.Com.Config"); }

bool empty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

void Internal::ConfigHandle::returnTo(int32_t target) {
  if (target < 0 || reader == nullptr) return;
  // Each leaveGroup is paired with one decrement: from depth 3 to target 1 it leaves twice. A
  // target at or below the cursor's level in the tree, such as 3 from depth 2, leaves nothing.
  while (depth > target) {
    reader->leaveGroup();
    --depth;
  }
}

// The root group keeps the address of handle_ and has depth 0 even when the open fails, so valid()
// on it says nothing about success; isOpen() or status() does.
ConfigStorage::ConfigStorage(const ConfigDefinition& definition, Internal::OpenReadOnlyConfigTag)
    : root_(handle_, 0) {
  Tavik::Pointer<IConfigService> service = configService();
  if (!service) {
    handle_.status = VigilStatus::NO_CONFIG_SERVICE;
    return;
  }
  handle_.reader = service->openForReading(definition.configuration, definition.section, 0);
  if (handle_.reader == nullptr) handle_.status = VigilStatus::NOT_OPEN_FOR_READING;
}

ConfigStorage::ConfigStorage(const ConfigDefinition& definition, Internal::OpenOrCreateNewConfigTag)
    : root_(handle_, 0) {
  openWritable_(definition, false);
}

ConfigStorage::ConfigStorage(const ConfigDefinition& definition, Internal::CreateNewConfigTag) : root_(handle_, 0) {
  openWritable_(definition, true);
}

void ConfigStorage::openWritable_(const ConfigDefinition& definition, bool deleteFirst) {
  // The type name is checked before the service is looked up, so a definition without one fails
  // before anything is deleted or created.
  if (empty(definition.type)) {
    handle_.status = VigilStatus::NO_TYPE_NAME;
    return;
  }
  Tavik::Pointer<IConfigService> service = configService();
  if (!service) {
    handle_.status = VigilStatus::NO_CONFIG_SERVICE;
    return;
  }
  if (deleteFirst) {
    const Status deleted = service->deleteConfiguration(definition.configuration);
    // A configuration that did not exist is as good as deleted; any other negative status ends the
    // open before the create calls.
    if (deleted < 0 && deleted != VigilStatus::CONFIG_NOT_EXISTING) {
      handle_.status = deleted;
      return;
    }
  }
  Status st = service->createConfiguration(definition.configuration, definition.type);
  if (st >= 0) st = service->createSection(definition.configuration, definition.section);
  if (st < 0) {
    handle_.status = st;
    return;
  }
  IConfigAccessor* accessor = service->openForWriting(definition.configuration, definition.section, 0);
  if (accessor == nullptr) {
    handle_.status = VigilStatus::NOT_OPEN_FOR_WRITING;
    return;
  }
  // Both pointers name the same object, so reads and writes move one cursor and a single depth
  // describes it.
  handle_.reader = accessor;
  handle_.writer = accessor;
}

void ConfigStorage::release() {
  if (handle_.reader == nullptr) return;
  // The cursor goes back to the section's root before the close. The close result then replaces
  // the sticky status, so an earlier failure has to be read before release. A second call after a
  // close finds no reader and leaves the status alone.
  handle_.returnTo(0);
  Tavik::Pointer<IConfigService> service = configService();
  if (!service) return;
  handle_.status = service->closeSection(handle_.reader) ? Status(0) : Status(VigilStatus::CLOSE_REFUSED);
  handle_.reader = nullptr;
  handle_.writer = nullptr;
  handle_.depth = 0;
}

ConfigGroup ConfigGroup::findGroup(const char* name) const {
  if (name == nullptr) {
    handle_->status = Code::NULL_ARGUMENT;
    return ConfigGroup(*handle_, -1);
  }
  if (handle_->reader == nullptr) return ConfigGroup(*handle_, -1);
  handle_->returnTo(depth_);
  const Status st = handle_->reader->enterGroup(name);
  if (st < 0) {
    handle_->reader->leaveGroup();  // the cursor took a level for the attempt
    handle_->status = st;
    return ConfigGroup(*handle_, -1);
  }
  // With the cursor at depth 1, the new group gets depth 2 and the handle moves to 2 with it.
  return ConfigGroup(*handle_, ++handle_->depth);
}

IConfigProperty* ConfigGroup::property_(const char* key) const {
  if (handle_->reader == nullptr || key == nullptr) return nullptr;
  handle_->returnTo(depth_);
  IConfigProperty& p = handle_->reader->property(key);
  if (!p.exists()) {
    // The caller gets its fallback, but the missing key is still recorded in the status shared by
    // all groups of the storage.
    handle_->status = VigilStatus::PROPERTY_NOT_FOUND;
    return nullptr;
  }
  return &p;
}

// The getter is passed as a member pointer so that all value types share one lookup; the fallback
// also goes to the getter itself when the property exists.
template <class T>
T ConfigGroup::read_(const char* key, T fallback, T (IConfigProperty::*get)(T) const) const {
  IConfigProperty* p = property_(key);
  return p != nullptr ? (p->*get)(fallback) : fallback;
}

bool ConfigGroup::read(const char* key, bool fallback) const { return read_(key, fallback, &IConfigProperty::getBool); }
const char* ConfigGroup::read(const char* key, const char* fallback) const {
  return read_(key, fallback, &IConfigProperty::getText);
}
float ConfigGroup::read(const char* key, float fallback) const {
  return read_(key, fallback, &IConfigProperty::getFloat32);
}
double ConfigGroup::read(const char* key, double fallback) const {
  return read_(key, fallback, &IConfigProperty::getFloat64);
}
uint32_t ConfigGroup::readUnsigned_(const char* key, uint32_t fallback) const {
  return read_(key, fallback, &IConfigProperty::getUint32);
}
int32_t ConfigGroup::readSigned_(const char* key, int32_t fallback) const {
  return read_(key, fallback, &IConfigProperty::getInt32);
}

bool ConfigGroup::writable_() const {
  // The earlier failure is tested first, so it stays in the status instead of being replaced by
  // NOT_OPEN_FOR_WRITING.
  if (handle_->status < 0) return false;
  if (handle_->writer == nullptr) {
    handle_->status = VigilStatus::NOT_OPEN_FOR_WRITING;
    return false;
  }
  return true;
}

// Uses the writer without a null check, so callers must have passed writable_ before.
int32_t ConfigGroup::create_(const char* name) const {
  if (name == nullptr) {
    handle_->status = Code::NULL_ARGUMENT;
    return -1;
  }
  handle_->returnTo(depth_);
  const Status st = handle_->writer->createGroup(name);
  if (st < 0) {
    handle_->writer->leaveGroup();  // the cursor took a level for the attempt
    handle_->status = st;
    return -1;
  }
  return ++handle_->depth;
}

ConfigGroup ConfigGroup::enterGroup(const char* name) const {
  if (!writable_()) return ConfigGroup(*handle_, -1);
  return ConfigGroup(*handle_, create_(name));
}

ConfigArray ConfigGroup::createArray(const char* name, const char* elementName) const {
  if (!writable_()) return ConfigArray(*handle_, -1, nullptr);
  return ConfigArray(*handle_, create_(name), elementName);
}

ConfigArray ConfigGroup::asArray() const {
  if (!writable_()) return ConfigArray(*handle_, -1, nullptr);
  return ConfigArray(*handle_, depth_, nullptr);
}

ConfigGroup ConfigArray::newGroup() {
  ConfigGroup self(*handle_, depth_);
  if (!self.writable_() || depth_ < 0) return ConfigGroup(*handle_, -1);
  llvm::SmallString<64> name(elementName_);
  name.push_back('[');
  appendUnsignedNumber(name, count_, 10);
  name.push_back(']');
  const int32_t depth = self.create_(name.c_str());
  // The index advances only when the group was created, so names have no gaps: "Rule" gives
  // "Rule[0]", then "Rule[1]". The count belongs to this array object and starts at 0 whatever the
  // group already holds.
  if (depth >= 0) ++count_;
  return ConfigGroup(*handle_, depth);
}

}  // namespace KsAlarm
}  // namespace kest
