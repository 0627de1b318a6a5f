// Whole-configuration transfer of the configuration service "kest.Com.Config", as the
// communication base library's configuration manager uses it: the export of one
// configuration (or of all) into a data writer, and a component accessor through which
// an import writes one configuration section by section.
//
// Export form: per configuration an "Element" with "ID" = its name; per section a
// "Group" with "ID"; below it groups as "Group" with "ID" and properties as "Property"
// with "ID", "DataType" (the type's name, "BOOL" ... "WSTRING") and "Value" (the text).
//
// The accessor stages its writes: what it removes, enters and writes is kept apart
// from the stored configuration until it is closed with commit, when every touched
// section replaces the stored one in one step (and the section's change callbacks are
// told); closed without commit it leaves the configuration as it was.
//
// Fault points: "config.export" (export refused), "config.openComponent" (open gives
// null), "config.closeComponent" (a commit is refused and nothing is written).
#pragma once
#include <cstdint>
#include "kest/IDataWriter.hpp"
#include "zr/types.h"

namespace zr::kscom {

class IComponentConfigAccessor {
 public:
  // Drops the section (in the staged copy); later enters of it start empty.
  virtual int32_t removeSection(const char* name) = 0;
  // Outside any section: opens or creates the section; inside: the group.
  virtual int32_t enter(const char* name) = 0;
  // Back to the enclosing group or section (negative outside any section).
  virtual int32_t leave() = 0;
  // Properties of the current group or section (negative outside any section).
  virtual int32_t writeBool(const char* name, uint32_t typeCode, bool value) = 0;
  virtual int32_t writeInt(const char* name, uint32_t typeCode, int32_t value) = 0;
  virtual int32_t writeUint(const char* name, uint32_t typeCode, uint32_t value) = 0;
  virtual int32_t writeText(const char* name, uint32_t typeCode, const char* value) = 0;

 protected:
  ~IComponentConfigAccessor() {}
};

// Statuses (facility 0, error severity).
constexpr int32_t kErrNull = static_cast<int32_t>(0xC0007531u);
constexpr int32_t kErrRefused = static_cast<int32_t>(0xC0007532u);
constexpr int32_t kErrState = static_cast<int32_t>(0xC0007535u);

// Exports configuration `name` (null: every configuration, in creation order) into the
// writer; a named configuration that does not exist writes nothing. 0 or negative.
ZR_API int32_t configExport(const char* name, kest::IDataWriter& writer);
// An accessor on configuration `name` (created untyped on commit when missing), or
// null (empty name, fault armed).
ZR_API IComponentConfigAccessor* configOpenComponent(const char* name);
// Ends the accessor (always destroyed); with commit the staged sections are stored.
ZR_API int32_t configCloseComponent(IComponentConfigAccessor* accessor, bool commit);

}  // namespace zr::kscom
