// A pool of reusable elements (events, or the alarm core's session placeholders): N
// elements built in place with the pool, further ones in heap blocks of B elements.
// Free elements wait in a PopQueue; `get` takes one from the queue, else the next one
// not yet handed out from the newest block, else adds a block under the pool's
// critical section (the framework's only lock, held only while a block is added).
// Elements never return to their block, and blocks live until the pool is destroyed,
// so memory is bounded by the most elements in use at once, in whole blocks.
//
// The element type is default-constructible and is either an event (its queue link
// is the event head's, after the virtual table) or a plain placeholder deriving from
// BaseNode (the link is its first word).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include "kest/platform/Event.hpp"
#include "kest/Memory.hpp"
#include "kest/PopQueue.hpp"
#include "kv/Mutex.hpp"
#include "zr/race_marks.h"

namespace kest {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(EventHead, link) == 4, "an event's queue link follows its virtual table");
static_assert(offsetof(EventHead, postTime) == 8, "then the post time stamp");
static_assert(offsetof(EventHead, registry) == 12, "then the source registry");
#pragma GCC diagnostic pop

// How a pool finds an element's queue link and the element behind a link.
template <typename T, typename = void>
struct PoolLink {
  static_assert(std::is_base_of<BaseNode, T>::value, "a placeholder element derives from BaseNode");
  static BaseNode& node(T& e) { return e; }
  static T* element(BaseNode* n) { return static_cast<T*>(n); }
};
template <typename T>
struct PoolLink<T, std::enable_if_t<std::is_base_of<EventHead, T>::value>> {
  static BaseNode& node(T& e) { return e.link; }
  static T* element(BaseNode* n) {
    return static_cast<T*>(reinterpret_cast<EventHead*>(reinterpret_cast<char*>(n) - 4));
  }
};

template <typename T, unsigned BuiltIn, unsigned BlockCount>
class EventPool {
  static_assert(BuiltIn >= 1 && BlockCount >= 1, "a pool needs elements");
  using Link = PoolLink<T>;

 public:
  EventPool() : queue_(Link::node(builtIn_.at(0))) {
    for (unsigned i = 1; i < BuiltIn; ++i) queue_.push(Link::node(builtIn_.at(i)));
  }
  ~EventPool() {
    for (Block* b = first_; b != nullptr;) {
      Block* next = b->next;
      for (unsigned i = BlockCount; i-- > 0;) b->at(i).~T();
      b->~Block();
      kest_free(b);
      b = next;
    }
  }
  EventPool(const EventPool&) = delete;
  EventPool& operator=(const EventPool&) = delete;

  // A free element; null only when the heap refuses a new block.
  T* get() {
    if (BaseNode* n = queue_.pop()) {
      T* e = Link::element(n);
      zr_race_fresh(e, sizeof *e);  // an element given back and taken again is new to its taker
      return e;
    }
    if (T* e = claimFromLastBlock_()) return e;
    return addNewPool_();
  }

  // Gives an element back (to the queue, never to its block).
  void push(T& element) { queue_.push(Link::node(element)); }
  void push(T* element) {
    if (element != nullptr) queue_.push(Link::node(*element));
  }

  // For tests and diagnostics.
  int32_t queuedCount() const { return queue_.count(); }
  // Elements the pool manages: the built-in ones and those claimed from its blocks.
  unsigned elementCount() const {
    unsigned n = BuiltIn;
    for (Block* b = first_; b != nullptr; b = b->next) {
      uint32_t h = b->handedOut.load(std::memory_order_relaxed);
      n += h < BlockCount ? h : BlockCount;
    }
    return n;
  }
  uint32_t lastBlockCounter() const {
    Block* b = last_.load(std::memory_order_acquire);
    return b ? b->handedOut.load(std::memory_order_relaxed) : 0;
  }
  unsigned blockCount() const {
    unsigned n = 0;
    for (Block* b = first_; b != nullptr; b = b->next) ++n;
    return n;
  }
  bool owns(const T* e) const {
    for (unsigned i = 0; i < BuiltIn; ++i)
      if (e == &builtIn_.at(i)) return true;
    for (Block* b = first_; b != nullptr; b = b->next)
      for (unsigned i = 0; i < BlockCount; ++i)
        if (e == &b->at(i)) return true;
    return false;
  }

 private:
  struct Elements {
    Elements() {
      for (unsigned i = 0; i < BuiltIn; ++i) new (raw[i]) T();
    }
    ~Elements() {
      for (unsigned i = BuiltIn; i-- > 0;) at(i).~T();
    }
    T& at(unsigned i) { return *std::launder(reinterpret_cast<T*>(raw[i])); }
    const T& at(unsigned i) const { return *std::launder(reinterpret_cast<const T*>(raw[i])); }
    alignas(T) unsigned char raw[BuiltIn][sizeof(T)];
  };

  struct Block {
    Block* next = nullptr;
    std::atomic<uint32_t> handedOut{0};
    alignas(T) unsigned char raw[BlockCount][sizeof(T)];
    T& at(unsigned i) { return *std::launder(reinterpret_cast<T*>(raw[i])); }
  };

  T* claimFromLastBlock_() {
    Block* b = last_.load(std::memory_order_acquire);
    if (b == nullptr) return nullptr;
    zr_race_after(b);  // the block's elements as its maker built them
    uint32_t i = b->handedOut.fetch_add(1, std::memory_order_relaxed);
    return i < BlockCount ? &b->at(i) : nullptr;
  }

  T* addNewPool_() {
    KV::Core::MutexLock guard(mutex_);
    if (T* e = claimFromLastBlock_()) return e;
    void* mem = kest_malloc(sizeof(Block));
    if (mem == nullptr) return nullptr;
    Block* b = new (mem) Block();
    for (unsigned i = 0; i < BlockCount; ++i) new (b->raw[i]) T();
    b->handedOut.store(1, std::memory_order_relaxed);
    Block* last = last_.load(std::memory_order_relaxed);
    if (last == nullptr) first_ = b;
    else last->next = b;
    zr_race_before(b);
    last_.store(b, std::memory_order_release);
    return &b->at(0);
  }

  Elements builtIn_;
  Block* first_ = nullptr;
  std::atomic<Block*> last_{nullptr};
  PopQueue queue_;
  KV::Core::Mutex mutex_;
};

}  // namespace kest
