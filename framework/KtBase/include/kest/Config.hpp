// Short-lived access to one section of one configuration in the platform's
// configuration service "kest.Com.Config": ConfigReader opens a section for reading,
// ConfigWriter for writing. Construction opens, destruction closes; the status of the
// last operation and the section handle are read right after construction.
// Without a configuration service every operation reports 0xC09003E9.
#pragma once
#include "kest/platform/IConfig.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/Status.hpp"

namespace kest {

class ConfigReaderWriterBase {
 public:
  // Finds the configuration service; status 0, no section open. The name is the
  // caller's text (not copied).
  explicit ConfigReaderWriterBase(const char* configuration);
  ~ConfigReaderWriterBase();
  ConfigReaderWriterBase(const ConfigReaderWriterBase&) = delete;
  ConfigReaderWriterBase& operator=(const ConfigReaderWriterBase&) = delete;

  // Each is stored as the status.
  Status createConfiguration(const char* type);
  Status deleteConfiguration();
  Status createSection(const char* section);

  Status status() const { return status_; }
  const char* configurationName() const { return name_; }
  bool hasService() const { return static_cast<bool>(service_); }

 protected:
  Tavik::Pointer<IConfigService> service_;
  Status status_ = 0;
  const char* name_;
  IConfigReader* section_ = nullptr;
};

class ConfigReader : public ConfigReaderWriterBase {
 public:
  // Creates the section when missing, then opens it.
  ConfigReader(const char* configuration, const char* section);
  explicit ConfigReader(const char* configuration);

  // Opens the section for reading (0), keeps an open one (0), or 0xC09003EB.
  Status accessSection(const char* section);
  IConfigReader* reader() const { return section_; }
};

class ConfigWriter : public ConfigReaderWriterBase {
 public:
  // With a type, creates the configuration first (a refusal ends construction there);
  // then creates the section when missing and opens it for writing.
  ConfigWriter(const char* configuration, const char* section, const char* type);
  explicit ConfigWriter(const char* configuration);

  Status accessSection(const char* section);
  IConfigAccessor* accessor() const { return static_cast<IConfigAccessor*>(section_); }
  // Closes the open section, then saves the configuration (that status, not stored).
  Status save();
};

}  // namespace kest
