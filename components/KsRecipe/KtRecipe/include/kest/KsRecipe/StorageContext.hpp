// The context of one storage operation (a save, a load, an update request, the save
// handshake), built on the stack and handed to every parameter and provider: the file
// name, the block's category (empty: every category) and the write-header flag; a load
// may name the store through which accepted values reach memory (none: at once).
#pragma once
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsRecipe {

class IValueStore;

struct StorageContext {
  // Null texts count as "". Neither text is copied.
  StorageContext(const char* fileName, const char* category, bool writeHeader)
      : fileName(fileName ? fileName : ""), category(category ? category : ""), writeHeader(writeHeader) {}

  // TRUE for an empty context category, else only for the same bytes (case matters).
  bool includesCategory(const char* other) const {
    return category.empty() || category == llvm::StringRef(other ? other : "");
  }

  const char* fileName;
  llvm::StringRef category;
  bool writeHeader;
  IValueStore* store = nullptr;
};

}  // namespace KsRecipe
}  // namespace kest
