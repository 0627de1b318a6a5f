// The recipe audit event, its pool and the record it delivers.
#include "kest/KsRecipe/RecipeAuditEvent.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"

namespace kest {
namespace KsRecipe {

namespace {
RecipeAuditEvent::Pool auditEvents;

// Passes the length explicitly, because a StringRef need not end in a terminator.
void text(ISerializer& s, const char* key, llvm::StringRef value) {
  s.writeString(key, value.data(), static_cast<uint32_t>(value.size()));
}
}  // namespace

RecipeAuditEvent::Pool& RecipeAuditEvent::pool() { return auditEvents; }

RecipeAuditEvent* RecipeAuditEvent::create(RecipeAuditKind::Enum kind, llvm::StringRef file, llvm::StringRef device,
                                           llvm::StringRef operatorName) {
  return create(kind, file, llvm::StringRef(), device, operatorName);
}

// Fills an event taken from the pool and returns null if the pool has none to give, so callers
// must check before sending. The shorter overload comes here with an empty new name.
RecipeAuditEvent* RecipeAuditEvent::create(RecipeAuditKind::Enum kind, llvm::StringRef oldName,
                                           llvm::StringRef newName, llvm::StringRef device,
                                           llvm::StringRef operatorName) {
  RecipeAuditEvent* e = auditEvents.get();
  if (e == nullptr) return nullptr;
  e->kind = kind;
  e->file.assign(oldName.data(), oldName.size());
  e->newName.assign(newName.data(), newName.size());
  e->device.assign(device.data(), device.size());
  e->operatorName.assign(operatorName.data(), operatorName.size());
  return e;
}

// Empties the event before handing it back, so that the next user finds no old names or registry.
// After the push it may be in use elsewhere and must not be touched.
void RecipeAuditEvent::dispose() {
  file.clear();
  newName.clear();
  device.clear();
  operatorName.clear();
  registry.reset();
  auditEvents.push(*this);
}

bool RecipeAuditEvent::isOfType(unsigned long type) { return type == RecipeCode::AUDIT_EVENT_TYPE; }

void RecipeAuditEvent::getEventData(ISerializer& s) {
  // Indexed by kind, so the order must follow the RecipeAuditKind values.
  static const char* const kMessages[] = {"StartLoad", "EndLoad", "Save", "Rename", "Delete"};
  text(s, "desc", "Recipe");
  text(s, "op", operatorName);
  text(s, "map", registry ? llvm::StringRef(registry->getInstanceName()) : llvm::StringRef());
  // A kind outside the range would index past the table; such an event carries neither "msg" nor
  // "act".
  if (kind >= RecipeAuditKind::StartLoad && kind <= RecipeAuditKind::Delete) {
    text(s, "msg", kMessages[kind]);
    s.writeInt("act", kind);
  }
  // A rename writes its first name as "old" and its second as "new"; the other kinds use "file".
  // Empty names are left out, unlike "op" and "map", which are written even when empty.
  if (!file.empty()) text(s, kind == RecipeAuditKind::Rename ? "old" : "file", file);
  if (!newName.empty()) text(s, "new", newName);
  if (!device.empty()) text(s, "dev", device);
}

}  // namespace KsRecipe
}  // namespace kest
