// "kest.Com.Config": an in-memory tree of configurations (each with a type), their
// sections, ordered groups and typed properties (text plus type code), with section
// cursors for reading and writing, change callbacks (told when a written section is
// closed), the unit-display rules that libraries add, and the export and staged
// component accessors (config_staged_accessor.cpp). Fixture text: config_text.cpp.
#include "com/config_tree.hpp"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include "com/config_staged_accessor.hpp"
#include "com/platform_service.hpp"
#include "guard.hpp"
#include "kest/platform/IConfigService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"

namespace zr::com::config {

// Keeps configurations as trees of shared nodes under one recursive lock and hands out cursors
// that read or change those trees directly. A cursor's write reaches the tree at once, while a
// component accessor's changes are committed when closeComponent asks for it; both ways end in
// tell, which calls the callbacks registered for that configuration and section. Visitors and
// callbacks run with the lock held, so it must be recursive for them to call back in on the same
// thread. Handles are looked up by address before use and belong to the service, which deletes
// them on close or reset.
std::recursive_mutex& lock() { static auto* m = new std::recursive_mutex; return *m; }
std::vector<std::unique_ptr<Configuration>>& configurations() {
  static auto* v = new std::vector<std::unique_ptr<Configuration>>;
  return *v;
}

// Below this many items a walk is as quick as the index.
constexpr size_t kIndexFrom = 64;

// Gives the first child of the wanted kind with this name; a group and a property may share one.
// Although const, it can build or extend index_, so even a pure reader must hold the lock.
NodePtr Node::item(const std::string& n, bool wantGroup) const {
  if (items.size() < kIndexFrom && !index_) {
    for (auto& i : items)
      if (i->group == wantGroup && i->name == n) return i;
    return nullptr;
  }
  if (!index_) index_ = std::make_unique<Index>();
  // Only items appended since the last look-up are added: with 70 indexed and 73 present, this
  // takes three steps. The count moves on after emplace, so an item whose insertion failed for
  // lack of memory is tried again.
  for (; index_->indexed < items.size(); ++index_->indexed) {
    const Node& i = *items[index_->indexed];
    // The keys are views into the nodes' own names, so a node's name must not change while it is
    // indexed.
    index_->byName[i.group ? 1 : 0].emplace(std::string_view(i.name), index_->indexed);  // the first one stays
  }
  const auto& byName = index_->byName[wantGroup ? 1 : 0];
  auto it = byName.find(std::string_view(n));
  return it != byName.end() ? items[it->second] : nullptr;
}

// The index goes as a whole, also because one of its keys may view the erased node's name. Below
// 64 items the next look-up walks the list instead; otherwise it indexes again from position 0.
void Node::eraseItem(std::vector<NodePtr>::iterator at) {
  items.erase(at);
  index_.reset();  // positions behind it moved: made again on the next look-up
}

NodePtr makeNode(const std::string& n, bool group) {
  auto node = std::make_shared<Node>();
  node->name = n;
  node->group = group;
  return node;
}

// Asking twice for the same name and kind gives the same node, so repeated writes do not pile up
// duplicates. New items go to the end, which keeps creation order and lets the index grow without
// being rebuilt.
NodePtr Node::itemCreate(const std::string& n, bool wantGroup) {
  if (NodePtr i = item(n, wantGroup)) return i;
  items.push_back(makeNode(n, wantGroup));
  return items.back();
}

namespace {
// The configurations by name, beside their list in creation order: a key is a view of
// the configuration's own name, which never changes. Kept by configurationNamed,
// deleteConfiguration and the reset, the only places that add to or take from the list.
std::unordered_map<std::string_view, Configuration*>& byName() {
  static auto* m = new std::unordered_map<std::string_view, Configuration*>;
  return *m;
}
}  // namespace

Configuration* findConfiguration(const char* name) {
  if (name == nullptr) return nullptr;
  auto it = byName().find(std::string_view(name));
  return it != byName().end() ? it->second : nullptr;
}

// A configuration made here starts with an empty type. The reference stays good while the list
// grows, because each configuration has its own heap allocation and only the owning pointers move.
Configuration& configurationNamed(const std::string& name) {
  if (Configuration* c = findConfiguration(name.c_str())) return *c;
  auto made = std::make_unique<Configuration>();
  made->name = name;
  Configuration& c = *made;
  configurations().push_back(std::move(made));
  try {
    byName().emplace(std::string_view(c.name), &c);
  } catch (...) {
    configurations().pop_back();  // both lists or neither
    throw;
  }
  return c;
}

NodePtr Configuration::section(const std::string& n) const {
  for (auto& s : sections)
    if (s.first == n) return s.second;
  return nullptr;
}

// A section's root is an ordinary group node, so cursors treat it like the groups below it.
NodePtr Configuration::sectionCreate(const std::string& n) {
  if (NodePtr s = section(n)) return s;
  NodePtr node = makeNode(n, true);
  sections.emplace_back(n, node);
  return node;
}

// Empty steps are dropped: "/a//b/" gives "a" and "b", while "" and "/" give no parts. The path
// must not be null.
std::vector<std::string> splitPath(const char* path) {
  std::vector<std::string> parts;
  std::string cur;
  for (const char* p = path; *p; ++p) {
    if (*p == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Follows groups only. A path without parts returns the starting node itself; with create, missing
// groups are made on the way, and those already made stay if a later step runs out of memory.
NodePtr resolve(NodePtr from, const char* path, bool create) {
  if (!from || path == nullptr) return nullptr;
  for (auto& part : splitPath(path)) {
    from = create ? from->itemCreate(part, true) : from->item(part, true);
    if (!from) return nullptr;
  }
  return from;
}

namespace {

// True only when the number took up the whole text: "12abc" stops early, and for empty text end
// stays at s. Leading blanks pass because the strto functions skip them.
bool fullParse(const char* s, const char* end) { return end != s && *end == '\0'; }

class Property final : public kest::IConfigProperty {
 public:
  // A null node stands for a missing property. The given name then serves as its name: a missing
  // "a/b" reports "a/b", while a found one reports its node's own name, "b".
  void bind(NodePtr node, const char* name) {
    node_ = std::move(node);
    name_ = name ? name : "";
  }
  bool exists() const override { return node_ != nullptr; }
  const char* name() const override { return node_ ? node_->name.c_str() : name_.c_str(); }
  // Only these spellings count; other text, such as "yes" or "2", gives the fallback.
  bool getBool(bool fallback) const override {
    if (!node_) return fallback;
    const std::string& v = node_->value;
    if (v == "1" || v == "TRUE" || v == "true" || v == "True") return true;
    if (v == "0" || v == "FALSE" || v == "false" || v == "False") return false;
    return fallback;
  }
  int32_t getInt32(int32_t fallback) const override {
    if (!node_) return fallback;
    const char* s = node_->value.c_str();
    char* end = nullptr;
    // strtoll reports overflow through errno but never clears it, so an older error would
    // otherwise reject a good number. Text such as "2147483648" fits a long long and is caught by
    // the INT32_MAX check instead.
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (!fullParse(s, end) || errno != 0 || v < INT32_MIN || v > INT32_MAX) return fallback;
    return static_cast<int32_t>(v);
  }
  uint32_t getUint32(uint32_t fallback) const override {
    if (!node_) return fallback;
    const char* s = node_->value.c_str();
    // strtoull accepts a minus sign and negates in unsigned arithmetic, so without this test
    // "-18446744073709551615" would read as 1.
    if (std::strchr(s, '-') != nullptr) return fallback;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (!fullParse(s, end) || errno != 0 || v > UINT32_MAX) return fallback;
    return static_cast<uint32_t>(v);
  }
  float getFloat32(float fallback) const override {
    double d = getFloat64(static_cast<double>(fallback));
    return static_cast<float>(d);
  }
  double getFloat64(double fallback) const override {
    if (!node_) return fallback;
    const char* s = node_->value.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // Infinity is returned as a value; only NaN and text that is not wholly a number give the
    // fallback.
    if (!fullParse(s, end) || std::isnan(v)) return fallback;
    return v;
  }
  // A property that exists with empty text gives "", not the fallback. The pointer is into the
  // node's text, so it must not be kept across a new setProperty on that node.
  const char* getText(const char* fallback) const override { return node_ ? node_->value.c_str() : fallback; }

 private:
  NodePtr node_;
  std::string name_;
};

// One open section: a cursor over its groups. Failed entries push an empty level so
// that the caller's one leave per attempt stays balanced.
class Cursor final : public kest::IConfigAccessor {
 public:
  // The cursor shares ownership of the section's root, so it stays usable after its configuration
  // is deleted; it then works on a tree that look-ups by name no longer reach.
  Cursor(std::string cfg, std::string section, NodePtr root, bool writable)
      : cfg_(std::move(cfg)), section_(std::move(section)), root_(std::move(root)), writable_(writable) {}

  // After a failed entry the current group is null, so entries nested inside it fail too, yet each
  // still adds its own level.
  int32_t enterGroup(const char* path) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      std::lock_guard<std::recursive_mutex> g(lock());
      if (path == nullptr) {
        stack_.push_back({nullptr, nullptr});
        return ZR_COM_ERR_NULL;
      }
      int32_t refused = 0;
      Frame f = locateOrEmpty(current(), path, false, refused);
      stack_.push_back(f);
      return refused != 0 ? refused : f.node ? 0 : ZR_COM_ERR_NOT_FOUND;
    });
  }
  // Swaps the top level for another group under the same parent: after enterGroup("a/b"),
  // nextGroup("c") moves to a/c. A miss leaves the level with no group but keeps the parent, so a
  // further nextGroup can still succeed.
  int32_t nextGroup(const char* path) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      std::lock_guard<std::recursive_mutex> g(lock());
      if (stack_.empty()) return ZR_COM_ERR_STATE;
      if (path == nullptr) return ZR_COM_ERR_NULL;
      Frame f = locate(stack_.back().parent, path, false);
      f.parent = stack_.back().parent;  // stays among the same siblings
      stack_.back() = f;
      return f.node ? 0 : ZR_COM_ERR_NOT_FOUND;
    });
  }
  // Leaving at the section root does nothing.
  void leaveGroup() override {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!stack_.empty()) stack_.pop_back();
  }
  int32_t deleteGroup(const char* path) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      std::lock_guard<std::recursive_mutex> g(lock());
      if (!writable_) return ZR_COM_ERR_STATE;
      if (path == nullptr) return ZR_COM_ERR_NULL;
      std::vector<std::string> parts = splitPath(path);
      // A path without steps would mean the current group itself, which cannot be deleted from
      // inside.
      if (parts.empty()) return ZR_COM_ERR_NAME;
      NodePtr parent = current();
      for (size_t i = 0; parent && i + 1 < parts.size(); ++i) parent = parent->item(parts[i], true);
      if (!parent) return ZR_COM_ERR_NOT_FOUND;
      auto& items = parent->items;
      // Searched by hand because eraseItem needs an iterator, which item() does not give.
      auto it = std::find_if(items.begin(), items.end(),
                             [&](const NodePtr& n) { return n->group && n->name == parts.back(); });
      if (it == items.end()) return ZR_COM_ERR_NOT_FOUND;
      // A cursor standing inside the removed group keeps it alive through its own pointer, but
      // what it writes there is no longer part of the tree.
      parent->eraseItem(it);
      modified_ = true;
      return 0;
    });
  }
  // The visitor runs with the lock held, so other threads wait for it. A walk that the visitor
  // stops early also answers 0.
  int32_t visit(kest::IConfigVisitor& visitor) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      std::lock_guard<std::recursive_mutex> g(lock());
      NodePtr n = current();
      if (!n) return ZR_COM_ERR_NOT_FOUND;
      walk(*n, visitor);
      return 0;
    });
  }
  // The answer is the cursor's single property object, bound anew by each call, so a caller must
  // read one property before asking for the next.
  kest::IConfigProperty& property(const char* name) override {
    std::lock_guard<std::recursive_mutex> g(lock());
    NodePtr found;
    try {
      if (name != nullptr) {
        std::vector<std::string> parts = splitPath(name);
        NodePtr at = current();
        // The name may be a path: for "a/b/c" the groups a and b are followed, then c is looked up
        // as a property.
        for (size_t i = 0; at && i + 1 < parts.size(); ++i) at = at->item(parts[i], true);
        if (at && !parts.empty()) found = at->item(parts.back(), false);
      }
      property_.bind(found, name);
    } catch (const std::exception&) {
      property_.bind(nullptr, "");  // out of memory: a missing property, read as its fallback
    }
    return property_;
  }
  int32_t createGroup(const char* path) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      std::lock_guard<std::recursive_mutex> g(lock());
      if (!writable_ || path == nullptr) {
        stack_.push_back({nullptr, nullptr});
        return writable_ ? ZR_COM_ERR_NULL : ZR_COM_ERR_STATE;
      }
      int32_t refused = 0;
      Frame f = locateOrEmpty(current(), path, true, refused);
      stack_.push_back(f);
      if (refused != 0) return refused;
      if (!f.node) return ZR_COM_ERR_NOT_FOUND;
      // Set even when the group already existed, so entering through createGroup is enough to have
      // the callbacks told at close.
      modified_ = true;
      return 0;
    });
  }
  // When createGroup fails it has normally pushed its empty level already, so the caller leaves
  // once either way. An existing group has its type replaced, and a null type name empties it.
  int32_t createTypedGroup(const char* path, const char* typeName) override {
    const int32_t r = createGroup(path);
    if (r < 0) return r;
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      std::lock_guard<std::recursive_mutex> g(lock());
      NodePtr at = current();
      if (at) at->groupType = typeName ? typeName : "";
      return 0;
    });
  }
  int32_t setProperty(const char* name, const char* value, uint32_t typeCode) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      std::lock_guard<std::recursive_mutex> g(lock());
      if (!writable_) return ZR_COM_ERR_STATE;
      if (zr_fault_hit("config.setProperty")) return ZR_COM_ERR_REFUSED;
      // A name with a slash could be stored but never found again, since property() would split it
      // into steps.
      if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr) return ZR_COM_ERR_NAME;
      NodePtr at = current();
      if (!at) return ZR_COM_ERR_NOT_FOUND;
      std::string text = value ? value : "";  // made first: a refusal leaves the tree as it was
      // An existing property is reused, so it keeps its place in the group's order and only its
      // text and type code change.
      NodePtr p = at->itemCreate(name, false);
      p->value = std::move(text);
      p->type = typeCode;
      modified_ = true;
      return 0;
    });
  }

  const std::string& configuration() const { return cfg_; }
  const std::string& section() const { return section_; }
  bool writable() const { return writable_; }
  bool modified() const { return modified_; }

 private:
  struct Frame {
    NodePtr node;    // null after a failed attempt
    NodePtr parent;  // the group the path's last step was taken in
  };
  // Null here means the last entry failed, which differs from an empty stack, where the section
  // root is current.
  NodePtr current() const { return stack_.empty() ? root_ : stack_.back().node; }
  // As locate; out of memory gives an empty frame and the refusal, so that the failed
  // attempt still takes its level and the caller's one leave stays balanced.
  static Frame locateOrEmpty(NodePtr from, const char* path, bool create, int32_t& refused) {
    try {
      return locate(std::move(from), path, create);
    } catch (const std::exception&) {
      refused = ZR_COM_ERR_REFUSED;
      return {nullptr, nullptr};
    }
  }
  static Frame locate(NodePtr from, const char* path, bool create) {
    std::vector<std::string> parts = splitPath(path);
    NodePtr parent = from;
    // Stepping one part at a time keeps the last parent at hand: "a/b/c" ends with parent a/b and
    // node a/b/c.
    for (size_t i = 0; parent && i + 1 < parts.size(); ++i) parent = resolve(parent, parts[i].c_str(), create);
    // The group becomes its own parent, so a nextGroup after entering "/" looks among this group's
    // children.
    if (parts.empty()) return {from, from};
    return {resolve(parent, parts.back().c_str(), create), parent};
  }
  // false when the visitor stopped the walk
  // Depth first with a stack of the open groups (each level walks a copy of its items,
  // so a visitor that changes the tree does not disturb the walk), not the call stack.
  bool walk(const Node& n, kest::IConfigVisitor& v) {
    struct Level {
      std::vector<NodePtr> items;
      size_t next;
    };
    std::vector<Level> open{{n.items, 0}};
    while (!open.empty()) {
      Level& level = open.back();
      if (level.next == level.items.size()) {
        open.pop_back();
        // The outermost level was never announced with enterGroup, so it gets no leaveGroup. A
        // group g holding property p gives enterGroup, property, leaveGroup.
        if (!open.empty() && !v.leaveGroup()) return false;
        continue;
      }
      // The pointer is copied and the position advanced before the push_back below, which may move
      // the levels and invalidate the reference. The copy also keeps the node alive if the visitor
      // deletes it.
      const NodePtr i = level.items[level.next++];
      if (!i->group) {
        Property p;
        p.bind(i, nullptr);
        if (!v.property(p)) return false;
        continue;
      }
      // A false answer skips this group, without a leaveGroup, and the walk goes on with its
      // siblings. The items are copied after the call, so changes made in enterGroup are seen.
      if (v.enterGroup(i->name.c_str())) open.push_back({i->items, 0});
    }
    return true;
  }

  std::string cfg_;
  std::string section_;
  NodePtr root_;
  bool writable_;
  // Decides whether closeSection tells the callbacks; opening for writing without changing
  // anything stays silent.
  bool modified_ = false;
  std::vector<Frame> stack_;
  Property property_;
};

