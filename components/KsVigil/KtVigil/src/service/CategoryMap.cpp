// Look-up, loading and range grammar of the alarm categories.
#include "service/CategoryMap.hpp"
#include "support/NumberText.hpp"
#include "kest/Log.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {

// Turns an alarm's severity or code into a category name and reloads the categories behind that
// look-up. A load runs the reader over a CategoryVisitor, which parses each element's range text
// and keeps the accepted elements in load order; the list then becomes a new table that replaces
// the old one under the map's lock. Look-ups copy the table pointer under that lock and search
// without it. Callers holding a CategoryRef go through the link, whose own lock is taken before
// the map's.
constexpr const char* LOG_SOURCE = "KsVigil";

void logWithName(int32_t status, const std::string& name) {
  Log::EventRef e = Log::event(status, LOG_SOURCE);
  if (e) {
    e->attach(name.c_str());
    e.send();
  }
}

// Collects the category elements of one section.
class CategoryVisitor final : public IConfigVisitor {
 public:
  explicit CategoryVisitor(std::vector<Category>& out) : out_(out) {}

  bool enterGroup(const char* name) override {
    const llvm::StringRef n(name != nullptr ? name : "");
    if ((n.startswith("[") && n.endswith("]")) || n == "SourceProperty") {
      // Depth counts the entered groups: "[0]" makes it 1, its "SourceProperty" 2, and leaving
      // both brings it back to 0, where the category is stored.
      ++depth_;
      return true;
    }
    return false;
  }

  bool property(IConfigProperty& p) override {
    const llvm::StringRef key(p.name() != nullptr ? p.name() : "");
    const char* text = p.getText("");
    if (key == "Name") {
      name_ = text != nullptr ? text : "";
      return true;
    }
    source_ = key == "Severity" ? 0u : 1u;
    // The result can be ignored because a refused text leaves -1..-1, which commit_ turns down.
    parseCategoryRange(text != nullptr ? text : "", range_);
    return true;
  }

  bool leaveGroup() override {
    if (depth_ > 0 && --depth_ == 0) commit_();
    return true;
  }

 private:
  void commit_() {
    // Well-formed negative ranges are refused as well: "-5..3" parses, yet its lowest bound is
    // below 0.
    if (range_.lowest < 0 || range_.highest < 0) {
      logWithName(VigilStatus::CATEGORY_RANGE, name_);
      return;
    }
    if (name_.empty()) {
      Log::event(VigilStatus::CATEGORY_NO_NAME, LOG_SOURCE).send();
      return;
    }
    for (const Category& c : out_) {
      if (c.name == name_) {
        logWithName(VigilStatus::CATEGORY_DUPLICATE, name_);
        return;
      }
    }
    out_.push_back(Category{name_, range_, source_});
  }

  std::vector<Category>& out_;
  std::string name_;
  CategoryRange range_;
  uint32_t source_ = 0;
  uint32_t depth_ = 0;
};

}  // namespace

const Category* CategoryTable::match(uint32_t severity, uint32_t code) const {
  for (const Category& c : categories_) {
    // A severity or code above 0x7FFFFFFF turns negative here and so matches no loaded range,
    // whose bounds are at least 0.
    const int32_t value = static_cast<int32_t>(c.sourceProperty == 0 ? severity : code);
    if (c.range.lowest <= value && value <= c.range.highest) return &c;
  }
  return nullptr;
}

CategoryMap::CategoryMap() : CategoryMap(std::vector<Category>()) {}

CategoryMap::CategoryMap(std::vector<Category> categories)
    : table_(new CategoryTable(static_cast<std::vector<Category>&&>(categories))), link_(new CategoryLink(*this)) {}

// Cutting waits for the link's lock, so a look-up running through the link finishes before the
// table and lock it uses are destroyed; later ones get an empty name.
CategoryMap::~CategoryMap() { link_->cut(); }

