// Recipe audit events (type 0x4090F030): each load (its start and its end), save,
// rename and delete of a recipe file, published at the platform's event service for
// the audit-trail consumers. The events come from one pool per library (32 built
// with it, further ones in blocks of 10); dispose gives an event back to the pool.
#pragma once
#include <cstdint>
#include <string>
#include "kest/platform/Event.hpp"
#include "kest/EventPool.hpp"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsRecipe {

namespace RecipeAuditKind {
enum Enum : int32_t { StartLoad = 0, EndLoad = 1, Save = 2, Rename = 3, Delete = 4 };
}

class RecipeAuditEvent : public Event {
 public:
  using Pool = EventPool<RecipeAuditEvent, 32, 10>;

  // StartLoad, EndLoad, Save and Delete (newName stays empty); null when the heap
  // refuses a new block of the pool.
  static RecipeAuditEvent* create(RecipeAuditKind::Enum kind, llvm::StringRef file, llvm::StringRef device,
                                  llvm::StringRef operatorName);
  // Rename: file is the old name.
  static RecipeAuditEvent* create(RecipeAuditKind::Enum kind, llvm::StringRef oldName, llvm::StringRef newName,
                                  llvm::StringRef device, llvm::StringRef operatorName);
  static Pool& pool();

  void dispose() override;
  bool isOfType(unsigned long type) override;
  // "desc", "op", "map", then for a known kind "msg" and "act", then "file" ("old" for
  // a rename), "new" and "dev" when not empty.
  void getEventData(ISerializer& serializer) override;

  RecipeAuditKind::Enum kind = RecipeAuditKind::StartLoad;
  std::string file;
  std::string newName;
  std::string device;
  std::string operatorName;
};

}  // namespace KsRecipe
}  // namespace kest