struct Callback {
  std::string cfg;
  std::string section;
  // Not owned: neither unregistering nor a reset deletes it, so the object must live for as long
  // as it is registered.
  kest::IConfigCallback* cb;
};
std::vector<Callback>& callbacks() { static auto* v = new std::vector<Callback>; return *v; }
// Open sections by their handle address, so a foreign or stale handle is refused
// without being touched.
std::map<const kest::IConfigReader*, Cursor*>& handles() {
  static auto* s = new std::map<const kest::IConfigReader*, Cursor*>;
  return *s;
}
// Open component accessors by their address, for the same reason.
std::map<const kest::IComponentConfigAccessor*, StagedAccessor*>& components() {
  static auto* s = new std::map<const kest::IComponentConfigAccessor*, StagedAccessor*>;
  return *s;
}
std::vector<Rule>& ruleList() { static auto* v = new std::vector<Rule>; return *v; }

bool named(const char* n) { return n != nullptr && n[0] != '\0'; }

// Takes the configuration out of both lists; allocates nothing.
void dropConfiguration(const char* name) {
  auto& v = configurations();
  // Must come before the list erase, which frees the name that this key views. An unknown name
  // changes neither list.
  byName().erase(std::string_view(name));
  v.erase(std::remove_if(v.begin(), v.end(), [&](const std::unique_ptr<Configuration>& c) { return c->name == name; }),
          v.end());
}

