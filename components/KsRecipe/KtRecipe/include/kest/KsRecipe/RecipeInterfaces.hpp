// The interfaces through which the parts of the recipe engine, the recipe blocks and
// the recipe viewer reach one another: the recipe core service with the block's
// information record and the viewer and list listener; the parameter services (one
// factory per library, a provider and a service per registering block) with the
// registering block's change listener, the parameters and the parameter query; and
// the value interfaces between a parameter and a recipe file format.
//
// Slot orders are part of the contract: new operations go after the existing ones.
// IParameterFactory, IParameterService and IParameterChangeListener live in kest, the
// rest in kest::KsRecipe.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "kest/platform/IFileCoreService.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IService.hpp"
#include "kest/KsRecipe/Filesystem.hpp"
#include "kest/KsRecipe/HeaderInfo.hpp"
#include "kest/KsRecipe/StatusListener.hpp"
#include "kest/KsRecipe/StorageContext.hpp"
#include "kest/Status.hpp"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"
#include "zr/types.h"

namespace kest {

// The registering block's adapter, as the recipe cores see it.
class IParameterChangeListener {
 public:
  virtual ~IParameterChangeListener() {}
  // A recipe core asks the block to show an update request.
  virtual void notifyUpdate() = 0;
  // A save begins: TRUE when the block will confirm it (IParameterService::confirmSave),
  // FALSE when it needs no confirmation.
  virtual bool notifySave() = 0;
};

class IParameterService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x0FE8709Du};
  virtual Status registerPVName(const char* name, const char* category) = 0;
  virtual Status registerPVAddress(UDINT address, const char* category) = 0;
  virtual void confirmSave() = 0;
};

class IParameterFactory : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x3C31F982u};
  // A provider and a parameter service registered in `registry`; the answer is valid
  // while the service stays registered there (null when they cannot be made).
  virtual IParameterService* createService(IRegistry& registry, IParameterChangeListener& listener,
                                           const char* category) = 0;
};

namespace KsRecipe {

namespace ReadScope {
enum Enum : int32_t { HeaderOnly = 0, WholeRecipe = 1 };
}

// The block's information record (implemented by the recipe blocks).
class IRecipeInfo {
 public:
  virtual ~IRecipeInfo() {}
  virtual HeaderInfo& inbound() = 0;   // filled by a load
  virtual HeaderInfo outbound() = 0;   // a copy of the header a save writes
  virtual UDINT getFileSize() = 0;
  virtual void setFileSize(UDINT size) = 0;
  virtual DINT getPendingSync() = 0;
  virtual void setPendingSync(DINT pending) = 0;
  virtual std::string getCategory() = 0;  // empty: all categories
  virtual bool getWriteHeader() = 0;
  virtual void setLastLoadedRecipe(const char* name) = 0;
  virtual void getLastLoadedRecipe(char* buffer, UDINT size) = 0;
};

// "kest.Recipe.Core": the recipe core of a recipe block's registry.
class IRecipeCore : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x1972D46Du};
  virtual std::string fileDevice() = 0;
  virtual std::string extension() = 0;
  virtual bool normalizeFileName(Filesystem::Path& path) = 0;
  virtual IRecipeInfo* info() = 0;
  virtual Status writeAsync(IAsyncResult* result, const char* fileName) = 0;
  virtual Status readAsync(IAsyncResult* result, const char* fileName, ReadScope::Enum scope) = 0;
  virtual Status previewAsync(IAsyncResult* result, const char* fileName, HeaderInfo& header) = 0;
  virtual Status requestUpdate() = 0;
  virtual void confirmSave() = 0;
  virtual void notifyStartLoad(llvm::StringRef file, llvm::StringRef device) = 0;
  virtual void notifyEndLoad(llvm::StringRef file, llvm::StringRef device) = 0;
  virtual void notifySave(llvm::StringRef file, llvm::StringRef device) = 0;
  virtual void notifyRename(llvm::StringRef oldName, llvm::StringRef newName, llvm::StringRef device) = 0;
  virtual void notifyDelete(llvm::StringRef file, llvm::StringRef device) = 0;
};

