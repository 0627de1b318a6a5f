// The history's platform data objects: one object (DataObject) with its create,
// look-up, attach, read, write, move and delete calls, and the index of a history's
// objects (DataObjectIndex), which finds them again after a restart by their name
// prefix and a tagged header carrying the history's instance name, and creates them
// under the lowest free names "<prefix>$<0-9a-z>".
//
// Header at offset 0 of each indexed object: tag 0x0F503310 + kind (0 the history
// object, 1 its buffer object), the description, a NUL; the payload starts at
// requiredHeaderSize (4 + the description and NUL rounded up to 4 bytes).
// A platform error e is reported as 0xC0000000 + e.
#pragma once
#include <cstdint>
#include <string>
#include "kest/Status.hpp"

namespace kest {
namespace KsAlarm {

namespace DataObjectMemoryKind {
enum Enum : uint32_t { USER_ROM = 0, DRAM = 1, USER_RAM = 2 };
uint8_t toZRType(Enum kind);
Enum fromZRType(uint8_t type);
}  // namespace DataObjectMemoryKind

namespace IndexKind {
enum Enum : uint32_t { OBJECT = 0, BUFFER = 1 };
}

class DataObject {
 public:
  static constexpr uint32_t NAME_SIZE = 11;

  DataObject() = default;
  // Creates the object (option 1 unless `keep` or kind 2).
  DataObject(const char* name, uint32_t size, DataObjectMemoryKind::Enum kind, bool keep);
  // Looks the object up by name.
  explicit DataObject(const char* name);

  Status read(void* destination, uint32_t length, uint32_t offset) const;
  Status write(const void* bytes, uint32_t length, uint32_t offset) const;
  Status relocate(DataObjectMemoryKind::Enum kind);
  Status remove();

  Status status() const { return status_; }
  uint32_t ident() const { return ident_; }
  uint32_t size() const { return size_; }
  DataObjectMemoryKind::Enum kind() const { return kind_; }
  uint32_t address() const { return address_; }
  const char* name() const { return name_; }

 private:
  void setName_(const char* name);

  Status status_ = statusWord(0xC09003ECu);
  uint32_t ident_ = 0;
  uint32_t size_ = 0;
  DataObjectMemoryKind::Enum kind_ = DataObjectMemoryKind::USER_ROM;
  uint32_t address_ = 0;
  char name_[NAME_SIZE] = {};
};

// Keeps an object attached while it lives.
class DataObjectAccess {
 public:
  DataObjectAccess() = default;
  explicit DataObjectAccess(const DataObject* object) { reset(object); }
  ~DataObjectAccess() { detach_(); }
  DataObjectAccess(const DataObjectAccess&) = delete;
  DataObjectAccess& operator=(const DataObjectAccess&) = delete;

  void reset(const DataObject* object);
  Status status() const { return status_; }
  uint8_t* memory() const { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address_)); }

 private:
  void detach_();

  uint32_t ident_ = 0;
  uint32_t address_ = 0;
  Status status_ = -1;
};

class DataObjectIndex {
 public:
  static constexpr uint32_t TAG = 0x0F503310u;
  static constexpr uint32_t MAX_PREFIX = 8;
  static constexpr uint32_t MAX_DESCRIPTION = 251;
  static constexpr uint32_t NAME_INDEXES = 36;

  static uint32_t requiredHeaderSize(uint32_t descriptionLength) {
    return 4 + ((descriptionLength + 1 + 3) & ~3u);
  }

  // 0, 0xC0005080 (prefix too long), 0xC0005081 (no history object; a buffer object
  // of the description may still have been found), or the failure of looking up or
  // reading an object whose name has the prefix (nothing found then).
  Status find(const char* prefix, const std::string& description);
  Status create(const char* prefix, const std::string& description, DataObjectMemoryKind::Enum objectKind,
                uint32_t objectPayload, DataObjectMemoryKind::Enum bufferKind, uint32_t bufferPayload);
  Status remove();

  bool hasObject() const { return hasObject_; }
  bool hasBuffer() const { return hasBuffer_; }
  DataObject& object() { return object_; }
  DataObject& buffer() { return buffer_; }
  const DataObject& object() const { return object_; }
  const DataObject& buffer() const { return buffer_; }
  uint32_t headerSize() const { return headerSize_; }
  uint32_t objectPayload() const { return hasObject_ ? object_.size() - headerSize_ : 0; }
  uint32_t bufferPayload() const { return hasBuffer_ ? buffer_.size() - headerSize_ : 0; }
  void dropBuffer() { hasBuffer_ = false; buffer_ = DataObject(); }
  // An object of the prefix that find() met with a damaged tag in front of the
  // description it looked for: the history object whose header was damaged, or its buffer.
  bool hasOrphan() const { return hasOrphan_; }
  const DataObject& orphan() const { return orphan_; }
  // Writes the orphan's tag again as the history object's and takes it as the object.
  Status adoptOrphan();

 private:
  Status createObject_(const std::string& pattern, const std::string& description, uint32_t index, uint32_t size,
                       DataObjectMemoryKind::Enum kind, IndexKind::Enum indexKind, DataObject& out);

  bool hasObject_ = false;
  bool hasBuffer_ = false;
  bool hasOrphan_ = false;
  DataObject orphan_;
  uint32_t orphanHeaderSize_ = 0;
  DataObject object_;
  DataObject buffer_;
  uint32_t headerSize_ = 0;
};

}  // namespace KsAlarm
}  // namespace kest