class ConfigService final : public PlatformService<kest::IConfigServiceV1, kest::IConfigService> {
 public:
  ConfigService() : PlatformService("kest.Com.Config") {}

  int32_t createConfiguration(const char* name, const char* type) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      if (!named(name)) return ZR_COM_ERR_NULL;
      if (zr_fault_hit("config.createConfiguration")) return ZR_COM_ERR_REFUSED;
      std::lock_guard<std::recursive_mutex> g(lock());
      // An existing configuration keeps its type, even if another one is given here.
      if (findConfiguration(name) != nullptr) return 0;
      // Copied before the configuration is made, so running out of memory here does not leave one
      // behind with no type.
      std::string kind = type ? type : "";
      configurationNamed(name).type = std::move(kind);
      return 0;
    });
  }
  // Deleting an unknown name also answers 0.
  int32_t deleteConfiguration(const char* name) override {
    if (!named(name)) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("config.deleteConfiguration")) return ZR_COM_ERR_REFUSED;
    std::lock_guard<std::recursive_mutex> g(lock());
    dropConfiguration(name);
    return 0;
  }
  // Nothing is written out; a save is only counted, for zr_config_save_count to report.
  int32_t saveConfiguration(const char* name) override {
    if (!named(name)) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("config.saveConfiguration")) return ZR_COM_ERR_REFUSED;
    std::lock_guard<std::recursive_mutex> g(lock());
    Configuration* c = findConfiguration(name);
    if (c == nullptr) return ZR_COM_ERR_NOT_FOUND;
    ++c->saves;
    return 0;
  }
  int32_t createSection(const char* cfg, const char* section) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      if (!named(cfg) || !named(section)) return ZR_COM_ERR_NULL;
      if (zr_fault_hit("config.createSection")) return ZR_COM_ERR_REFUSED;
      std::lock_guard<std::recursive_mutex> g(lock());
      // Has to be read before configurationNamed, which would make the configuration and hide that
      // it was missing.
      const bool fresh = findConfiguration(cfg) == nullptr;
      Configuration& c = configurationNamed(cfg);
      try {
        c.sectionCreate(section);
      } catch (...) {
        if (fresh) dropConfiguration(cfg);  // made for this section only
        throw;
      }
      return 0;
    });
  }
  // The same callback for the same section is kept once and a repeat answers 0, so one
  // unregisterCallback is enough to remove it.
  int32_t registerCallback(const char* cfg, const char* section, kest::IConfigCallback* cb) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      if (!named(cfg) || !named(section) || cb == nullptr) return ZR_COM_ERR_NULL;
      if (zr_fault_hit("config.registerCallback")) return ZR_COM_ERR_REFUSED;
      std::lock_guard<std::recursive_mutex> g(lock());
      for (auto& c : callbacks())
        if (c.cb == cb && c.cfg == cfg && c.section == section) return 0;
      callbacks().push_back({cfg, section, cb});
      return 0;
    });
  }
  kest::IConfigAccessor* openForWriting(const char* cfg, const char* section, uint32_t) override {
    return open(cfg, section, true, "config.openForWriting");
  }
  kest::IConfigReader* openForReading(const char* cfg, const char* section, uint32_t) override {
    return open(cfg, section, false, "config.openForReading");
  }
  bool closeSection(kest::IConfigReader* handle) override {
    return zr::guarded(false, [&]() -> bool {
      if (handle == nullptr) return false;
      std::lock_guard<std::recursive_mutex> g(lock());
      auto it = handles().find(handle);
      if (it == handles().end()) return false;  // not an open section of ours
      // A refusal at this point leaves the handle open, so the caller can close it again later.
      if (zr_fault_hit("config.closeSection")) return false;
      Cursor* cursor = it->second;
      // Removed before the callbacks run, so a callback closing the same handle gets false instead
      // of a second delete.
      handles().erase(it);
      // Owns the cursor until the end of the call: tell works on references to its names, and it
      // is freed even if a callback throws.
      std::unique_ptr<Cursor> gone(cursor);
      if (cursor->writable() && cursor->modified()) tell(cursor->configuration(), cursor->section());
      return true;
    });
  }
  // Rules keep the order of their calls, and a repeated rule is stored again.
  int32_t addRule(const char* pattern, const char* match, const char* relative, const char* value) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      if (pattern == nullptr || match == nullptr || relative == nullptr || value == nullptr) return ZR_COM_ERR_NULL;
      if (zr_fault_hit("config.addRule")) return ZR_COM_ERR_REFUSED;
      std::lock_guard<std::recursive_mutex> g(lock());
      ruleList().push_back({pattern, match, relative, value});
      return 0;
    });
  }
  int32_t unregisterCallback(const char* cfg, const char* section, kest::IConfigCallback* cb) override {
    if (cfg == nullptr || section == nullptr || cb == nullptr) return ZR_COM_ERR_NULL;
    std::lock_guard<std::recursive_mutex> g(lock());
    auto& v = callbacks();
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const Callback& c) { return c.cb == cb && c.cfg == cfg && c.section == section; });
    if (it == v.end()) return ZR_COM_ERR_NOT_FOUND;
    v.erase(it);
    return 0;
  }
  int32_t exportConfiguration(const char* name, kest::IDataWriter& writer) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      if (zr_fault_hit("config.export")) return ZR_COM_ERR_REFUSED;
      exportConfigurations(name, writer);
      return 0;
    });
  }
  kest::IComponentConfigAccessor* openComponent(const char* name) override {
    return zr::guarded(static_cast<kest::IComponentConfigAccessor*>(nullptr), [&]() -> kest::IComponentConfigAccessor* {
      if (!named(name)) return nullptr;
      if (zr_fault_hit("config.openComponent")) return nullptr;
      std::lock_guard<std::recursive_mutex> g(lock());
      auto made = std::make_unique<StagedAccessor>(name);
      StagedAccessor* accessor = made.get();
      // Entered in the map while the unique_ptr still owns it, so a failed insertion frees the
      // accessor; ownership is given up only afterwards.
      components()[accessor] = accessor;
      return made.release();
    });
  }
  int32_t closeComponent(kest::IComponentConfigAccessor* accessor, bool commit) override {
    return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
      if (accessor == nullptr) return ZR_COM_ERR_NULL;
      std::lock_guard<std::recursive_mutex> g(lock());
      auto it = components().find(accessor);
      if (it == components().end()) return ZR_COM_ERR_NOT_FOUND;  // not an open accessor of ours
      std::unique_ptr<StagedAccessor> gone(it->second);
      components().erase(it);
      // Without commit the staged changes go away with the accessor.
      if (!commit) return 0;
      // The accessor has already left the map, so unlike closeSection a refusal here still closes
      // it and its changes are lost.
      if (zr_fault_hit("config.closeComponent")) return ZR_COM_ERR_REFUSED;
      // commit runs once, before the first callback is told.
      for (const std::string& section : gone->commit()) tell(gone->configuration(), section);
      return 0;
    });
  }

  // Open handles are deleted without telling callbacks, and their old addresses are refused
  // afterwards because the maps are empty. The name map is cleared before the configurations whose
  // names it views.
  void resetState() {
    std::lock_guard<std::recursive_mutex> g(lock());
    for (auto& h : handles()) delete h.second;
    handles().clear();
    for (auto& a : components()) delete a.second;
    components().clear();
    callbacks().clear();
    byName().clear();
    configurations().clear();
    ruleList().clear();
  }

 private:
  Cursor* open(const char* cfg, const char* section, bool writable, const char* point) {
    return zr::guarded(static_cast<Cursor*>(nullptr), [&]() -> Cursor* {
      if (!named(cfg) || !named(section)) return nullptr;
      if (zr_fault_hit(point)) return nullptr;
      std::lock_guard<std::recursive_mutex> g(lock());
      Configuration* c = findConfiguration(cfg);
      // Opening never creates anything; a missing configuration or section gives null.
      NodePtr root = c ? c->section(section) : nullptr;
      if (!root) return nullptr;
      auto made = std::make_unique<Cursor>(cfg, section, root, writable);
      Cursor* cursor = made.get();
      // The key is the address of the IConfigReader part, the same pointer a caller hands to
      // closeSection.
      handles()[static_cast<kest::IConfigReader*>(cursor)] = cursor;
      return made.release();
    });
  }
  // Every callback of the section, each with a fresh reader (a callback may leave).
  void tell(const std::string& cfg, const std::string& section) {
    // A copy, because a callback may register or unregister others and so change the list. One
    // added during the round waits for the next change.
    std::vector<Callback> list = callbacks();
    for (auto& c : list) {
      if (c.cfg != cfg || c.section != section) continue;
      bool still = false;
      // Checked against the live list each time: a callback removed by an earlier one in this
      // round must not be called, as its object may be gone.
      for (auto& x : callbacks()) still = still || (x.cb == c.cb && x.cfg == cfg && x.section == section);
      if (!still) continue;
      // Looked up again for each callback, since an earlier one may have deleted the
      // configuration; the round then ends.
      Configuration* conf = findConfiguration(cfg.c_str());
      NodePtr root = conf ? conf->section(section) : nullptr;
      if (!root) return;
      // Lives on the stack and is not in handles(), so a callback must not keep it, and
      // closeSection refuses it.
      Cursor reader(cfg, section, root, false);
      c.cb->onData(cfg.c_str(), section.c_str(), reader);
    }
  }
};

