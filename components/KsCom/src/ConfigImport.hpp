// Configuration import: one configuration file read into the configuration service.
// The file is an XML document with the root "Configuration", an optional "Version"
// (files without it, or with an "ID" of 0 or less, are legacy files) and one "Element"
// per component ("ID" = the registry name), holding sections ("Group" directly below
// the element), groups ("Group") and properties ("Property" with "ID", "DataType",
// "Value"). Import plugins decide how a section is written: the default plugin writes
// it as it stands, the alarm and user plugins convert legacy sections.
//
// An element is written as a whole or not at all: its sections are staged in a
// component accessor and stored when the element closes complete, so a faulty
// element leaves the stored sections as they were (what earlier elements wrote stays).
// An element of the component whose accessor or commit the configuration service
// refuses is logged (0xC090060A) and makes the file's import fail (0xC0910106): its
// content is lost, which is no "nothing for the component".
// A section holds groups nested at most kMaxGroupDepth deep: a deeper group stops the
// import (ksCOM_ERR_CONFIG_IMPORT_ERR, logged with the group's element) before anything of its element
// is stored.
#pragma once
#include <cstdint>
#include <string>
#include "KsCom.h"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IServiceCallback.hpp"
#include "kest/platform/Pointer.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "zr/xml.h"

namespace kest {
namespace ConfigManager {

// The configuration service's staged accessor of one component (kest/IConfig.hpp).
using IConfigAccessor = kest::IComponentConfigAccessor;

// Statuses of the import's log events (facility 144); what the import answers is one of
// the library's statuses (KsCom.h).
namespace ImportStatus {
constexpr int32_t ELEMENT_REFUSED = static_cast<int32_t>(0xC090060Au);
constexpr int32_t PROPERTY_INCOMPLETE = static_cast<int32_t>(0xC0900636u);
constexpr int32_t UNKNOWN_DATA_TYPE = static_cast<int32_t>(0xC0900637u);
constexpr int32_t UNKNOWN_NODE = static_cast<int32_t>(0xC0900638u);
}  // namespace ImportStatus

// Groups below a section, the section not counted.
constexpr uint32_t kMaxGroupDepth = 256;

class ConfigWriteHelper {
 public:
  // Type 1 Boolean, 2-4 signed, 5-7 unsigned, 8-11 text with its type; others nothing.
  static void writeProperty(IConfigAccessor& accessor, const char* name, uint32_t type, const char* text);
  // TRUE when the first character is '1', 'T', 't', 'y' or 'Y'.
  static bool getBoolValue(const char* text);
  static int32_t getIntValue(const char* text);
  static uint32_t getUIntValue(const char* text);
  // The type code of a "DataType" name ("BOOL" 1 ... "WSTRING" 11), 0 when unknown.
  static uint32_t typeCode(const char* name);
};

class IConfigImportPlugin {
 public:
  virtual ~IConfigImportPlugin() {}
  // TRUE when the plugin takes the section; `target` is the section to write.
  virtual bool applyToSection(const char* section, std::string& target) = 0;
  virtual void onSectionStart(IConfigAccessor& accessor) = 0;
  virtual void onSectionEnd() = 0;
  virtual void onGroupStart(const char* name, uint32_t level) = 0;
  virtual void onGroupEnd(uint32_t level) = 0;
  virtual void onProperty(const char* name, uint32_t type, const char* value) = 0;
};

// Writes every section under its own name as it stands.
class ConfigDefaultPlugin : public IConfigImportPlugin {
 public:
  bool applyToSection(const char* section, std::string& target) override;
  void onSectionStart(IConfigAccessor& accessor) override { accessor_ = &accessor; }
  void onSectionEnd() override {}
  void onGroupStart(const char* name, uint32_t level) override;
  void onGroupEnd(uint32_t level) override;
  void onProperty(const char* name, uint32_t type, const char* value) override;

