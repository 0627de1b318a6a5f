// The check value visitor of the user database document.
#include "kest/user/URS/XmlHash.hpp"
#include <cstring>

namespace kest {
namespace User {

void XmlHash::feed_(const char* text) {
  if (text == nullptr) return;
  size_t n = std::strlen(text);
  if (n != 0) hash_.hash(text, static_cast<uint32_t>(n));
}

bool XmlHash::enterNode(const char* name) {
  ++depth_;
  if (depth_ == 1) {
    inside_ = all_ != nullptr || index_ == target_;
    ++index_;
    if (all_ != nullptr) hash_ = KV::util::FastHash32(kDocumentCheckSeed);
    return inside_;
  }
  if (inside_) feed_(name);
  return inside_;
}

bool XmlHash::leaveNode() {
  if (depth_ > 0) --depth_;
  if (depth_ == 0 && inside_) {
    inside_ = false;
    if (all_ != nullptr) {
      all_->push_back(hash_.result());
      return true;
    }
    done_ = true;
    return false;  // the child is hashed: stop the walk
  }
  return true;
}

bool XmlHash::value(const char* name, const IDataValue& value) {
  if (!inside_ || std::strcmp(name, "Check") == 0) return true;
  feed_(name);
  feed_(value.asText(""));
  return true;
}

bool checkValueOf(IDataNodeReader& parent, uint32_t index, uint32_t& value) {
  XmlHash h(index);
  parent.visit(h);
  value = h.result();
  return h.found();
}

void checkValuesOf(IDataNodeReader& parent, llvm::SmallVectorImpl<uint32_t>& values) {
  values.clear();
  XmlHash h(values);
  parent.visit(h);
}

}  // namespace User
}  // namespace kest
