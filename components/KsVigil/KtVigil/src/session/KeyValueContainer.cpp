// Room for entries, the attach operations and the compact copy.
#include "session/KeyValueContainer.hpp"
#include <cstring>
#include "kest/Memory.hpp"
#include "session/AlarmSession.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsAlarm {

namespace {
// Builds a chain of attached values in memory that is only given back as a whole. The attach
// operations wrap their value in a Variant and go through append, which sizes the entry, takes
// room from alloc_, copies the texts behind the head and hands the entry to link_. Look-up, size
// sum and iteration all walk that chain. The compact copy sums the sizes first, then replays the
// entries through a visitor into a single block.
uint32_t textLength(const char* t) { return t != nullptr ? static_cast<uint32_t>(std::strlen(t)) : 0; }
llvm::StringRef text(const char* t) { return t != nullptr ? llvm::StringRef(t) : llvm::StringRef(); }
}  // namespace

KeyValueContainer::KeyValueContainer(AlarmSession* session, char* buffer, uint32_t bufferLength,
                                     uint32_t initialBlockSize)
    : bufferNext_(buffer), bufferLeft_(buffer != nullptr ? bufferLength : 0), session_(session) {
  if (initialBlockSize != 0) {
    void* mem = kest_malloc(sizeof(Block) + initialBlockSize);
    // A refused block is tolerated: the chain stays empty and alloc_ asks the heap again at the
    // first entry.
    if (mem != nullptr) {
      Block* b = static_cast<Block*>(mem);
      b->next = nullptr;
      b->nextFree = reinterpret_cast<char*>(b + 1);
      b->left = initialBlockSize;
      blocks_ = b;
    }
  }
}

// Entries lie inside the blocks or the caller's buffer, so freeing the blocks frees them; the
// buffer stays with its owner.
KeyValueContainer::~KeyValueContainer() {
  for (Block* b = blocks_; b != nullptr;) {
    Block* next = b->next;
    kest_free(b);
    b = next;
  }
}

void KeyValueContainer::addRef() { references_.fetch_add(1, std::memory_order_relaxed); }
void KeyValueContainer::release() {
  zr_race_before(&references_);  // the holders' last accesses, before the last one disposes
  if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    zr_race_after(&references_);
    delete this;
  }
}

bool KeyValueContainer::set() { return session_ != nullptr && session_->activate(this); }

void KeyValueContainer::linkLogEvent(const Log::EventRef& event) {
  if (event.get() == logEvent_.get()) return;
  logEvent_ = event;
}

// Sums in 64 bits so that the total can be checked before it is narrowed. Key 5, text 3 and unit 2
// give 32 + 10 = 42, rounded to 44. As the head alone takes 32 bytes, 0 can't be a real size and
// serves as the refusal.
uint32_t KeyValueContainer::alignedSize(size_t keyLength, size_t textLength, size_t unitLength) {
  const uint64_t n = static_cast<uint64_t>(sizeof(Entry)) + keyLength + textLength + unitLength;
  const uint64_t rounded = (n + 3u) & ~static_cast<uint64_t>(3u);
  return rounded > 0xFFFFFFFCull ? 0 : static_cast<uint32_t>(rounded);
}

void* KeyValueContainer::alloc_(size_t size) {
  // Above this limit, adding 3 for the rounding would wrap around in 32 bits.
  if (size > 0xFFFFFFFCu) return nullptr;
  const uint32_t n = (static_cast<uint32_t>(size) + 3u) & ~3u;
  if (bufferLeft_ >= n) {
    char* p = bufferNext_;
    bufferNext_ += n;
    bufferLeft_ -= n;
    return p;
  }
  // Only the newest block is tried; what is left in older ones stays unused.
  if (blocks_ != nullptr && blocks_->left >= n) {
    char* p = blocks_->nextFree;
    blocks_->nextFree += n;
    blocks_->left -= n;
    return p;
  }
  // A request of 44 bytes opens a block of 500 with 456 left; one of 600 gets a block of exactly
  // 600 with nothing left, and the next entry that does not fit the buffer opens another.
  const uint32_t room = n > BLOCK_SIZE ? n : BLOCK_SIZE;
  if (room > 0xFFFFFFFFu - sizeof(Block)) return nullptr;
  void* mem = kest_malloc(sizeof(Block) + room);
  if (mem == nullptr) return nullptr;
  Block* b = static_cast<Block*>(mem);
  b->next = blocks_;
  b->nextFree = reinterpret_cast<char*>(b + 1) + n;
  b->left = room - n;
  blocks_ = b;
  return b + 1;
}

// Appending at the tail keeps insertion order, on which tryGet relies when a key occurs twice.
void KeyValueContainer::link_(Entry* entry) {
  entry->next = nullptr;
  if (last_ != nullptr) last_->next = entry;
  else first_ = entry;
  last_ = entry;
  ++count_;
}

