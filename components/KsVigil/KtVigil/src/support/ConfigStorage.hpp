// Path-style access to one section of a named configuration in the configuration
// service "kest.Com.Config", for code that reads (or writes) settings by key rather
// than with a visitor: a storage opens the section (read-only, writable, or newly
// created), its groups walk into named child groups, read properties with defaults,
// and create groups and arrays of element groups when writing.
//
// Everything opened from one storage shares one cursor (the section's access object)
// and one sticky status. A group remembers only its depth: every step first leaves
// deeper groups until the cursor stands at the group's own depth, so of two sibling
// groups only the one entered last can still be read. Failures never throw: a failed
// step records its status and gives an invalid group or array (depth -1), which does
// not move the cursor; once the status is negative every writing step is refused at
// once. A read-only storage has no writer: its writing steps are refused with
// NOT_OPEN_FOR_WRITING. Groups and arrays must not outlive their storage; one storage
// belongs to one caller and has no lock.
#pragma once
#include <cstdint>
#include <string>
#include "kest/platform/IConfig.hpp"
#include "kest/Status.hpp"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsAlarm {

struct ConfigDefinition {
  const char* configuration;  // the registry's name
  const char* section;
  const char* type;  // the component type; needed only when the configuration may be created
};

namespace Internal {
struct CreateNewConfigTag {};
struct OpenReadOnlyConfigTag {};
struct OpenOrCreateNewConfigTag {};

struct ConfigHandle {
  IConfigReader* reader = nullptr;
  IConfigAccessor* writer = nullptr;
  Status status = 0;
  int32_t depth = 0;

  // Leaves groups until the cursor stands at `depth` (nothing for an invalid depth).
  void returnTo(int32_t depth);
};
}  // namespace Internal

class ConfigArray;

class ConfigGroup {
 public:
  ConfigGroup(Internal::ConfigHandle& handle, int32_t depth) : handle_(&handle), depth_(depth) {}

  bool valid() const { return depth_ >= 0; }
  int32_t depth() const { return depth_; }

  // Reading.
  ConfigGroup findGroup(const char* name) const;
  bool read(const char* key, bool fallback) const;
  const char* read(const char* key, const char* fallback) const;  // valid while the section is open
  float read(const char* key, float fallback) const;
  double read(const char* key, double fallback) const;
  uint32_t readUnsigned_(const char* key, uint32_t fallback) const;
  int32_t readSigned_(const char* key, int32_t fallback) const;

  // Writing (refused while the status is negative).
  ConfigGroup enterGroup(const char* name) const;
  ConfigArray createArray(const char* name, const char* elementName) const;
  ConfigArray asArray() const;

 private:
  friend class ConfigArray;
  // The property after moving the cursor to this group; null without a reader or when
  // the key is missing (which records PROPERTY_NOT_FOUND).
  IConfigProperty* property_(const char* key) const;
  template <class T>
  T read_(const char* key, T fallback, T (IConfigProperty::*get)(T) const) const;
  // Creates or enters `name` below this group through the writer; the new depth or -1.
  int32_t create_(const char* name) const;
  bool writable_() const;

  Internal::ConfigHandle* handle_;
  int32_t depth_;
};

class ConfigArray {
 public:
  ConfigArray(Internal::ConfigHandle& handle, int32_t depth, const char* elementName)
      : handle_(&handle), depth_(depth), elementName_(elementName != nullptr ? elementName : "") {}

  bool valid() const { return depth_ >= 0; }
  uint32_t count() const { return count_; }
  // The next element group: the element name, "[", the count, "]".
  ConfigGroup newGroup();

 private:
  Internal::ConfigHandle* handle_;
  int32_t depth_;
  uint32_t count_ = 0;
  std::string elementName_;
};

class ConfigStorage {
 public:
  ConfigStorage(const ConfigDefinition& definition, Internal::OpenReadOnlyConfigTag);
  ConfigStorage(const ConfigDefinition& definition, Internal::OpenOrCreateNewConfigTag);
  ConfigStorage(const ConfigDefinition& definition, Internal::CreateNewConfigTag);
  ~ConfigStorage() { release(); }
  ConfigStorage(const ConfigStorage&) = delete;
  ConfigStorage& operator=(const ConfigStorage&) = delete;

  // Leaves every group entered and closes the section (a refused close records
  // CLOSE_REFUSED); without a service the access object is kept.
  void release();

  ConfigGroup& root() { return root_; }
  Status status() const { return handle_.status; }
  bool isOpen() const { return handle_.reader != nullptr; }
  bool isWritable() const { return handle_.writer != nullptr; }

 private:
  // The creating opens; `deleteFirst` deletes the configuration before.
  void openWritable_(const ConfigDefinition& definition, bool deleteFirst);

  Internal::ConfigHandle handle_;
  ConfigGroup root_;
};

}  // namespace KsAlarm
}  // namespace kest