CategoryName CategoryLink::getCategory(unsigned long severity, unsigned long code) const {
  KV::Core::MutexLock g(lock_);
  return map_ != nullptr ? map_->getCategory(severity, code) : CategoryName();
}

bool CategoryLink::links(const ICategoryMap* map) const {
  KV::Core::MutexLock g(lock_);
  return map_ == map;
}

void CategoryLink::cut() {
  KV::Core::MutexLock g(lock_);
  map_ = nullptr;
}

CategoryRef::CategoryRef(const ICategoryMap* map) {
  if (map != nullptr) link_ = map->link();
}

CategoryName CategoryRef::getCategory(unsigned long severity, unsigned long code) const {
  return link_ ? link_->getCategory(severity, code) : CategoryName();
}

Ref<CategoryTable> CategoryMap::table() const {
  KV::Core::MutexLock g(lock_);
  return table_;
}

CategoryName CategoryMap::getCategory(unsigned long severity, unsigned long code) const {
  Ref<CategoryTable> t = table();
  const Category* c = t->match(static_cast<uint32_t>(severity), static_cast<uint32_t>(code));
  if (c == nullptr) return CategoryName();
  const llvm::StringRef text(c->name);
  return CategoryName(static_cast<Ref<CategoryTable>&&>(t), text);
}

void CategoryMap::getCategoryNameList(ICategoryNameVisitor& visitor) const {
  Ref<CategoryTable> t = table();
  // The lock is not held here, so a visitor may call back into the map.
  for (const Category& c : t->categories()) visitor.visitCategoryName(c.name);
}

void CategoryMap::loadFrom(IConfigReader& reader) {
  std::vector<Category> categories;
  CategoryVisitor visitor(categories);
  const int32_t st = reader.visit(visitor);
  if (st < 0) Log::event(st, VigilStatus::NOT_OPEN_FOR_READING, LOG_SOURCE).send();
  Ref<CategoryTable> fresh(new CategoryTable(static_cast<std::vector<Category>&&>(categories)));
  Ref<CategoryTable> old;
  {
    KV::Core::MutexLock g(lock_);
    old = static_cast<Ref<CategoryTable>&&>(table_);
    table_ = static_cast<Ref<CategoryTable>&&>(fresh);
  }
  // The old table is let go after the lock; it lives on while a reader holds it.
}

bool parseCategoryNumber(llvm::StringRef text, int32_t& value) {
  bool negative = false;
  if (text.startswith("-")) {
    negative = true;
    text = text.drop_front(1);
  }
  uint64_t magnitude = 0;
  if (!parseMagnitude(text, 0x80000000ull, magnitude)) return false;
  if (!negative && magnitude > 0x7FFFFFFFull) return false;
  // Unsigned negation lets the lowest value through: "-2147483648" has the magnitude 0x80000000,
  // whose negation has the low 32 bits 0x80000000, that is INT32_MIN. Without the sign the same
  // digits are refused above.
  value = negative ? static_cast<int32_t>(0 - magnitude) : static_cast<int32_t>(magnitude);
  return true;
}

bool parseCategoryRange(llvm::StringRef text, CategoryRange& range) {
  const size_t dots = text.find("..");
  int32_t a = 0;
  int32_t b = 0;
  bool ok;
  if (dots == llvm::StringRef::npos) {
    ok = parseCategoryNumber(text, a);
    b = a;
  } else {
    const llvm::StringRef tail = text.substr(dots + 2);
    ok = parseCategoryNumber(text.substr(0, dots), a);
    // An open end stands for one value, not for a missing upper limit: "10.." gives 10..10, while
    // "10..20" gives 10..20 and "20..10" is refused.
    if (ok && tail.empty()) b = a;
    else ok = ok && parseCategoryNumber(tail, b) && b >= a;
  }
  if (!ok) {
    range = CategoryRange{-1, -1};
    return false;
  }
  range = CategoryRange{a, b};
  return true;
}

}  // namespace KsAlarm
}  // namespace kest
