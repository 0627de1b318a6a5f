// Alarm categories: names that screens, queries and exports show beside an alarm,
// looked up from the alarm's severity or code whenever a row is rendered. One map per
// core, loaded from the section "kest.Vigil.Core.Categories": one element group per
// category with "Name" and a "SourceProperty" group whose one property names the
// source ("Severity", any other key the code) and holds the range ("a..b", "a" or
// "a.."; numbers signed 32-bit in decimal, "0x" hexadecimal, "0b" binary, "0o" or a
// leading "0" octal).
//
// The categories are an immutable table published through a counted pointer: a reload
// builds a new table and swaps it in under the map's lock, and a look-up takes a
// reference to the table current at that moment, so the name it hands out stays valid
// for its caller however the map is reloaded meanwhile. Alarm definitions reach the map
// through its counted link (session/CategoryLink.hpp), which the map cuts as it goes.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include "kest/PlatformHeap.hpp"
#include "kest/platform/IConfig.hpp"
#include "kv/Mutex.hpp"
#include "llvm/ADT/StringRef.h"
#include "session/CategoryLink.hpp"
#include "session/Ref.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsAlarm {

class ICategoryNameVisitor {
 public:
  virtual void visitCategoryName(llvm::StringRef name) = 0;

 protected:
  ~ICategoryNameVisitor() = default;
};

struct CategoryRange {
  int32_t lowest = 0;
  int32_t highest = 0;
};

struct Category {
  std::string name;
  CategoryRange range;
  uint32_t sourceProperty = 0;  // 0 the alarm's severity, 1 its code
};

// One loaded list of categories, never changed once published.
class CategoryTable final : public kest::Internal::PlatformHeapObject {
 public:
  explicit CategoryTable(std::vector<Category> categories) : categories_(static_cast<std::vector<Category>&&>(categories)) {}
  void addRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  void acquire() { addRef(); }
  void release() {
    zr_race_before(&count_);  // the holders' last accesses, before the last one disposes
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      zr_race_after(&count_);
      delete this;
    }
  }
  const std::vector<Category>& categories() const { return categories_; }
  // The first category (in load order) whose range holds the source value, or null.
  const Category* match(uint32_t severity, uint32_t code) const;

 private:
  ~CategoryTable() = default;
  std::vector<Category> categories_;
  std::atomic<int32_t> count_{0};
};

// A category name together with the table it lives in; empty when none applies.
class CategoryName {
 public:
  CategoryName() = default;
  CategoryName(Ref<CategoryTable> table, llvm::StringRef text) : table_(static_cast<Ref<CategoryTable>&&>(table)), text_(text) {}
  llvm::StringRef text() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  Ref<CategoryTable> table_;
  llvm::StringRef text_;
};

class ICategoryMap {
 public:
  virtual ~ICategoryMap() {}
  virtual CategoryName getCategory(unsigned long severity, unsigned long code) const = 0;
  virtual void getCategoryNameList(ICategoryNameVisitor& visitor) const = 0;
  // The counted link that definitions hold instead of the map itself.
  virtual Ref<CategoryLink> link() const = 0;
};

class CategoryMap final : public ICategoryMap {
 public:
  CategoryMap();
  explicit CategoryMap(std::vector<Category> categories);
  ~CategoryMap() override;
  CategoryMap(const CategoryMap&) = delete;
  CategoryMap& operator=(const CategoryMap&) = delete;

  CategoryName getCategory(unsigned long severity, unsigned long code) const override;
  void getCategoryNameList(ICategoryNameVisitor& visitor) const override;
  Ref<CategoryLink> link() const override { return link_; }
  // Replaces the categories by those of the group the reader stands in; refused
  // elements are logged and left out, a failed visit is logged and keeps what was read.
  void loadFrom(IConfigReader& reader);

  Ref<CategoryTable> table() const;

 private:
  mutable KV::Core::Mutex lock_;
  Ref<CategoryTable> table_;
  Ref<CategoryLink> link_;  // cut when the map goes
};

// Reads a range text; false (and -1..-1) when it is not one.
bool parseCategoryRange(llvm::StringRef text, CategoryRange& range);
// Reads one signed 32-bit number in the category grammar; false when it is not one.
bool parseCategoryNumber(llvm::StringRef text, int32_t& value);

}  // namespace KsAlarm
}  // namespace kest