ConfigService& service() { static ConfigService* s = new ConfigService; return *s; }
// A plain function because publish takes a bare function pointer; each boot calls it without the
// model lock.
void resetConfig() { service().resetState(); }
const bool g_published = publish(&service(), resetConfig, 20);

}  // namespace

// A reference to the live list, to be used under the lock.
const std::vector<Rule>& rules() { return ruleList(); }

}  // namespace zr::com::config

using namespace zr::com::config;

extern "C" {
uint32_t zr_config_save_count(const char* configuration) {
  std::lock_guard<std::recursive_mutex> g(lock());
  Configuration* c = findConfiguration(configuration);
  return c ? c->saves : 0;
}
// Null means no such configuration, while "" means one without a type. The text belongs to the
// configuration and ends with it.
const char* zr_config_type(const char* configuration) {
  std::lock_guard<std::recursive_mutex> g(lock());
  Configuration* c = findConfiguration(configuration);
  return c ? c->type.c_str() : nullptr;
}
uint32_t zr_config_rule_count(void) {
  std::lock_guard<std::recursive_mutex> g(lock());
  return static_cast<uint32_t>(rules().size());
}
// Outputs passed as null are skipped. The texts stay owned by the rule list, and a later addRule
// may move them, so copy them before adding more.
BOOL zr_config_rule_get(uint32_t i, const char** pattern, const char** match, const char** relative,
                        const char** value) {
  std::lock_guard<std::recursive_mutex> g(lock());
  if (i >= rules().size()) return FALSE;
  const Rule& r = rules()[i];
  if (pattern) *pattern = r.pattern.c_str();
  if (match) *match = r.match.c_str();
  if (relative) *relative = r.relative.c_str();
  if (value) *value = r.value.c_str();
  return TRUE;
}
}
