// The user-manager screen's table of roles, in the order in which the user manager
// reports them: name and level of each. Rebuilt when the manager's roles change and
// only read between rebuilds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kest {
namespace User {
namespace UserIf {

class RoleInfo {
 public:
  RoleInfo() { entries_.reserve(20); }

  void reset() { entries_.clear(); }
  void addGroup(const char* name, int32_t level) { entries_.push_back(Entry{name != nullptr ? name : "", level}); }
  size_t size() const { return entries_.size(); }
  // An empty text when `index` is not below size().
  const char* getName(size_t index) const { return index < entries_.size() ? entries_[index].name.c_str() : ""; }
  // -1 when `index` is not below size().
  int32_t getLevel(size_t index) const { return index < entries_.size() ? entries_[index].level : -1; }
  // The first entry with the same length and bytes; -1 when there is none.
  int32_t getIndex(const char* name) const {
    const std::string wanted = name != nullptr ? name : "";
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].name == wanted) return static_cast<int32_t>(i);
    }
    return -1;
  }

 private:
  struct Entry {
    std::string name;
    int32_t level;
  };
  std::vector<Entry> entries_;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
