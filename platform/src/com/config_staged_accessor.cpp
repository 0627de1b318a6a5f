// The staged component accessor and the export of the configuration service (see
// config_staged_accessor.hpp). The service (config.cpp) opens, tracks and closes the
// accessors and tells the change callbacks of the sections a commit wrote.
#include "com/config_staged_accessor.hpp"
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include "grow.hpp"
#include "guard.hpp"
#include "zr/com.h"

namespace zr::com::config {

namespace {

const char* const kTypeNames[] = {nullptr, "BOOL", "SINT", "INT", "DINT", "USINT", "UINT",
                                  "UDINT", "REAL", "LREAL", "STRING", "WSTRING"};

// The items of `group` and everything below it, walked with a stack of open groups
// (the next item of each), so the depth of the tree is not the depth of the call stack.
void exportGroup(const Node& group, kest::IDataWriter& w) {
  std::vector<std::pair<const Node*, size_t>> open{{&group, 0}};
  while (!open.empty()) {
    auto& [node, next] = open.back();
    if (next == node->items.size()) {
      open.pop_back();
      if (!open.empty()) w.endElement();
      continue;
    }
    const Node& item = *node->items[next++];
    if (item.group) {
      w.beginElement("Group");
      w.addAttribute("ID", item.name.c_str());
      open.emplace_back(&item, 0);
    } else if (item.type >= 1 && item.type <= 11) {
      w.beginElement("Property");
      w.addAttribute("ID", item.name.c_str());
      w.addAttribute("DataType", kTypeNames[item.type]);
      w.addAttribute("Value", item.value.c_str());
      w.endElement();
    }
  }
}

void exportConfiguration(const Configuration& c, kest::IDataWriter& w) {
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

}  // namespace

void exportConfigurations(const char* name, kest::IDataWriter& writer) {
  std::lock_guard<std::recursive_mutex> g(lock());
  if (name != nullptr) {
    if (Configuration* c = findConfiguration(name)) exportConfiguration(*c, writer);
    return;
  }
  for (auto& c : configurations()) exportConfiguration(*c, writer);
}

// Each operation is guarded: out of memory it answers ZR_COM_ERR_REFUSED and the staged
// copy stays as it was before the call (a section is staged only once its copy is made).
int32_t StagedAccessor::removeSection(const char* name) {
  return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
    if (name == nullptr || name[0] == '\0') return ZR_COM_ERR_NULL;
    if (!path_.empty()) return ZR_COM_ERR_STATE;
    Staged& s = staged(name);
    s.node.reset();
    s.removed = true;
    return 0;
  });
}

int32_t StagedAccessor::enter(const char* name) {
  return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
    if (name == nullptr || name[0] == '\0') return ZR_COM_ERR_NULL;
    zr::reserve_one_more(path_);
    if (path_.empty()) {
      auto it = sections_.find(name);
      NodePtr node = it != sections_.end() ? it->second.node : nullptr;
      if (!node) {
        node = makeNode(name, true);
        if (it == sections_.end() || !it->second.removed) {
          std::lock_guard<std::recursive_mutex> g(lock());
          if (Configuration* c = findConfiguration(name_.c_str()))
            if (NodePtr stored = c->section(name)) node = deepCopy(stored);
        }
      }
      staged(name).node = node;
      path_.push_back(std::move(node));
      return 0;
    }
    path_.push_back(path_.back()->itemCreate(name, true));
    return 0;
  });
}

int32_t StagedAccessor::leave() {
  if (path_.empty()) return ZR_COM_ERR_STATE;
  path_.pop_back();
  return 0;
}

int32_t StagedAccessor::writeBool(const char* name, uint32_t type, bool value) {
  return write(name, type, value ? "1" : "0");
}

int32_t StagedAccessor::writeInt(const char* name, uint32_t type, int32_t value) {
  char t[16];
  std::snprintf(t, sizeof t, "%ld", static_cast<long>(value));
  return write(name, type, t);
}

int32_t StagedAccessor::writeUint(const char* name, uint32_t type, uint32_t value) {
  char t[16];
  std::snprintf(t, sizeof t, "%lu", static_cast<unsigned long>(value));
  return write(name, type, t);
}

int32_t StagedAccessor::writeText(const char* name, uint32_t type, const char* value) {
  return write(name, type, value != nullptr ? value : "");
}

// The new section list is made beside the stored one and swapped in, so running out of
// memory half way leaves the configuration as it was.
std::vector<std::string> StagedAccessor::commit() {
  std::vector<std::string> written;
  std::lock_guard<std::recursive_mutex> g(lock());
  Configuration* c = findConfiguration(name_.c_str());
  auto sections = c != nullptr ? c->sections : decltype(Configuration::sections){};
  for (auto& s : order_) {
    Staged& st = sections_[s];
    auto it = sections.begin();
    while (it != sections.end() && it->first != s) ++it;
    if (!st.node) {
      if (it != sections.end()) sections.erase(it);
      continue;
    }
    if (it != sections.end()) it->second = st.node;
    else sections.emplace_back(s, st.node);
    written.push_back(s);
  }
  if (c == nullptr && written.empty()) return written;
  if (c == nullptr) c = &configurationNamed(name_);
  c->sections.swap(sections);
  return written;
}

StagedAccessor::Staged& StagedAccessor::staged(const std::string& section) {
  auto it = sections_.find(section);
  if (it != sections_.end()) return it->second;
  zr::reserve_one_more(order_);
  std::string name = section;
  Staged& s = sections_[section];
  order_.push_back(std::move(name));  // cannot fail now: both lists or neither
  return s;
}

int32_t StagedAccessor::write(const char* name, uint32_t type, const char* text) {
  return zr::guarded(ZR_COM_ERR_REFUSED, [&]() -> int32_t {
    if (name == nullptr || name[0] == '\0') return ZR_COM_ERR_NULL;
    if (path_.empty()) return ZR_COM_ERR_STATE;
    std::string value = text;
    NodePtr p = path_.back()->itemCreate(name, false);
    p->type = type;
    p->value = std::move(value);
    return 0;
  });
}

}  // namespace zr::com::config
