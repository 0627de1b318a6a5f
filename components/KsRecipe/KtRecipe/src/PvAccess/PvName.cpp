// Name parts of process-variable names, and the full names of the element walk.
#include "kest/KsRecipe/PvAccess/PvName.hpp"
#include <algorithm>

namespace kest {
namespace KsRecipe {

// Notes where each part starts; "a.b[2].c" gives 0, 1, 3 and 6. The name is referenced, not
// copied, so its buffer must outlive the iterator.
void PvNameIterator::assign(llvm::StringRef name) {
  name_ = name;
  starts_.clear();
  if (name.empty()) return;
  starts_.push_back(0);
  for (size_t i = 1; i < name.size(); ++i)
    if (name[i] == '.' || name[i] == '[') starts_.push_back(static_cast<uint32_t>(i));
}

// Drops a leading dot but keeps brackets: the parts of "a.b[2].c" are "a", "b", "[2]" and "c". An
// index out of range gives an empty part.
llvm::StringRef PvNameIterator::operator[](int i) const {
  if (i < 0 || i >= size()) return llvm::StringRef();
  size_t begin = starts_[i];
  if (i > 0 && name_[begin] == '.') ++begin;
  size_t end = i + 1 < size() ? starts_[i + 1] : name_.size();
  return name_.slice(begin, end);
}

llvm::StringRef PvNameIterator::fullName(int i) const {
  if (i < 0) return llvm::StringRef();
  if (i + 1 >= size()) return name_;
  return name_.take_front(starts_[i + 1]);
}

void PvNameInterpreter::load(llvm::StringRef base, llvm::StringRef element) {
  full_ = base;
  if (!element.empty() && element.front() != '[' && element.front() != '.') full_.push_back('.');
  full_.append(element);
  // Adding the terminator can move the buffer, so it is done before parts_ takes references into
  // it.
  full_.c_str();
  parts_.assign(full_.str());
}

// Index of the deepest part up to which both names agree, or -1: "a.b.c" and "a.b.d" give 1.
int PvNameInterpreter::compare(const PvNameInterpreter& other) const {
  for (int i = std::min(size(), other.size()) - 1; i >= 0; --i)
    if (parts_.fullName(i) == other.parts_.fullName(i)) return i;
  return -1;
}

// Uses cut_, while name and leafName share part_, so one result of each kind can be held at once.
const char* PvNameInterpreter::fullName(int i) {
  cut_ = parts_.fullName(i);
  return cut_.c_str();
}

const char* PvNameInterpreter::name(int i) {
  part_ = parts_[i];
  return part_.c_str();
}

const char* PvNameInterpreter::leafName() {
  part_ = parts_.back();
  return part_.c_str();
}

}  // namespace KsRecipe
}  // namespace kest
