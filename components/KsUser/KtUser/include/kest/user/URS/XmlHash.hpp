// The check values of the user database document: a 32-bit hash over one group of the
// document, fed by the data service's visitor walk (nested group names; property names
// and their values as text, the "Check" properties left out), so that the export,
// computing it from the group in memory, and the import, from the loaded group, get
// the same value.
#pragma once
#include <cstdint>
#include "kest/user/FastHash.hpp"
#include "llvm/ADT/SmallVector.h"
#include "zr/xml.h"

namespace kest {
namespace User {

// The seed of every check value of the document, the same for export and import.
constexpr uint32_t kDocumentCheckSeed = 0x5A9C31E7u;

// Walked from a group's parent, hashes the parent's child number `target` (0 for the
// first): its properties, then its nested groups with their names and contents. The
// child's own name is not fed; nothing is fed on leaving a group, no separator, and an
// empty text feeds nothing. The walk stops once the child has been left. Given a list
// instead, it hashes every child of the parent, one value per child in order.
class XmlHash : public IDataVisitor {
 public:
  explicit XmlHash(uint32_t target) : target_(target), hash_(kDocumentCheckSeed) {}
  explicit XmlHash(llvm::SmallVectorImpl<uint32_t>& all) : all_(&all), hash_(kDocumentCheckSeed) {}
  bool enterNode(const char* name) override;
  bool leaveNode() override;
  bool value(const char* name, const IDataValue& value) override;
  uint32_t result() const { return hash_.result(); }
  bool found() const { return done_; }

 private:
  void feed_(const char* text);
  uint32_t target_ = 0;
  llvm::SmallVectorImpl<uint32_t>* all_ = nullptr;
  uint32_t index_ = 0;  // children of the parent seen so far
  uint32_t depth_ = 0;  // 1: inside a child of the parent
  bool inside_ = false;
  bool done_ = false;
  KV::util::FastHash32 hash_;
};

// The check value of child number `index` of the reader's current node (its walk
// leaves the cursor where it stands); false when there is no such child.
bool checkValueOf(IDataNodeReader& parent, uint32_t index, uint32_t& value);
// The check values of every child of the reader's current node, in order, in one walk.
void checkValuesOf(IDataNodeReader& parent, llvm::SmallVectorImpl<uint32_t>& values);

}  // namespace User
}  // namespace kest