// "kest.Recipe.Viewer" (implemented by the recipe viewer).
class IRecipeViewer : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xCF4F4B74u};
  virtual void fileDeviceChanged() = 0;
  virtual void loadedFileChanged() = 0;
};

// The recipe list's listener (implemented by the recipe screen's adapter).
class IRecipeListener {
 public:
  virtual ~IRecipeListener() {}
  // The items belong to the file service (kest.FileMan.Core) that listed them.
  virtual Status listRecipes(const std::vector<IStorageItem*>& items) = 0;
  virtual DINT sortOrder() = 0;
  virtual const char* fileFilter() = 0;
  virtual void recipesChanged() = 0;
  virtual void recipeLoaded(const char* name) = 0;
};

// What a format's parameter writer receives on a save. Names are the value's or
// group's own name (a member name, [i] for an element, the parameter's name at the
// top); type names are the IEC names of PvSystem, "PvParameter" for a parameter.
// Every operation answers TRUE when written.
class IParameterWriter {
 public:
  virtual ~IParameterWriter() {}
  virtual bool addNamedInt32(const char* name, const char* typeName, long value) = 0;
  virtual bool addNamedUInt32(const char* name, const char* typeName, unsigned long value) = 0;
  virtual bool addNamedBoolean(const char* name, const char* typeName, bool value) = 0;
  virtual bool addNamedFloat(const char* name, const char* typeName, double value) = 0;
  // value: UTF-8 text ending with a zero byte.
  virtual bool addNamedString(const char* name, const char* typeName, const char* value) = 0;
  virtual bool beginStructure(const char* name) = 0;
  virtual bool endStructure() = 0;
  virtual bool beginParameter(const char* name, const char* typeName) = 0;
  virtual bool endParameter() = 0;
};

// One value of a file, valid only during the visitValue call that hands it out. Each
// answers a negative status when the value cannot be delivered in that form and sets
// its output only on success.
class IParameterValue {
 public:
  virtual ~IParameterValue() {}
  virtual Status valueAsInt32(long* value) = 0;
  virtual Status valueAsUInt32(unsigned long* value) = 0;
  virtual Status valueAsBoolean(bool* value) = 0;
  virtual Status valueAsFloat(double* value) = 0;
  virtual Status valueAsString(const char** value) = 0;  // UTF-8, ending with a zero byte
};

class IRecipeVisitor {
 public:
  virtual ~IRecipeVisitor() {}
  // name: the complete variable name (parameter name with member and element parts).
  virtual void visitValue(const char* name, const char* typeName, IParameterValue& value) = 0;
  // The reader could not read a part of the file.
  virtual void visitFailed(const char* text, long status) = 0;
};

class IParameterReader {
 public:
  virtual ~IParameterReader() {}
  // Visits the values the file holds for one parameter of that type name.
  virtual void traverse(const char* typeName, IRecipeVisitor& visitor) = 0;
};

class IParameter {
 public:
  virtual ~IParameter() {}
  virtual const char* name() = 0;
  // TRUE counts the parameter as written (or read) by the operation.
  virtual bool write(StorageContext& context, StatusListener& listener, IParameterWriter* writer) = 0;
  virtual bool read(StorageContext& context, StatusListener& listener, IParameterReader* reader) = 0;
};

class IParameterQuery {
 public:
  virtual ~IParameterQuery() {}
  virtual void nextParameter(IParameter* parameter) = 0;
};

class IParameterProvider : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x4FEDECB1u};
  virtual void query(IParameterQuery& query) = 0;
  virtual void notifyUpdate(const StorageContext& context) = 0;
  virtual Status notifySave(IRecipeCore* core, const StorageContext& context) = 0;
  // The save of `core` that this provider was to confirm gave up waiting: the provider
  // is free for the next save (nothing when it waits for another core).
  virtual void cancelSave(IRecipeCore* core) = 0;
};

}  // namespace KsRecipe
}  // namespace kest
