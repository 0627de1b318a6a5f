// The plain user-database pieces of the export and import floors: the store's lists
// walked with the platform's list calls, the configuration sections of the users and
// roles read once into hash maps of their entries, and a check value fed with the same
// texts, in the same order, as the document's groups hold them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include "kest/ComLookup.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/user/FastHash.hpp"
#include "zr/user.h"

namespace wardenbench {

// Calls fn(name) for each entry of the store's list `kind` (of `name`, or all).
template <class Fn>
void forEachInStore(USINT kind, const char* name, Fn fn) {
  ZrUserInitList_typ list{};
  list.enable = TRUE;
  list.kind = kind;
  if (name != nullptr && std::strlen(name) < sizeof list.name) std::memcpy(list.name, name, std::strlen(name) + 1);
  ZrUserInitList(&list);
  ZrUserGetFirst_typ at{};
  at.handle[0] = list.handle[0];
  at.handle[1] = list.handle[1];
  at.enable = TRUE;
  for (ZrUserGetFirst(&at); !at.busy && at.status == 0; ZrUserGetNext(&at)) fn(static_cast<const char*>(at.name));
  ZrUserDestroyList_typ end{};
  end.enable = TRUE;
  end.pHandle = static_cast<UDINT>(reinterpret_cast<uintptr_t>(at.handle));
  ZrUserDestroyList(&end);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One configuration entry: its properties and those of its nested groups by their
// paths ("rights/[0]", "addData/[1]/key").
struct Entry {
  Pairs properties;
  const std::string* find(const char* path) const {
    for (const auto& p : properties)
      if (p.first == path) return &p.second;
    return nullptr;
  }
};

// Every entry of one section of the configuration, by its "id".
class Section final : public kest::IConfigVisitor {
 public:
  bool read(const char* configuration, const char* section) {
    entries.clear();
    kest::IConfigService* config =
        kest::Internal::findComService<kest::IConfigService>(kest::kestCom::tryGetSafe(), "kest.Com.Config").get();
    if (config == nullptr) return false;
    kest::IConfigReader* r = config->openForReading(configuration, section, 0);
    if (r == nullptr) return false;
    r->visit(*this);
    config->closeSection(r);
    return true;
  }
  bool enterGroup(const char* name) override {
    path_.push_back(name);
    if (path_.size() == 1) current_ = Entry{};
    return true;
  }
  bool leaveGroup() override {
    if (path_.size() == 1) {
      const std::string* id = current_.find("id");
      if (id != nullptr) entries[*id] = std::move(current_);
    }
    if (!path_.empty()) path_.pop_back();
    return true;
  }
  bool property(kest::IConfigProperty& p) override {
    if (path_.empty()) return true;
    std::string at;
    for (size_t i = 1; i < path_.size(); ++i) at += path_[i] + "/";
    current_.properties.emplace_back(at + p.name(), p.getText(""));
    return true;
  }
  std::unordered_map<std::string, Entry> entries;

 private:
  std::vector<std::string> path_;
  Entry current_;
};

// The check value of one group: its nested group names, property names and values as
// texts, the empty ones left out.
struct Check {
  KV::util::FastHash32 hash{0x5A9C31E7u};
  void feed(const char* text) {
    const size_t n = std::strlen(text);
    if (n != 0) hash.hash(text, static_cast<uint32_t>(n));
  }
  void feed(const char* name, const char* value) {
    feed(name);
    feed(value);
  }
};

}  // namespace wardenbench
