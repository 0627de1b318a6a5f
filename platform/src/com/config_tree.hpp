// The configuration service's tree, shared by the service (config.cpp), its staged
// component accessor (config_staged_accessor.cpp) and the fixture reader and writer
// (config_text.cpp). Guarded by lock(). Nodes are shared so
// that an open section survives the deletion of its configuration or of a group.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zr::com::config {

struct Node;
using NodePtr = std::shared_ptr<Node>;

// A group (items: groups and properties in order) or a property (value and type code).
// Destroying a node releases the groups below it one by one (config_tree.cpp), so a
// deep tree cannot exhaust the stack.
struct Node {
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();
  std::string name;
  bool group = false;
  uint32_t type = 0;
  std::string value;
  std::string groupType;  // a group opened with a type name keeps it ("" untyped)
  // In order. Appended to freely; taken from only with eraseItem, which keeps the look-up
  // index of a large group right.
  std::vector<NodePtr> items;
  // The first item of that name and kind, or null; a group of many items finds it
  // through an index of its items by name, made on the first look-up and extended by
  // every later one with the items appended since.
  NodePtr item(const std::string& name, bool group) const;
  // The item of that name and kind, appended empty when missing.
  NodePtr itemCreate(const std::string& name, bool group);
  void eraseItem(std::vector<NodePtr>::iterator at);

 private:
  struct Index {
    std::unordered_map<std::string_view, size_t> byName[2];  // [group]: first position
    size_t indexed = 0;                                      // items[0, indexed) are in it
  };
  mutable std::unique_ptr<Index> index_;
};
NodePtr makeNode(const std::string& name, bool group);
// A copy of `from` and everything below it, sharing nothing with it; iterative.
NodePtr deepCopy(const NodePtr& from);

struct Configuration {
  std::string name;
  std::string type;
  uint32_t saves = 0;
  std::vector<std::pair<std::string, NodePtr>> sections;  // in creation order
  NodePtr section(const std::string& name) const;
  NodePtr sectionCreate(const std::string& name);
};

struct Rule {
  std::string pattern, match, relative, value;
};

std::recursive_mutex& lock();
std::vector<std::unique_ptr<Configuration>>& configurations();
Configuration* findConfiguration(const char* name);
Configuration& configurationNamed(const std::string& name);  // creates it untyped when missing
std::vector<std::string> splitPath(const char* path);
// The group at `path` below `from` (created along the way when `create`), or null.
NodePtr resolve(NodePtr from, const char* path, bool create);
const std::vector<Rule>& rules();

}  // namespace zr::com::config
