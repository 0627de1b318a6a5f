// The configuration service "kest.Com.Config": named configurations (each of a type),
// divided into named sections of ordered groups and typed properties, kept in memory
// and loadable from fixture files (zr/com.h). Slot order: the IService operations,
// then createConfiguration, deleteConfiguration, saveConfiguration, createSection,
// registerCallback, openForWriting, openForReading, closeSection, addRule,
// unregisterCallback, exportConfiguration, openComponent, closeComponent.
//
// Closing a section that was opened for writing, and committing a component accessor,
// tell every callback registered for a written section (onData with a fresh reader).
// Faults: "config.<operation>" for each operation above (open refused gives null),
// except "config.export" for exportConfiguration.
// Out of memory inside any operation (of the service, its section cursors and its
// component accessors) answers ZR_COM_ERR_REFUSED, null for the opens, false for
// closeSection and a missing property for property(), and leaves what is stored as it
// was (a refused createGroup may leave the empty groups of its path it had made); a
// retry can succeed. A refused enterGroup/createGroup still takes its level.
//
// Export form: per configuration an "Element" with "ID" = its name; per section a
// "Group" with "ID"; below it groups as "Group" with "ID" and properties as "Property"
// with "ID", "DataType" (the type's name, "BOOL" ... "WSTRING") and "Value" (the text).
#pragma once
#include "kest/platform/IConfig.hpp"
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IService.hpp"

namespace kest {

class IConfigService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x76370528u};

  // Creates the configuration of that type when it does not exist (0), or leaves an
  // existing one (0; its type stays).
  virtual int32_t createConfiguration(const char* name, const char* type) = 0;
  virtual int32_t deleteConfiguration(const char* name) = 0;
  virtual int32_t saveConfiguration(const char* name) = 0;
  // Creates the section (and the configuration, untyped) when missing.
  virtual int32_t createSection(const char* configuration, const char* section) = 0;
  virtual int32_t registerCallback(const char* configuration, const char* section,
                                   IConfigCallback* callback) = 0;
  // Both opens give null when the section does not exist (createSection first). A
  // handle stays valid until closeSection; several may be open on one section.
  virtual IConfigAccessor* openForWriting(const char* configuration, const char* section, uint32_t flags) = 0;
  virtual IConfigReader* openForReading(const char* configuration, const char* section, uint32_t flags) = 0;
  // false for a handle that is not open (closed before, foreign) or when refused.
  virtual bool closeSection(IConfigReader* handle) = 0;
  virtual int32_t addRule(const char* pattern, const char* match, const char* relativePath,
                          const char* value) = 0;
  virtual int32_t unregisterCallback(const char* configuration, const char* section,
                                     IConfigCallback* callback) = 0;
  // Exports configuration `name` (null: every configuration, in creation order) into
  // the writer; a named configuration that does not exist writes nothing. 0 or negative.
  virtual int32_t exportConfiguration(const char* name, IDataWriter& writer) = 0;
  // A staged accessor on configuration `name` (created untyped on commit when
  // missing), or null (empty name, refused).
  virtual IComponentConfigAccessor* openComponent(const char* name) = 0;
  // Ends the accessor (always, also when the commit is refused); with commit the
  // staged sections are stored. Negative for null or an accessor that is not open.
  virtual int32_t closeComponent(IComponentConfigAccessor* accessor, bool commit) = 0;
};

// The earlier interface of the same service; the service answers for both.
class IConfigServiceV1 : public IConfigService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x25F8657Au};
};

}  // namespace kest
