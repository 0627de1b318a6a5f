// Attached values: named, typed values that travel with an alarm change, collected in
// a container that is also the builder the alarm services hand out. A container is
// filled once by one context, then only read (the change carries it to subscribers,
// the history keeps an exact-size copy); only its count is atomic.
//
// Entries are a 32-byte head (next entry, key, unit, value) followed by the key, the
// text value (type 4 only) and the unit, without NULs, the whole rounded up to 4 bytes.
// Room comes from the caller's buffer, then from the newest heap block, then from a
// new block of at least BLOCK_SIZE bytes; entries never move. When no room can be
// had (the heap refuses a block, or the sizes do not fit in 32 bits) the entry is
// dropped and the container stays exactly as it was.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "kest/Log.hpp"
#include "kest/PlatformHeap.hpp"
#include "kest/alarm/AlarmSession.hpp"
#include "llvm/ADT/StringRef.h"
#include "session/Variant.hpp"

namespace kest {
namespace KsAlarm {

class AlarmSession;

class KeyValueContainer : public IAlarmBuilder, public kest::Internal::PlatformHeapObject {
 public:
  static constexpr uint32_t BLOCK_SIZE = 500;

  struct Entry {
    Entry* next;
    const char* key;
    uint32_t keyLength;
    const char* unit;
    uint32_t unitLength;
    Variant value;
    llvm::StringRef keyText() const { return llvm::StringRef(key, keyLength); }
    llvm::StringRef unitText() const { return llvm::StringRef(unit, unitLength); }
  };

  // An empty container bound to the session (may be none), taking room first from
  // the caller's buffer; a non-zero initial block size allocates one heap block of
  // exactly that size at once.
  KeyValueContainer(AlarmSession* session, char* buffer, uint32_t bufferLength, uint32_t initialBlockSize);
  ~KeyValueContainer() override;
  KeyValueContainer(const KeyValueContainer&) = delete;
  KeyValueContainer& operator=(const KeyValueContainer&) = delete;

  // IAlarmBuilder
  void addRef() override;
  void release() override;
  void acquire() { addRef(); }
  bool set() override;
  void linkLogEvent(const Log::EventRef& event) override;
  void attachString(const char* key, const char* text) override;
  void attachInt32(const char* key, int32_t value) override;
  void attachUInt32(const char* key, uint32_t value) override;
  void attachBoolean(const char* key, bool value) override;
  void attachFloat64(const char* key, double value) override;
  void attachUnitValue(const char* key, double value, const char* unit) override;
  void attachUnitValue(const char* key, long value, const char* unit) override;
  void attachUnitValue(const char* key, unsigned long value, const char* unit) override;

  // Appends one entry; false when it found no room (nothing changed then).
  bool append(llvm::StringRef key, const Variant& value, llvm::StringRef unit);

  // The value and unit of the first entry with that key.
  bool tryGet(llvm::StringRef key, Variant& value, llvm::StringRef& unit) const;
  // The sum of the entries' sizes.
  uint32_t bufferSize() const;
  uint32_t count() const { return count_; }
  const Entry* first() const { return first_; }
  AlarmSession* session() const { return session_; }
  const Log::EventRef& logEvent() const { return logEvent_; }
  int32_t referenceCount() const { return references_.load(std::memory_order_relaxed); }
  // Heap blocks in the chain and the free bytes of the caller's buffer (diagnostics).
  uint32_t blockCount() const;
  uint32_t bufferLeft() const { return bufferLeft_; }

  // Visits the entries in insertion order: visitor.visit(key, unit, value) with the
  // value as int32_t, uint32_t, double, bool or llvm::StringRef by its type; entries of
  // an unknown type are skipped.
  template <class Visitor>
  void iterate(Visitor& visitor) const {
    for (const Entry* e = first_; e != nullptr; e = e->next) {
      switch (e->value.getType()) {
        case Variant::Int32: visitor.visit(e->keyText(), e->unitText(), e->value.getInt32()); break;
        case Variant::UInt32: visitor.visit(e->keyText(), e->unitText(), e->value.getUInt32()); break;
        case Variant::Float64: visitor.visit(e->keyText(), e->unitText(), e->value.getFloat64()); break;
        case Variant::Boolean: visitor.visit(e->keyText(), e->unitText(), e->value.getBoolean()); break;
        case Variant::String: visitor.visit(e->keyText(), e->unitText(), e->value.getString()); break;
        default: break;
      }
    }
  }

  // Room for one entry of `size` bytes (rounded up to 4), or null when none can be
  // had. Readers that build entries themselves copy the texts behind the head, fill
  // the head and then call link_.
  void* alloc_(size_t size);
  void link_(Entry* entry);

  // An entry's size: head plus key, text value and unit, rounded up to 4; 0 when it
  // does not fit in 32 bits.
  static uint32_t alignedSize(size_t keyLength, size_t textLength, size_t unitLength);

 private:
  struct Block {
    Block* next;
    char* nextFree;
    uint32_t left;
  };

  std::atomic<int32_t> references_{0};
  uint32_t count_ = 0;
  char* bufferNext_;
  uint32_t bufferLeft_;
  Block* blocks_ = nullptr;
  Entry* first_ = nullptr;
  Entry* last_ = nullptr;
  AlarmSession* session_;
  Log::EventRef logEvent_;
};
static_assert(sizeof(KeyValueContainer::Entry) == 32, "entry head: next, key, unit, value");

// A container with its own 500-byte buffer: the builder the alarm services hand out.
class KeyValueContainerBuffer final : public KeyValueContainer {
 public:
  explicit KeyValueContainerBuffer(AlarmSession* session = nullptr)
      : KeyValueContainer(session, storage_, sizeof(storage_), 0) {}

 private:
  alignas(8) char storage_[BLOCK_SIZE];
};

// An exact-size copy of another container's entries in one heap block (no caller
// buffer, no session; the linked log event is not copied).
class KeyValueContainerCompact final : public KeyValueContainer {
 public:
  explicit KeyValueContainerCompact(const KeyValueContainer& source);
};

}  // namespace KsAlarm
}  // namespace kest
