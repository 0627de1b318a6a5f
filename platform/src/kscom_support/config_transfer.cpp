// Whole-configuration export and the staged component accessor of the configuration
// service (see config_transfer.hpp). Works on the service's tree under its lock; the
// change callbacks of committed sections are told through the service's own open and
// close, after the tree is consistent again.
#include "kscom_support/config_transfer.hpp"
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "com/config_tree.hpp"
#include "com/model.hpp"
#include "kest/IConfigService.hpp"
#include "zr/fault.h"

namespace zr::kscom {

namespace cfg = zr::com::config;

namespace {

const char* const kTypeNames[] = {nullptr, "BOOL", "SINT", "INT", "DINT", "USINT", "UINT",
                                  "UDINT", "REAL", "LREAL", "STRING", "WSTRING"};

void exportGroup(const cfg::Node& group, kest::IDataWriter& w) {
  for (const cfg::NodePtr& item : group.items) {
    if (item->group) {
      w.beginElement("Group");
      w.addAttribute("ID", item->name.c_str());
      exportGroup(*item, w);
      w.endElement();
    } else if (item->type >= 1 && item->type <= 11) {
      w.beginElement("Property");
      w.addAttribute("ID", item->name.c_str());
      w.addAttribute("DataType", kTypeNames[item->type]);
      w.addAttribute("Value", item->value.c_str());
      w.endElement();
    }
  }
}

void exportConfiguration(const cfg::Configuration& c, kest::IDataWriter& w) {
  w.beginElement("Element");
  w.addAttribute("ID", c.name.c_str());
  for (const auto& s : c.sections) {
    w.beginElement("Group");
    w.addAttribute("ID", s.first.c_str());
    exportGroup(*s.second, w);
    w.endElement();
  }
  w.endElement();
}

cfg::NodePtr deepCopy(const cfg::NodePtr& from) {
  auto n = std::make_shared<cfg::Node>(*from);
  for (auto& i : n->items) i = deepCopy(i);
  return n;
}

class Accessor final : public IComponentConfigAccessor {
 public:
  explicit Accessor(const char* name) : name_(name) {}

  int32_t removeSection(const char* name) override {
    if (name == nullptr || name[0] == '\0') return kErrNull;
    if (!path_.empty()) return kErrState;
    Staged& s = staged(name);
    s.node.reset();
    s.removed = true;
    return 0;
  }
  int32_t enter(const char* name) override {
    if (name == nullptr || name[0] == '\0') return kErrNull;
    if (path_.empty()) {
      Staged& s = staged(name);
      if (!s.node) {
        s.node = std::make_shared<cfg::Node>();
        s.node->name = name;
        s.node->group = true;
        if (!s.removed) {
          std::lock_guard<std::recursive_mutex> g(cfg::lock());
          if (cfg::Configuration* c = cfg::findConfiguration(name_.c_str()))
            if (cfg::NodePtr stored = c->section(name)) s.node = deepCopy(stored);
        }
      }
      path_.push_back(s.node);
      return 0;
    }
    const cfg::NodePtr cur = path_.back();
    cfg::NodePtr next = cur->item(name, true);
    if (!next) {
      next = std::make_shared<cfg::Node>();
      next->name = name;
      next->group = true;
      cur->items.push_back(next);
    }
    path_.push_back(next);
    return 0;
  }
  int32_t leave() override {
    if (path_.empty()) return kErrState;
    path_.pop_back();
    return 0;
  }
  int32_t writeBool(const char* name, uint32_t type, bool value) override {
    return write(name, type, value ? "1" : "0");
  }
  int32_t writeInt(const char* name, uint32_t type, int32_t value) override {
    char t[16];
    std::snprintf(t, sizeof t, "%ld", static_cast<long>(value));
    return write(name, type, t);
  }
  int32_t writeUint(const char* name, uint32_t type, uint32_t value) override {
    char t[16];
    std::snprintf(t, sizeof t, "%lu", static_cast<unsigned long>(value));
    return write(name, type, t);
  }
  int32_t writeText(const char* name, uint32_t type, const char* value) override {
    return write(name, type, value != nullptr ? value : "");
  }

  // Stores the staged sections; returns the names of the sections written.
  std::vector<std::string> commit() {
    std::vector<std::string> written;
    std::lock_guard<std::recursive_mutex> g(cfg::lock());
    cfg::Configuration* c = cfg::findConfiguration(name_.c_str());
    for (auto& s : order_) {
      Staged& st = sections_[s];
      if (!st.node && c == nullptr) continue;
      if (c == nullptr) c = &cfg::configurationNamed(name_);
      auto it = c->sections.begin();
      while (it != c->sections.end() && it->first != s) ++it;
      if (!st.node) {
        if (it != c->sections.end()) c->sections.erase(it);
        continue;
      }
      if (it != c->sections.end()) it->second = st.node;
      else c->sections.emplace_back(s, st.node);
      written.push_back(s);
    }
    return written;
  }
  const std::string& name() const { return name_; }

 private:
  struct Staged {
    cfg::NodePtr node;  // the section's new content; null: removed (or not yet entered)
    bool removed = false;
  };
  Staged& staged(const std::string& section) {
    auto it = sections_.find(section);
    if (it != sections_.end()) return it->second;
    order_.push_back(section);
    return sections_[section];
  }
  int32_t write(const char* name, uint32_t type, const char* text) {
    if (name == nullptr || name[0] == '\0') return kErrNull;
    if (path_.empty()) return kErrState;
    cfg::NodePtr& cur = path_.back();
    cfg::NodePtr p = cur->item(name, false);
    if (!p) {
      p = std::make_shared<cfg::Node>();
      p->name = name;
      cur->items.push_back(p);
    }
    p->type = type;
    p->value = text;
    return 0;
  }

  std::string name_;
  std::map<std::string, Staged> sections_;
  std::vector<std::string> order_;  // sections in the order first touched
  std::vector<cfg::NodePtr> path_;  // section, then groups
};

kest::IConfigService* configService() {
  kest::IService* s = zr::com::mainRegistry().serviceNamed("kest.Com.Config");
  if (s == nullptr || !s->hasInterface(kest::IConfigService::id_)) return nullptr;
  return static_cast<kest::IConfigService*>(s);
}

}  // namespace

int32_t configExport(const char* name, kest::IDataWriter& writer) {
  if (zr_fault_hit("config.export")) return kErrRefused;
  std::lock_guard<std::recursive_mutex> g(cfg::lock());
  if (name != nullptr) {
    if (cfg::Configuration* c = cfg::findConfiguration(name)) exportConfiguration(*c, writer);
    return 0;
  }
  for (auto& c : cfg::configurations()) exportConfiguration(*c, writer);
  return 0;
}

IComponentConfigAccessor* configOpenComponent(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  if (zr_fault_hit("config.openComponent")) return nullptr;
  return new Accessor(name);
}

int32_t configCloseComponent(IComponentConfigAccessor* accessor, bool commit) {
  if (accessor == nullptr) return kErrNull;
  auto* a = static_cast<Accessor*>(accessor);
  int32_t st = 0;
  std::vector<std::string> written;
  if (commit) {
    if (zr_fault_hit("config.closeComponent")) st = kErrRefused;
    else written = a->commit();
  }
  // Tell the sections' change callbacks, as a written section's close does.
  if (kest::IConfigService* svc = written.empty() ? nullptr : configService()) {
    for (auto& s : written)
      if (kest::IConfigAccessor* h = svc->openForWriting(a->name().c_str(), s.c_str(), 0)) svc->closeSection(h);
  }
  delete a;
  return st;
}

}  // namespace zr::kscom
