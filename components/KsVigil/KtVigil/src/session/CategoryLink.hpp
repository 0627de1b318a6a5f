// The way from an alarm's definition to the category map of its core: a counted link
// that the map owns and cuts when it goes. A definition holds the link, never the map,
// so an alarm that outlives its core (a component's alarm after the core block has
// stopped) finds no category instead of a freed map.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/PlatformHeap.hpp"
#include "kv/Mutex.hpp"
#include "session/Ref.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsAlarm {

class ICategoryMap;
class CategoryName;

class CategoryLink final : public kest::Internal::PlatformHeapObject {
 public:
  explicit CategoryLink(const ICategoryMap& map) : map_(&map) {}
  CategoryLink(const CategoryLink&) = delete;
  CategoryLink& operator=(const CategoryLink&) = delete;
  void addRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  void acquire() { addRef(); }
  void release() {
    zr_race_before(&count_);  // the holders' last accesses, before the last one disposes
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      zr_race_after(&count_);
      delete this;
    }
  }
  // The map's category for the values; none once the map has gone.
  CategoryName getCategory(unsigned long severity, unsigned long code) const;
  bool links(const ICategoryMap* map) const;
  // Called by the map as it goes; a look-up running meanwhile ends first.
  void cut();

 private:
  ~CategoryLink() = default;
  mutable KV::Core::Mutex lock_;
  const ICategoryMap* map_;
  std::atomic<int32_t> count_{0};
};

// An alarm's category map as a definition holds it: the map's link, counted; empty
// when the definition has none.
class CategoryRef {
 public:
  CategoryRef() = default;
  CategoryRef(const ICategoryMap* map);  // implicit: a definition is given its map
  CategoryName getCategory(unsigned long severity, unsigned long code) const;
  bool operator==(const ICategoryMap* map) const { return link_ ? link_->links(map) : map == nullptr; }
  bool operator!=(const ICategoryMap* map) const { return !(*this == map); }
  explicit operator bool() const { return static_cast<bool>(link_); }

 private:
  Ref<CategoryLink> link_;
};

}  // namespace KsAlarm
}  // namespace kest