 protected:
  IConfigAccessor* accessor_ = nullptr;
};

// Legacy alarms: "DefaultAlarm" and "UserAlarm" become groups of the section
// "Alarms"; a group "Alarm[<n>]" gets the UDINT property "ID" n, written only when n
// is 1 to 10 digits closed by "]" and fits a UDINT.
class AlarmPlugin : public ConfigDefaultPlugin {
 public:
  bool applyToSection(const char* section, std::string& target) override;
  void onSectionStart(IConfigAccessor& accessor) override;
  void onSectionEnd() override;
  void onGroupStart(const char* name, uint32_t level) override;
  // The number of a group name "Alarm[<digits>]..." into *id; false when there is none.
  static bool alarmNumber(const char* name, uint32_t* id);

 private:
  std::string section_;
};

// Legacy user-management roles: groups "Group#x" become "DefGroup#x", properties
// "right<n>" (n >= 1) go to "rights/[n-1]", "ftp" and "mapfp" are dropped.
class UserPlugin : public ConfigDefaultPlugin {
 public:
  bool applyToSection(const char* section, std::string& target) override;
  void onGroupStart(const char* name, uint32_t level) override;
  void onProperty(const char* name, uint32_t type, const char* value) override;
};

namespace Internal {
// Finds a registry of that instance name among those a walk reports.
class ConfigImportCB : public IServiceCallback {
 public:
  explicit ConfigImportCB(const char* name) : name_(name) {}
  void onService(KV::IAbstractService* service) override;
  bool found() const { return found_; }

 private:
  const char* name_;
  bool found_ = false;
};
}  // namespace Internal

class ConfigImportVisitor : public IDataVisitor {
 public:
  // registry empty: every element of the file is taken.
  ConfigImportVisitor(Tavik::Pointer<IConfigService> config, Tavik::Pointer<IRegistry> registry, bool branch);
  ~ConfigImportVisitor() override;
  void addPlugin(IConfigImportPlugin* plugin) { plugins_.push_back(plugin); }

  bool enterNode(const char* name) override;
  bool leaveNode() override;
  bool value(const char* name, const IDataValue& value) override;

  // Something of the file was written for the component.
  bool imported() const { return imported_; }
  // An element of the component could not be written: the configuration service refused
  // its accessor or its commit (logged 0xC090060A; the file's import fails).
  bool refused() const { return refused_; }

 private:
  enum State : uint8_t { kOutside = 0, kElement = 1, kSection = 2, kGroup = 4, kProperty = 5 };
  struct Level {
    State kind;
    bool started;  // section or group: its "ID" was seen and it was entered
  };
  State state() const { return levels_.empty() ? state_ : levels_.back().kind; }
  void takeElement(const char* name);
  void startSection(const char* name);
  void endElement(bool commit);
  void logOnBehalf(int32_t status, const char* argument);

  Tavik::Pointer<IConfigService> config_;
  Tavik::Pointer<IRegistry> registry_;
  ConfigDefaultPlugin default_;
  llvm::SmallVector<IConfigImportPlugin*, 4> plugins_;
  llvm::SmallVector<std::string, 4> erased_;
  IConfigImportPlugin* plugin_ = nullptr;
  IConfigAccessor* accessor_ = nullptr;
  State state_ = kOutside;  // kOutside or kElement (inside an element, below it levels_)
  uint32_t type_ = 0;
  std::string element_;
  std::string value_;
  std::string name_;
  llvm::SmallVector<Level, 16> levels_;
  bool skip_ = false;
  bool stopped_ = false;  // the walk ends at the next leaveNode
  bool seenValue_ = false, seenId_ = false, seenType_ = false;
  bool branch_;
  bool imported_ = false;
  bool refused_ = false;
};

// One file on a device into the configuration service for a component (registry
// empty: every element): 0 something imported, ksCOM_ERR_NO_CONFIG_IMPORT nothing for the component,
// ksCOM_ERR_CONFIG_IMPORT_ERR a fault stopped the walk, ksCOM_ERR_FILE_SYSTEM the file could not be loaded.
int32_t loadConfig(const char* file, const char* device, const Tavik::Pointer<IRegistry>& registry, bool branch);
// The same from XML text in memory (what loadConfig does after loading the file).
int32_t importDocument(IData& document, const Tavik::Pointer<IRegistry>& registry, bool branch);

}  // namespace ConfigManager
}  // namespace kest
