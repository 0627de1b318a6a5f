// Data objects over the platform's data-object calls, and the index that finds and
// names a history's objects.
#include "history/DataObject.hpp"
#include <cstring>
#include "history/CodedInputStream.hpp"
#include "history/HistoryStatus.hpp"
#include "kest/storage/MemoryStream.hpp"
#include "zr/datobj.h"

namespace kest {
namespace KsAlarm {
namespace {

Status platformStatus(UINT e) { return e == 0 ? Status(0) : Status(statusWord(0xC0000000u + e)); }
// The platform calls take addresses as a UDINT, so this is right only where a pointer fits in one.
UDINT word(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }
char indexChar(uint32_t i) { return static_cast<char>(i < 10 ? '0' + i : 'a' + (i - 10)); }
// The inverse of indexChar, with both letter cases giving 10 to 35. Other characters give 0, which
// keeps the result below NAME_INDEXES for use as an array index.
uint32_t charIndex(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A') + 10;
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a') + 10;
  return 0;
}

// Calls `visit(entry)` for every loaded module, in load order.
template <class F>
void forEachModule(F visit) {
  UINT previous = 0xFFFFu, index = 0;
  MO_List_typ entry;
  while (MO_list(previous, &index, &entry) == 0) {
    // Forces a terminator so that the visitors' strncmp and strlen stay inside the array.
    entry.name[sizeof entry.name - 1] = '\0';
    if (!visit(entry)) return;
    previous = index;
  }
}

}  // namespace

namespace DataObjectMemoryKind {
uint8_t toZRType(Enum kind) {
  switch (kind) {
    case USER_ROM: return DATOBJ_MEM_USRROM;
    case USER_RAM: return DATOBJ_MEM_USRRAM;
    default: return DATOBJ_MEM_DRAM;
  }
}
Enum fromZRType(uint8_t type) {
  if (type == DATOBJ_MEM_USRROM) return USER_ROM;
  if (type == DATOBJ_MEM_USRRAM) return USER_RAM;
  return DRAM;
}
}  // namespace DataObjectMemoryKind

// ---- DataObject ---------------------------------------------------------------------

void DataObject::setName_(const char* name) {
  // strncpy adds no terminator when the name has 10 or more characters, hence the next line;
  // longer names are cut to 10.
  std::strncpy(name_, name, NAME_SIZE - 1);
  name_[NAME_SIZE - 1] = '\0';
}

DataObject::DataObject(const char* name, uint32_t size, DataObjectMemoryKind::Enum kind, bool keep) {
  if (name == nullptr || size == 0) {
    status_ = Code::NULL_ARGUMENT;
    return;
  }
  DatObjCreate_typ fb{};
  fb.enable = 1;
  fb.pName = name;
  fb.len = size;
  fb.MemType = DataObjectMemoryKind::toZRType(kind);
  fb.Option = (!keep && kind != DataObjectMemoryKind::USER_RAM) ? 1u : 0u;
  DatObjCreate(&fb);
  status_ = platformStatus(fb.status);
  // After a failure ident, address and size keep their zero defaults, and status_ makes read,
  // write, relocate and remove return the same error.
  if (status_.failed()) return;
  ident_ = fb.ident;
  address_ = fb.pDatObjMem;
  size_ = size;
  kind_ = kind;
  setName_(name);
}

DataObject::DataObject(const char* name) {
  if (name == nullptr) {
    status_ = Code::NULL_ARGUMENT;
    return;
  }
  DatObjInfo_typ fb{};
  fb.enable = 1;
  fb.pName = name;
  DatObjInfo(&fb);
  status_ = platformStatus(fb.status);
  if (status_.failed()) return;
  ident_ = fb.ident;
  address_ = fb.pDatObjMem;
  size_ = fb.len;
  kind_ = DataObjectMemoryKind::fromZRType(fb.MemType);
  setName_(name);
}

Status DataObject::read(void* destination, uint32_t length, uint32_t offset) const {
  if (status_.failed()) return status_;
  DatObjRead_typ fb{};
  fb.enable = 1;
  fb.ident = ident_;
  fb.Offset = offset;
  fb.pDestination = word(destination);
  fb.len = length;
  DatObjRead(&fb);
  return platformStatus(fb.status);
}

Status DataObject::write(const void* bytes, uint32_t length, uint32_t offset) const {
  if (status_.failed()) return status_;
  DatObjWrite_typ fb{};
  fb.enable = 1;
  fb.ident = ident_;
  fb.Offset = offset;
  fb.pSource = word(bytes);
  fb.len = length;
  DatObjWrite(&fb);
  return platformStatus(fb.status);
}

Status DataObject::relocate(DataObjectMemoryKind::Enum kind) {
  if (status_.failed()) return status_;
  DatObjMove_typ fb{};
  fb.enable = 1;
  fb.ident = ident_;
  fb.MemType = DataObjectMemoryKind::toZRType(kind);
  DatObjMove(&fb);
  const Status st = platformStatus(fb.status);
  if (st.failed()) return st;
  // A move yields a new ident and address. A DataObject is a plain handle, so copies made earlier
  // still hold the old ones.
  ident_ = fb.identNew;
  address_ = fb.pDatObjMem;
  kind_ = kind;
  return 0;
}

// On success status_ stays good while ident_ becomes 0, the state DataObjectAccess::reset checks
// for. If the delete fails, ident_ and name_ are kept, so the call can be repeated, but size and
// address already read as 0.
Status DataObject::remove() {
  if (status_.failed()) return status_;
  size_ = 0;
  address_ = 0;
  DatObjDelete_typ fb{};
  fb.enable = 1;
  fb.ident = ident_;
  DatObjDelete(&fb);
  const Status st = platformStatus(fb.status);
  if (st.failed()) return st;
  ident_ = 0;
  name_[0] = '\0';
  return 0;
}

// ---- DataObjectAccess ---------------------------------------------------------------

void DataObjectAccess::detach_() {
  if (ident_ == 0) return;
  DatObjDetach_typ fb{};
  fb.enable = 1;
  fb.ident = ident_;
  DatObjDetach(&fb);
  ident_ = 0;
  address_ = 0;
}

void DataObjectAccess::reset(const DataObject* object) {
  // The old attachment goes first, so whatever fails below, memory() is null and not a pointer
  // into the former object.
  detach_();
  if (object == nullptr) {
    status_ = -1;
    return;
  }
  status_ = object->status();
  if (status_.failed() || object->ident() == 0) return;
  DatObjAttach_typ fb{};
  fb.enable = 1;
  fb.ident = object->ident();
  DatObjAttach(&fb);
  status_ = platformStatus(fb.status);
  if (status_.failed()) return;
  // Set only after a successful attach, so that detach_ releases just what was really attached.
  ident_ = object->ident();
  address_ = object->address();
}

// ---- DataObjectIndex ----------------------------------------------------------------

Status DataObjectIndex::find(const char* prefix, const std::string& description) {
  hasObject_ = hasBuffer_ = hasOrphan_ = false;
  if (prefix == nullptr || std::strlen(prefix) > MAX_PREFIX) return HistoryStatus::OBJECT_PREFIX_TOO_LONG;
  // With the "$" included, prefix "ab" matches "ab$0" but not "abc$0".
  const std::string pattern = std::string(prefix) + "$";
  Status failure = 0;
  forEachModule([&](const MO_List_typ& entry) {
    if (entry.type != DATOBJ_MODULE_TYPE || std::strncmp(entry.name, pattern.c_str(), pattern.size()) != 0)
      return true;
    // An object that cannot be examined is not taken for absent: a second history
    // would be created beside it and found in its place at the next start.
    DataObject candidate(entry.name);
    if (candidate.status().failed()) {
      failure = candidate.status();
      return false;
    }
    uint8_t header[256] = {};
    // 256 bytes hold the longest header: 4 for the tag, 251 for the description and 1 for the NUL.
    // A smaller object is read only to its own size.
    const uint32_t length = candidate.size() < sizeof header ? candidate.size() : sizeof header;
    failure = candidate.read(header, length, 0);
    if (failure.failed()) return false;
    Storage::InStreamMemory bytes(header, length);
    CodedInputStream in(bytes);
    uint32_t tag = 0;
    std::string text;
    in.readUInt32(tag);
    in.readZeroTerminatedString(text);
    // The subtraction is unsigned, so one comparison with BUFFER rejects tags on either side:
    // 0x0F503311 gives 1, a buffer, while a tag of 0 wraps to 0xF0AFCCF0.
    const uint32_t kind = tag - TAG;
    // Only the first object with a matching description behind a foreign tag is kept. The walk
    // goes on, as an intact object may still follow.
    if (kind > IndexKind::BUFFER && text == description && !hasOrphan_) {
      orphan_ = candidate;
      orphanHeaderSize_ = requiredHeaderSize(static_cast<uint32_t>(description.size()));
      hasOrphan_ = true;
    }
    if (kind > IndexKind::BUFFER || text != description) return true;
    if (kind == IndexKind::OBJECT) {
      object_ = candidate;
      hasObject_ = true;
    } else {
      buffer_ = candidate;
      hasBuffer_ = true;
    }
    headerSize_ = requiredHeaderSize(static_cast<uint32_t>(description.size()));
    // Returning false ends the walk once both are found; until then a later match of the same kind
    // replaces an earlier one.
    return !(hasObject_ && hasBuffer_);
  });
  if (failure.failed()) {
    hasObject_ = hasBuffer_ = false;
    return failure;
  }
  return hasObject_ ? Status(0) : Status(HistoryStatus::OBJECT_NOT_FOUND);
}

Status DataObjectIndex::adoptOrphan() {
  if (!hasOrphan_) return HistoryStatus::OBJECT_NOT_FOUND;
  uint8_t tag[4];
  // Low byte first, as readUInt32 expects: 10 33 50 0F. Only these four bytes are rewritten; the
  // description behind them already matched in find().
  for (int i = 0; i < 4; ++i) tag[i] = static_cast<uint8_t>((TAG + IndexKind::OBJECT) >> (8 * i));
  const Status st = orphan_.write(tag, sizeof tag, 0);
  if (st.failed()) return st;
  // The index changes only after the write succeeded, so a failed adoption leaves the orphan
  // available for another try.
  object_ = orphan_;
  hasObject_ = true;
  headerSize_ = orphanHeaderSize_;
  hasOrphan_ = false;
  return 0;
}

Status DataObjectIndex::createObject_(const std::string& pattern, const std::string& description, uint32_t index,
                                      uint32_t size, DataObjectMemoryKind::Enum kind, IndexKind::Enum indexKind,
                                      DataObject& out) {
  // The caller's search for a free name ends at NAME_INDEXES when none is left.
  if (index >= NAME_INDEXES) return HistoryStatus::OBJECT_NO_FREE_NAME;
  const std::string name = pattern + indexChar(index);
  // A prefix of at most 8 characters, the "$" and one index character make 10, which just fits
  // NAME_SIZE with its terminator.
  DataObject created(name.c_str(), size, kind, false);
  if (created.status().failed()) return created.status();
  uint8_t header[256] = {};
  const uint32_t tag = TAG + indexKind;
  for (int i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>(tag >> (8 * i));
  std::memcpy(header + 4, description.data(), description.size());
  // The length counts the NUL, which comes from the zeroed array. The caller must have limited the
  // description to MAX_DESCRIPTION, or the copy above would run past the 256 bytes.
  const Status st = created.write(header, static_cast<uint32_t>(4 + description.size() + 1), 0);
  if (st.failed()) {
    // Without this an object with no valid header would stay behind and occupy the name.
    created.remove();
    return st;
  }
  out = created;
  return 0;
}

Status DataObjectIndex::create(const char* prefix, const std::string& description,
                               DataObjectMemoryKind::Enum objectKind, uint32_t objectPayload,
                               DataObjectMemoryKind::Enum bufferKind, uint32_t bufferPayload) {
  hasObject_ = hasBuffer_ = false;
  if (prefix == nullptr || std::strlen(prefix) > MAX_PREFIX) return HistoryStatus::OBJECT_PREFIX_TOO_LONG;
  if (description.size() > MAX_DESCRIPTION) return Code::NULL_ARGUMENT;
  // For a description of 7 characters this is 4 + ((7 + 4) & ~3) = 12: tag, text and NUL, with the
  // payload on a 4-byte boundary.
  headerSize_ = requiredHeaderSize(static_cast<uint32_t>(description.size()));
  // Compares by subtraction because the sum itself could wrap and create an object far too small.
  if (objectPayload > 0xFFFFFFFFu - headerSize_ || bufferPayload > 0xFFFFFFFFu - headerSize_)
    return Code::NULL_ARGUMENT;
  const std::string pattern = std::string(prefix) + "$";
  bool used[NAME_INDEXES] = {};
  forEachModule([&](const MO_List_typ& entry) {
    // Only names with exactly one character after the "$" occupy an index. The description plays
    // no part, so other histories with the same prefix are avoided too.
    if (std::strncmp(entry.name, pattern.c_str(), pattern.size()) == 0 && std::strlen(entry.name) == pattern.size() + 1)
      used[charIndex(entry.name[pattern.size()])] = true;
    return true;
  });
  uint32_t i = 0;
  while (i < NAME_INDEXES && used[i]) ++i;
  Status st = createObject_(pattern, description, i, headerSize_ + objectPayload, objectKind, IndexKind::OBJECT, object_);
  if (st.failed()) return st;
  hasObject_ = true;
  if (bufferPayload == 0) return 0;
  // Starts behind i because used[] was filled before the first object took that name.
  uint32_t j = i + 1;
  while (j < NAME_INDEXES && used[j]) ++j;
  st = createObject_(pattern, description, j, headerSize_ + bufferPayload, bufferKind, IndexKind::BUFFER, buffer_);
  // The history object stays and hasObject_ remains true here, so the caller can still clean up
  // with remove().
  if (st.failed()) return st;
  // An empty buffer: no buffered bytes.
  const uint8_t info[8] = {};
  st = buffer_.write(info, sizeof info, headerSize_);
  if (st.failed()) {
    buffer_.remove();
    buffer_ = DataObject();
    return st;
  }
  hasBuffer_ = true;
  return 0;
}

// Each flag falls as its object goes, so after a failure a second call takes up only what is left.
// The buffer is not tried while the history object cannot be deleted.
Status DataObjectIndex::remove() {
  if (hasObject_) {
    const Status st = object_.remove();
    if (st.failed()) return st;
    hasObject_ = false;
  }
  if (hasBuffer_) {
    const Status st = buffer_.remove();
    if (st.failed()) return st;
    hasBuffer_ = false;
  }
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
