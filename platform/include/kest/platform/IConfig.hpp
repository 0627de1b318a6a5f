// What the configuration service hands out for one open section: the section reader
// (a cursor over the section's groups), the writable accessor, the property object,
// and the visitor and change-callback interfaces; and for a whole configuration the
// component accessor through which an import writes it section by section.
//
// Paths are group names separated by '/', relative to the current group; element
// groups of an array are ordinary names such as "[0]" or "Alarm[3]". enterGroup and
// createGroup push one cursor level whether or not they succeed: after every attempt
// the caller leaves once. Properties keep their value as text with a type code
// (ConfigDataTypesEnum) and convert on reading; a getter returns its default when the
// property is missing or its text does not convert.
#pragma once
#include <cstdint>

namespace kest {

class IConfigProperty {
 public:
  virtual bool exists() const = 0;
  virtual const char* name() const = 0;
  virtual bool getBool(bool fallback) const = 0;
  virtual int32_t getInt32(int32_t fallback) const = 0;
  virtual uint32_t getUint32(uint32_t fallback) const = 0;
  virtual float getFloat32(float fallback) const = 0;
  virtual double getFloat64(double fallback) const = 0;
  // Valid while the section is open and the property is not written again.
  virtual const char* getText(const char* fallback) const = 0;
  virtual ~IConfigProperty() {}
};

class IConfigVisitor {
 public:
  virtual ~IConfigVisitor() {}
  virtual bool enterGroup(const char* name) = 0;  // true: visit the group's contents
  virtual bool leaveGroup() = 0;                  // false: stop the visit
  virtual bool property(IConfigProperty& property) = 0;  // false: stop the visit
};

class IConfigReader {
 public:
  enum ConfigDataTypesEnum : uint32_t {
    BOOL = 1, SINT = 2, INT = 3, DINT = 4, USINT = 5, UINT = 6, UDINT = 7,
    REAL = 8, LREAL = 9, STRING = 10, WSTRING = 11
  };
  virtual int32_t enterGroup(const char* path) = 0;  // negative: no such group
  // Replaces the current group by its sibling `path`; negative: no such sibling.
  virtual int32_t nextGroup(const char* path) = 0;
  virtual void leaveGroup() = 0;
  virtual int32_t deleteGroup(const char* path) = 0;  // writable sections only
  // Walks the current group's contents in their order, depth first: a property is
  // passed to property(), a group to enterGroup and, when accepted, its contents and
  // leaveGroup. A false answer from property or leaveGroup ends the walk.
  virtual int32_t visit(IConfigVisitor& visitor) = 0;
  // The property of that name in the current group (exists() false when missing).
  virtual IConfigProperty& property(const char* name) = 0;
  virtual ~IConfigReader() {}
};

class IConfigAccessor : public IConfigReader {
 public:
  virtual int32_t createGroup(const char* path) = 0;  // creates or opens, and enters
  virtual int32_t setProperty(const char* name, const char* value, uint32_t typeCode) = 0;
  // createGroup for a group of the given type name, which the group keeps.
  virtual int32_t createTypedGroup(const char* path, const char* typeName) = 0;
};

class IConfigCallback {
 public:
  virtual ~IConfigCallback() {}
  // name: the configuration's name; the reader is open on the changed section for the
  // duration of the call.
  virtual void onData(const char* name, const char* section, IConfigReader& reader) = 0;
};

// The accessor of one component's configuration (IConfigService::openComponent). Its
// writes are staged: what it removes, enters and writes is kept apart from the stored
// configuration until the service closes it with commit, when every touched section
// replaces the stored one in one step; closed without commit it changes nothing. Only
// the service ends it (closeComponent), never its holder.
class IComponentConfigAccessor {
 public:
  // Drops the section (in the staged copy); later enters of it start empty.
  virtual int32_t removeSection(const char* name) = 0;
  // Outside any section: opens or creates the section; inside: the group.
  virtual int32_t enter(const char* name) = 0;
  // Back to the enclosing group or section (negative outside any section).
  virtual int32_t leave() = 0;
  // Properties of the current group or section (negative outside any section), with
  // their type code (IConfigReader::ConfigDataTypesEnum).
  virtual int32_t writeBool(const char* name, uint32_t typeCode, bool value) = 0;
  virtual int32_t writeInt(const char* name, uint32_t typeCode, int32_t value) = 0;
  virtual int32_t writeUint(const char* name, uint32_t typeCode, uint32_t value) = 0;
  virtual int32_t writeText(const char* name, uint32_t typeCode, const char* value) = 0;

 protected:
  ~IComponentConfigAccessor() {}
};

}  // namespace kest
