// The link that every pooled element embeds (an event's follows its virtual table):
// one word, the next node or null. The event pools' queues chain elements through it.
#pragma once
#include <atomic>

namespace kest {

struct BaseNode {
  std::atomic<BaseNode*> next{nullptr};
};
static_assert(sizeof(BaseNode) == 4, "a node link is one word");

}  // namespace kest
