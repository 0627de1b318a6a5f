// The configuration tree's destruction and copy (config_tree.hpp), both without
// recursion: a group may hold groups as deep as memory allows, and neither releasing
// it nor staging a copy of it may depend on the depth of the stack.
#include "com/config_tree.hpp"
#include <new>
#include <utility>

namespace zr::com::config {

Node::~Node() {
  // Items still shared elsewhere (an open section or group) only lose one owner; the
  // others give up their own items before they go, so no destructor runs nested.
  std::vector<NodePtr> pending = std::move(items);
  try {
    while (!pending.empty()) {
      NodePtr n = std::move(pending.back());
      pending.pop_back();
      if (n.use_count() == 1) {
        for (NodePtr& i : n->items) pending.push_back(std::move(i));
        n->items.clear();
      }
    }
  } catch (const std::bad_alloc&) {
    // No memory to grow the list: what is left is released the nested way, each group's
    // own destructor trying the flat walk again, so a destructor never throws.
  }
}

NodePtr deepCopy(const NodePtr& from) {
  if (!from) return nullptr;
  auto copyOne = [](const Node& n) {
    NodePtr c = makeNode(n.name, n.group);
    c->type = n.type;
    c->value = n.value;
    c->items.reserve(n.items.size());
    return c;
  };
  NodePtr root = copyOne(*from);
  std::vector<std::pair<const Node*, Node*>> pending{{from.get(), root.get()}};
  while (!pending.empty()) {
    auto [src, dst] = pending.back();
    pending.pop_back();
    for (const NodePtr& i : src->items) {
      dst->items.push_back(copyOne(*i));
      if (!i->items.empty()) pending.emplace_back(i.get(), dst->items.back().get());
    }
  }
  return root;
}

}  // namespace zr::com::config
