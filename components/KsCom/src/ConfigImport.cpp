// Configuration import and the legacy conversion plugins (see ConfigImport.hpp).
#include "ConfigImport.hpp"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include "KsComInternal.hpp"
#include "kest/EventArgs.hpp"
#include "kest/Log.hpp"

namespace kest {
namespace ConfigManager {

// ---- ConfigWriteHelper ----

uint32_t ConfigWriteHelper::typeCode(const char* name) {
  // The position in this list is the type code: BOOL gives 1, DINT 4, UDINT 7, WSTRING 11.
  // writeProperty selects the conversion by ranges of these codes, so a reordered or inserted name
  // must be matched there. 0 stays free for an unknown name.
  static const char* const kNames[] = {"BOOL", "SINT", "INT", "DINT", "USINT", "UINT",
                                       "UDINT", "REAL", "LREAL", "STRING", "WSTRING"};
  for (uint32_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
    if (std::strcmp(name, kNames[i]) == 0) return i + 1;
  return 0;
}

// The first character alone decides: "true", "Yes" and "1" give true; "on", an empty text and null
// give false.
bool ConfigWriteHelper::getBoolValue(const char* text) {
  const char c = text != nullptr ? text[0] : '\0';
  return c == '1' || c == 'T' || c == 't' || c == 'y' || c == 'Y';
}

// Clamps to the DINT range rather than wrapping, so "3000000000" gives 2147483647. SINT and INT
// get no narrower limit here: "300" is handed on as 300. Text without a leading number gives 0.
int32_t ConfigWriteHelper::getIntValue(const char* text) {
  if (text == nullptr) return 0;
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

uint32_t ConfigWriteHelper::getUIntValue(const char* text) {
  if (text == nullptr) return 0;
  unsigned long long v = std::strtoull(text, nullptr, 10);
  return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

// Codes 2 to 4 are the signed integers and 5 to 7 the unsigned ones. REAL, LREAL and the strings
// (8 to 11) are passed on as text without conversion. Code 0 writes nothing.
void ConfigWriteHelper::writeProperty(IConfigAccessor& a, const char* name, uint32_t type, const char* text) {
  if (type == 1) a.writeBool(name, type, getBoolValue(text));
  else if (type >= 2 && type <= 4) a.writeInt(name, type, getIntValue(text));
  else if (type >= 5 && type <= 7) a.writeUint(name, type, getUIntValue(text));
  else if (type >= 8 && type <= 11) a.writeText(name, type, text);
}

// ---- plugins ----

bool ConfigDefaultPlugin::applyToSection(const char* section, std::string& target) {
  target = section;
  return true;
}
void ConfigDefaultPlugin::onGroupStart(const char* name, uint32_t) {
  if (accessor_ != nullptr) accessor_->enter(name);
}
void ConfigDefaultPlugin::onGroupEnd(uint32_t) {
  if (accessor_ != nullptr) accessor_->leave();
}
void ConfigDefaultPlugin::onProperty(const char* name, uint32_t type, const char* value) {
  if (accessor_ != nullptr) ConfigWriteHelper::writeProperty(*accessor_, name, type, value);
}

// Both old alarm sections are stored in the one section "Alarms". The old name is kept in section_
// and becomes a level of its own inside it, so that the two sets stay apart.
bool AlarmPlugin::applyToSection(const char* section, std::string& target) {
  if (std::strcmp(section, "DefaultAlarm") != 0 && std::strcmp(section, "UserAlarm") != 0) return false;
  section_ = section;
  target = "Alarms";
  return true;
}
void AlarmPlugin::onSectionStart(IConfigAccessor& accessor) {
  accessor_ = &accessor;
  accessor.enter(section_.c_str());
}
// Leaves only the extra level entered in onSectionStart; the visitor leaves "Alarms" itself
// afterwards.
void AlarmPlugin::onSectionEnd() {
  if (accessor_ != nullptr) accessor_->leave();
}

// Reads the number from a name such as "Alarm[12]", which gives 12. Names without the prefix,
// without digits or without the closing bracket return false and leave *id untouched.
bool AlarmPlugin::alarmNumber(const char* name, uint32_t* id) {
  static const char kPrefix[] = "Alarm[";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return false;
  const char* p = name + sizeof kPrefix - 1;
  uint64_t v = 0;
  unsigned digits = 0;
  while (p[digits] >= '0' && p[digits] <= '9') {
    // Ten digits are enough for any UDINT, and at most ten keep v far from overflowing its 64 bits
    // before the range check below.
    if (++digits > 10) return false;
    v = v * 10 + static_cast<uint64_t>(p[digits - 1] - '0');
  }
  if (digits == 0 || p[digits] != ']' || v > UINT32_MAX) return false;
  *id = static_cast<uint32_t>(v);
  return true;
}

// The group must be entered first, so that the "ID" taken from its name lands inside it:
// "Alarm[12]" gets the property ID = 12.
void AlarmPlugin::onGroupStart(const char* name, uint32_t level) {
  ConfigDefaultPlugin::onGroupStart(name, level);
  uint32_t id = 0;
  if (accessor_ != nullptr && alarmNumber(name, &id)) accessor_->writeUint("ID", IConfigReader::UDINT, id);
}

bool UserPlugin::applyToSection(const char* section, std::string& target) {
  if (std::strcmp(section, "Groups") != 0) return false;
  target = section;
  return true;
}

void UserPlugin::onGroupStart(const char* name, uint32_t level) {
  static const char kPrefix[] = "Group#";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) {
    ConfigDefaultPlugin::onGroupStart(name, level);
    return;
  }
  // "Group#3" becomes "DefGroup#3". At most ten characters after the '#' are taken over.
  std::string renamed = "DefGroup#";
  renamed.append(name + sizeof kPrefix - 1, strnlen(name + sizeof kPrefix - 1, 10));
  ConfigDefaultPlugin::onGroupStart(renamed.c_str(), level);
}

// Turns the numbered rights into an array: "right1" is written as "[0]" inside the group "rights",
// "right2" as "[1]". "right0" has no place in the zero-based array and is dropped, as are "ftp"
// and "mapfp". A name such as "right1x" is no numbered right and keeps its own name.
void UserPlugin::onProperty(const char* name, uint32_t type, const char* value) {
  if (accessor_ == nullptr) return;
  if (std::strcmp(name, "ftp") == 0 || std::strcmp(name, "mapfp") == 0) return;
  // Requiring a digit here keeps out the spaces and signs that strtoull would accept.
  if (std::strncmp(name, "right", 5) == 0 && name[5] >= '0' && name[5] <= '9') {
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(name + 5, &end, 10);
    if (*end == '\0' && errno == 0 && n <= UINT32_MAX) {
      if (n == 0) return;
      char index[16];
      std::snprintf(index, sizeof index, "[%lu]", static_cast<unsigned long>(n - 1));
      accessor_->enter("rights");
      ConfigWriteHelper::writeProperty(*accessor_, index, type, value);
      accessor_->leave();
      return;
    }
  }
  ConfigWriteHelper::writeProperty(*accessor_, name, type, value);
}

namespace Internal {
void ConfigImportCB::onService(KV::IAbstractService* service) {
  if (service != nullptr && name_ != nullptr && std::strcmp(service->getInstanceName(), name_) == 0) found_ = true;
}
}  // namespace Internal

// ---- ConfigImportVisitor ----

ConfigImportVisitor::ConfigImportVisitor(Tavik::Pointer<IConfigService> config, Tavik::Pointer<IRegistry> registry,
                                         bool branch)
    : config_(static_cast<Tavik::Pointer<IConfigService>&&>(config)),
      registry_(static_cast<Tavik::Pointer<IRegistry>&&>(registry)),
      branch_(branch) {}

// If the walk ended inside an element, its accessor is still open; it is closed here without
// storing anything.
ConfigImportVisitor::~ConfigImportVisitor() { endElement(false); }

void ConfigImportVisitor::logOnBehalf(int32_t status, const char* argument) {
  kest::Internal::sendWith(Log::event(status, registry_), argument != nullptr ? argument : "");
}

// Closes the open element, if there is one, and clears what belonged to it. erased_ must be
// emptied, or the next element's old sections would not be removed. state_ is left alone: callers
// set it themselves.
void ConfigImportVisitor::endElement(bool commit) {
  if (accessor_ != nullptr) {
    const int32_t st = config_->closeComponent(accessor_, commit);  // opened through config_
    if (commit && st >= 0) imported_ = true;
    if (commit && st < 0) {  // the element is lost: told, and the file's import fails
      logOnBehalf(ImportStatus::ELEMENT_REFUSED, element_.c_str());
      refused_ = true;
    }
    accessor_ = nullptr;
  }
  erased_.clear();
  levels_.clear();
  plugin_ = nullptr;
}

// With a registry given, accepts only the component of that name or, for a branch, one that the
// walk finds below it. Without a registry every element name is tried. An element outside the
// selection is logged and skipped but does not fail the import; one that cannot be opened sets
// refused_ and does.
void ConfigImportVisitor::takeElement(const char* name) {
  element_ = name;
  if (registry_ && element_ != registry_->getInstanceName()) {
    bool below = false;
    if (branch_) {
      Internal::ConfigImportCB cb(name);
      registry_->walk(IRegistry::id_, &cb, 1);
      below = cb.found();
    }
    if (!below) {
      logOnBehalf(ImportStatus::ELEMENT_REFUSED, name);
      state_ = kOutside;
      return;
    }
  }
  accessor_ = config_ ? config_->openComponent(name) : nullptr;
  if (accessor_ == nullptr) {
    logOnBehalf(ImportStatus::ELEMENT_REFUSED, name);
    state_ = kOutside;
    refused_ = true;
  }
}

void ConfigImportVisitor::startSection(const char* name) {
  std::string target;
  plugin_ = nullptr;
  // The first plugin that claims the section wins, so the order of the addPlugin calls counts.
  for (IConfigImportPlugin* p : plugins_) {
    if (p->applyToSection(name, target)) {
      plugin_ = p;
      break;
    }
  }
  if (plugin_ == nullptr) {
    plugin_ = &default_;
    default_.applyToSection(name, target);
  }
  // Several old sections may share one target: "DefaultAlarm" clears "Alarms", and a following
  // "UserAlarm" must not wipe what was just written. Sections of the default plugin are cleared
  // each time, so a repeated one replaces the earlier.
  bool erased = false;
  if (plugin_ != &default_)
    for (const std::string& s : erased_)
      if (s == target) erased = true;
  if (!erased) {
    accessor_->removeSection(target.c_str());
    if (plugin_ != &default_) erased_.push_back(target);
  }
  accessor_->enter(target.c_str());
  plugin_->onSectionStart(*accessor_);
  levels_.back().started = true;
}

// Each refusal that sets skip_ relies on the matching leaveNode to clear it; without that flag
// leaveNode would pop a level that was never pushed.
bool ConfigImportVisitor::enterNode(const char* name) {
  switch (state()) {
    case kOutside:
      if (std::strcmp(name, "Element") != 0) {
        skip_ = true;
        return false;
      }
      state_ = kElement;
      element_.clear();
      return true;
    case kElement:
      // A section before the element was taken (no "ID" yet) has nowhere to go.
      if (std::strcmp(name, "Group") != 0 || accessor_ == nullptr) {
        skip_ = true;
        return false;
      }
      levels_.push_back({kSection, false});
      return true;
    case kSection:
    case kGroup:
      if (!levels_.back().started) {  // inside a section or group that has no "ID"
        skip_ = true;
        return false;
      }
      if (std::strcmp(name, "Group") == 0) {
        if (levels_.size() > kMaxGroupDepth) {  // the section and kMaxGroupDepth groups are open
          logOnBehalf(ksCOM_ERR_CONFIG_IMPORT_ERR, element_.c_str());
          endElement(false);
          state_ = kOutside;
          // Returning false here only refuses the node. stopped_ makes the next leaveNode return
          // false as well and so ends the walk.
          stopped_ = true;
          return false;
        }
        levels_.push_back({kGroup, false});
        return true;
      }
      if (std::strcmp(name, "Property") == 0) {
        // Cleared for each property, so that a missing field is noticed instead of being filled
        // from the previous property.
        seenValue_ = seenId_ = seenType_ = false;
        type_ = 0;
        levels_.push_back({kProperty, true});
        return true;
      }
      logOnBehalf(ImportStatus::UNKNOWN_NODE, name);
      skip_ = true;
      return false;
    case kProperty:
      logOnBehalf(ImportStatus::UNKNOWN_NODE, name);
      skip_ = true;
      return false;
  }
  return false;
}

bool ConfigImportVisitor::value(const char* name, const IDataValue& v) {
  const char* text = v.asText("");
  switch (state()) {
    case kElement:
      if (std::strcmp(name, "ID") == 0 && element_.empty() && accessor_ == nullptr) takeElement(text);
      return true;
    case kSection:
      if (std::strcmp(name, "ID") == 0 && !levels_.back().started) startSection(text);
      return true;
    case kGroup:
      if (std::strcmp(name, "ID") == 0 && !levels_.back().started) {
        // The level counts the section too: the first group inside a section is level 2. leaveNode
        // has already popped the group and adds 1 to report the same number.
        plugin_->onGroupStart(text, static_cast<uint32_t>(levels_.size()));
        levels_.back().started = true;
      }
      return true;
    case kProperty:
      // The fields are only collected here, since they may come in any order and the value cannot
      // be converted before its type is known. leaveNode writes the property.
      if (std::strcmp(name, "ID") == 0) {
        name_ = text;
        seenId_ = true;
      } else if (std::strcmp(name, "DataType") == 0) {
        type_ = ConfigWriteHelper::typeCode(text);
        if (type_ == 0) {
          logOnBehalf(ImportStatus::UNKNOWN_DATA_TYPE, text);
          // An unknown type discards the whole element and stops the walk. Elements committed
          // earlier stay stored.
          endElement(false);
          state_ = kOutside;
          return false;
        }
        seenType_ = true;
      } else if (std::strcmp(name, "Value") == 0) {
        value_ = text;
        seenValue_ = true;
      }
      return true;
    case kOutside:
      return true;
  }
  return true;
}

bool ConfigImportVisitor::leaveNode() {
  if (stopped_) return false;
  if (skip_) {
    skip_ = false;
    return true;
  }
  if (state() == kOutside) return true;
  if (levels_.empty()) {  // the element ends: store it as a whole
    endElement(true);
    state_ = kOutside;
    return true;
  }
  const Level level = levels_.back();
  levels_.pop_back();
  switch (level.kind) {
    case kSection:
      // A section without "ID" was never entered, so leaving it would unbalance the accessor. The
      // plugin goes first because its own level lies inside the section.
      if (level.started) {
        plugin_->onSectionEnd();
        accessor_->leave();
      }
      break;
    case kGroup:
      if (level.started) plugin_->onGroupEnd(static_cast<uint32_t>(levels_.size() + 1));
      break;
    case kProperty:
      if (!(seenValue_ && seenId_ && seenType_)) {
        logOnBehalf(ImportStatus::PROPERTY_INCOMPLETE, name_.c_str());
        endElement(false);
        state_ = kOutside;
        return false;
      }
      plugin_->onProperty(name_.c_str(), type_, value_.c_str());
      break;
    default:
      break;
  }
  return true;
}

// ---- one file ----

int32_t importDocument(IData& document, const Tavik::Pointer<IRegistry>& registry, bool branch) {
  IDataNodeReader& cursor = document.cursor(nullptr);
  int32_t version = 0;
  if (cursor.toChild("Version")) {
    version = cursor.attributeInt32("ID", 0);
    cursor.toParent();
  }
  AlarmPlugin alarm;
  UserPlugin user;
  ConfigImportVisitor visitor(kscom::configService(), registry, branch);
  // A missing "Version" node counts as 0, the old format. From version 1 on, sections and names
  // are stored as they stand.
  if (version <= 0) {
    visitor.addPlugin(&alarm);
    visitor.addPlugin(&user);
  }
  const int32_t walk = document.visit(visitor);
  // Checked before imported(): one refused element fails the import even when others were stored.
  // If nothing was stored and nothing refused, for example because all elements lie outside the
  // selection, the result is ksCOM_ERR_NO_CONFIG_IMPORT.
  if (walk == ZR_XML_STOPPED || visitor.refused()) return ksCOM_ERR_CONFIG_IMPORT_ERR;
  return visitor.imported() ? 0 : ksCOM_ERR_NO_CONFIG_IMPORT;
}

int32_t loadConfig(const char* file, const char* device, const Tavik::Pointer<IRegistry>& registry, bool branch) {
  Tavik::Pointer<IDataService> xml = kscom::findService<IDataService>("kest.Com.XML");
  if (!xml) return Code::SERVICE_NOT_FOUND;
  Tavik::Pointer<IData> document;
  int32_t st = xml->create(document, "Configuration");
  if (st >= 0 && document) st = document->load(file, device);
  else if (st >= 0) st = ZR_XML_ERR_REFUSED;
  if (st < 0) {
    // The caller gets only the general file error, so the detailed status goes to the log together
    // with file and device.
    kest::Internal::sendWith(Log::event(st, ksCOM_ERR_FILE_SYSTEM, "kest.Com.Config.Import"), file, device);
    return ksCOM_ERR_FILE_SYSTEM;
  }
  return importDocument(*document, registry, branch);
}

}  // namespace ConfigManager
}  // namespace kest
