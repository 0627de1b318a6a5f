// Dispatch of one configuration visit to the visitor on top of the stack.
#include "service/ConfigVisitor.hpp"

namespace kest {
namespace KsAlarm {

ConfigVisitor::~ConfigVisitor() {
  while (!stack_.empty()) stack_.pop_back();  // top first
}

bool ConfigVisitor::enterGroup(const char* name) {
  if (stack_.empty()) return false;
  VisitorRef next = stack_.back()->enterGroup(name != nullptr ? name : "");
  if (!next) return false;
  stack_.push_back(static_cast<VisitorRef&&>(next));
  return true;
}

bool ConfigVisitor::leaveGroup() {
  // The root is never popped: a reader leaves only groups it entered through us.
  if (stack_.size() <= 1) return true;
  stack_.back()->leaveGroup();
  stack_.pop_back();
  return true;
}

bool ConfigVisitor::property(IConfigProperty& property) {
  if (stack_.empty()) return true;
  return stack_.back()->property(property);
}

}  // namespace KsAlarm
}  // namespace kest