bool KeyValueContainer::append(llvm::StringRef key, const Variant& value, llvm::StringRef unit) {
  const bool isText = value.getType() == Variant::String;
  const llvm::StringRef valueText = isText ? value.getString() : llvm::StringRef();
  const uint32_t size = alignedSize(key.size(), valueText.size(), unit.size());
  // Both refusals come before anything is linked or counted, so a failed append leaves the chain
  // untouched.
  if (size == 0) return false;
  void* room = alloc_(size);
  if (room == nullptr) return false;
  Entry* e = static_cast<Entry*>(room);
  char* p = reinterpret_cast<char*>(e + 1);
  if (!key.empty()) std::memcpy(p, key.data(), key.size());
  e->key = p;
  e->keyLength = static_cast<uint32_t>(key.size());
  p += key.size();
  if (isText) {
    if (!valueText.empty()) std::memcpy(p, valueText.data(), valueText.size());
    // The value is made over the copy inside the entry, not over the caller's text, which may go
    // after the call.
    e->value = Variant(p, static_cast<uint32_t>(valueText.size()));
    p += valueText.size();
  } else {
    e->value = value;
  }
  if (!unit.empty()) std::memcpy(p, unit.data(), unit.size());
  e->unit = p;
  e->unitLength = static_cast<uint32_t>(unit.size());
  // Linked only once every field is filled, since link_ makes the entry reachable for readers.
  link_(e);
  return true;
}

// A null key or text is stored as an empty one. As in the other attach operations, the result of
// append is dropped, so a caller isn't told when an entry found no room.
void KeyValueContainer::attachString(const char* key, const char* value) {
  append(text(key), Variant(value, textLength(value)), llvm::StringRef());
}
void KeyValueContainer::attachInt32(const char* key, int32_t value) {
  append(text(key), Variant::fromInt32(value), llvm::StringRef());
}
void KeyValueContainer::attachUInt32(const char* key, uint32_t value) {
  append(text(key), Variant::fromUInt32(value), llvm::StringRef());
}
void KeyValueContainer::attachBoolean(const char* key, bool value) { append(text(key), Variant(value), llvm::StringRef()); }
void KeyValueContainer::attachFloat64(const char* key, double value) {
  append(text(key), Variant(value), llvm::StringRef());
}
void KeyValueContainer::attachUnitValue(const char* key, double value, const char* unit) {
  append(text(key), Variant(value), text(unit));
}
void KeyValueContainer::attachUnitValue(const char* key, long value, const char* unit) {
  append(text(key), Variant(value), text(unit));
}
void KeyValueContainer::attachUnitValue(const char* key, unsigned long value, const char* unit) {
  append(text(key), Variant(value), text(unit));
}

// The unit handed out points into the entry and is valid only while the container lives. On a miss
// both outputs keep their previous content.
bool KeyValueContainer::tryGet(llvm::StringRef key, Variant& value, llvm::StringRef& unit) const {
  for (const Entry* e = first_; e != nullptr; e = e->next) {
    if (e->keyText() == key) {
      value = e->value;
      unit = e->unitText();
      return true;
    }
  }
  return false;
}

// Adds the sizes already rounded, exactly what alloc_ takes for each entry; entries of 42 and 33
// bytes count as 44 + 36 = 80.
uint32_t KeyValueContainer::bufferSize() const {
  uint32_t total = 0;
  for (const Entry* e = first_; e != nullptr; e = e->next) {
    const size_t textLen = e->value.getType() == Variant::String ? e->value.getString().size() : 0;
    total += alignedSize(e->keyLength, textLen, e->unitLength);
  }
  return total;
}

uint32_t KeyValueContainer::blockCount() const {
  uint32_t n = 0;
  for (const Block* b = blocks_; b != nullptr; b = b->next) ++n;
  return n;
}

namespace {
// The plain overloads pick the signed, unsigned and text forms explicitly; double and bool fall to
// the template.
struct CopyVisitor {
  KeyValueContainer& to;
  template <class V>
  void visit(llvm::StringRef key, llvm::StringRef unit, V value) {
    to.append(key, Variant(value), unit);
  }
  void visit(llvm::StringRef key, llvm::StringRef unit, int32_t value) { to.append(key, Variant::fromInt32(value), unit); }
  void visit(llvm::StringRef key, llvm::StringRef unit, uint32_t value) {
    to.append(key, Variant::fromUInt32(value), unit);
  }
  void visit(llvm::StringRef key, llvm::StringRef unit, llvm::StringRef value) {
    to.append(key, Variant(value.data(), static_cast<uint32_t>(value.size())), unit);
  }
};
}  // namespace

// The base allocates the summed size as its first block before the copy runs, so the appends use
// it up without opening another. An empty source asks for 0 bytes and gets no block.
KeyValueContainerCompact::KeyValueContainerCompact(const KeyValueContainer& source)
    : KeyValueContainer(nullptr, nullptr, 0, source.bufferSize()) {
  CopyVisitor copy{*this};
  source.iterate(copy);
}

}  // namespace KsAlarm
}  // namespace kest
