// The format-independent parts of a recipe save, load and header preview.
//
// A process is created by its recipe core in the block's task and driven from there
// (`executeCyclic`, under the core's lock); its file work (`executeAsync`,
// `executeIdle`) is a job of the communication service's background context.
//
// Save: the handshake asks every parameter provider of the registry tree to confirm
// (`notifySave`); the job is posted once every confirming provider confirmed, or the
// save fails with 0xC0928013 when one provider is bound to another save or when the
// confirmations do not come within kSaveConfirmTimeoutMs of the clock (logged; the
// waiting providers are let go). Category, write-header flag and outbound header are
// copied from the block's record (under its lock) when the process is made, as is a
// load's category, so the job never reads the record while the block may change it.
//
// Every posted job takes a library reference that the own record's end gives back; a
// refused post gives it back at once. A refused preview post fails the caller's
// record and deletes the preview.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "kest/Config.hpp"
#include "kest/KsRecipe/AsyncResultImpl.hpp"
#include "kest/KsRecipe/Filesystem.hpp"
#include "kest/KsRecipe/HeaderInfo.hpp"
#include "kest/KsRecipe/RecipeConfiguration.hpp"
#include "kest/KsRecipe/RecipeCrypto.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "kest/KsRecipe/StatusListener.hpp"
#include "kest/KsRecipe/TypedValues.hpp"
#include "kest/platform/IFunction.hpp"
#include "zr/xml.h"

namespace kest {
namespace KsRecipe {

constexpr uint32_t kSaveConfirmTimeoutMs = 60000;
constexpr unsigned long kMaxRecipeFileSize = 16ul * 1024ul * 1024ul;

namespace QueryScope {
enum Enum : int32_t { HeaderOnly = 0, AllParameters = 1 };
}

// Calls `visit` for the parameter provider of `root` and of every registry below it
// (parents before their children).
void forEachProvider(IRegistry& root, void (*visit)(IParameterProvider&, void*), void* argument);

// Values of a load kept until the load's outcome is known, then written in one pass.
class StagedValueStore : public IValueStore {
 public:
  void store(UDINT address, const void* data, UDINT size) override;
  void apply();  // in the order staged
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    UDINT address;
    uint32_t offset, size;
  };
  std::vector<Entry> entries_;
  std::vector<unsigned char> bytes_;
};

class StorageProcess {
 public:
  StorageProcess(IRegistry& registry, IRegistry& parentRegistry, IRecipeInfo& info);
  virtual ~StorageProcess() {}
  StorageProcess(const StorageProcess&) = delete;
  StorageProcess& operator=(const StorageProcess&) = delete;

  // The header parameter first, then (scope AllParameters) every registered parameter.
  void queryAllParameters(IParameterQuery& query, QueryScope::Enum scope, HeaderInfo& header);
  // A new initialised document of "kest.Com.XML", or empty (logged: 0xC09003E9 without
  // the service, 0xC09008B1 without a document, 0xC09008B3 when it cannot be set up).
  Tavik::Pointer<IData> tryCreateNewDataModel();
  // Reads the format's section of the block's registry into `configuration` (defaults
  // stay when it cannot be opened).
  template <class Configuration>
  void readConfiguration(const char* section, Configuration& configuration);

  LoggingStatusListener& listener() { return listener_; }

 protected:
  IRegistry& registry_;
  IRegistry& parentRegistry_;
  IRecipeInfo& info_;
  LoggingStatusListener listener_;
};

// The name a save (and a CSV load) uses: kept when it has an extension, when automatic
// extensions are off, or when a file of exactly that name exists; else name.extension.
Filesystem::Path normalizeFilename(const Filesystem::Path& path, const Filesystem::Device& device,
                                   const char* extension, const RecipeConfiguration& configuration);

class WriteProcessBase : public IFunction, public StorageProcess {
 public:
  WriteProcessBase(IRecipeCore& core, IRegistry& registry, IRegistry& parentRegistry, IRecipeInfo& info,
                   IAsyncResult& callerResult);
  int32_t execute() override { return executeAsync(); }
  virtual Status executeAsync() = 0;

  bool executeCyclic();  // TRUE: call again
  void confirmSave();
  Internal::AsyncResultImpl& ownResult() { return ownResult_; }

 protected:
  IRecipeCore& core_;
  IAsyncResult& callerResult_;
  DINT pendingSync_ = -1;
  Internal::AsyncResultImpl ownResult_;
  int32_t state_ = 0;
  uint32_t syncStart_ = 0;
  // Copied in the block's task when the save starts.
  std::string category_;
  bool writeHeader_ = false;
  HeaderInfo header_;
};

class ReadProcessBase : public IFunction, public StorageProcess {
 public:
  ReadProcessBase(IRecipeCore& core, IRegistry& registry, IRegistry& parentRegistry, IRecipeInfo& info,
                  IAsyncResult& callerResult);
  int32_t execute() override { return executeAsync(); }
  virtual Status executeAsync() = 0;
  bool executeCyclic();

 protected:
  IRecipeCore& core_;
  IAsyncResult& callerResult_;
  Internal::AsyncResultImpl ownResult_;
  int32_t state_ = 0;
  std::string category_;  // copied in the block's task
  // The header the job reads (texts empty unless the file has one); it goes to the
  // record's inbound header when the job's end is seen, in the block's task, which reads
  // that header in the same task.
  HeaderInfo header_;
};

class PreviewProcessBase : public IFunction {
 public:
  PreviewProcessBase(IRegistry& registry, HeaderInfo& header);
  ~PreviewProcessBase() override;
  // Posts the preview, owned by the communication service; a refused post fails
  // `result` and deletes the preview.
  void schedule(IAsyncResult* result);
  int32_t execute() override;
  virtual Status executeIdle() = 0;
  Storage::IInStream* addDecryption(const RecipeConfiguration& configuration, Storage::IInStream* stream);

 protected:
  Tavik::Pointer<IRegistry> registry_;
  HeaderInfo& header_;
  RecipeDecryption decryption_;
};

// The configuration of `section` in the configuration named after `registry`.
template <class Configuration>
void readRecipeConfiguration(IRegistry& registry, const char* section, Configuration& configuration) {
  ConfigReader reader(registry.getInstanceName(), section);
  if (reader.reader() != nullptr) configuration.readFrom(*reader.reader());
}

template <class Configuration>
void StorageProcess::readConfiguration(const char* section, Configuration& configuration) {
  readRecipeConfiguration(registry_, section, configuration);
}

}  // namespace KsRecipe
}  // namespace kest
