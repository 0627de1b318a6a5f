// Configuration blocks: a block that loads a component's configuration section into
// an application variable (Load) and saves it back (Save). The block's own state
// machine (runComponentConfiguration) posts a ConfigurationFactory that creates the
// adapter in a registry of its own below the link's registry; the adapter runs the
// two commands as background read and write jobs and is taken out of service by its
// ConfigurationRecycler. Adapters derive from ComponentConfigBase and give the
// section's name; they keep the default read and write (through "kest.Com.PvConfig")
// or bring their own.
//
// Block states (Internal word 1, ConfigBlockState): 0 idle, 1 factory posted / running, 2 running,
// 3 recycling posted, 4 error (waits for Enable to fall).
//
// Load and Save share one result: a command starts only once the previous job's end
// has been taken, and a refused recycler is posted again in the next call.
//   extern "C" void KsVigilConfigAlarm(KsVigilConfigAlarm* inst) {
//     kest::runComponentConfiguration<ConfigAlarmAdapter>(inst);
//   }
#pragma once
#include <cstdint>
#include <string>
#include "kest/AsyncResult.hpp"
#include "kest/BlockWords.hpp"
#include "kest/ComponentPolicies.hpp"
#include "kest/Diagnostics.hpp"
#include "kest/platform/IConfig.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/Link.hpp"
#include "kest/PlatformHeap.hpp"
#include "kest/StatusContainer.hpp"
#include "kest/String.hpp"
#include "zr/pvconfig.h"

namespace kest {

namespace Internal {

constexpr const char* SOURCE_CONFIG = "kest.Config";

// The configuration block's states (Internal word 1).
namespace ConfigBlockState {
constexpr UDINT IDLE = 0;
constexpr UDINT POSTED = 1;  // factory posted, then running
constexpr UDINT RUNNING = 2;
constexpr UDINT RECYCLING = 3;
constexpr UDINT ERROR = 4;
}  // namespace ConfigBlockState

class IConfigurationReaderWriter {
 public:
  virtual ~IConfigurationReaderWriter() {}
  virtual Status write(IConfigAccessor& accessor) = 0;
  virtual Status read(IConfigReader& reader) = 0;
  virtual const char* sectionName() const = 0;
  virtual const char* configName() const = 0;
};

class ComponentConfigurationBase : public IConfigurationReaderWriter {
 public:
  // Post a read / write job of the section (enqueue, owned, with `result`).
  // 0xC091000A / 0xC091000C without a section name or when the job is refused.
  Status startRead(IAsyncResult* result, const char* configName);
  Status startWrite(IAsyncResult* result, const char* configName);
};

// Background jobs of Load and Save (owned by the communication service): the section
// `sectionName` of `configName` opened and handed to the block's reader/writer.
class ConfigurationJob : public IFunction, public PlatformHeapObject {
 public:
  ConfigurationJob(IConfigurationReaderWriter* rw, const char* configName, const char* sectionName)
      : rw_(rw), configName_(configName), sectionName_(sectionName) {}

 protected:
  // Logs why the section could not be opened (its status); answers `failure`.
  int32_t notOpened(Status status, int32_t failure) const;

  IConfigurationReaderWriter* rw_;
  std::string configName_;
  std::string sectionName_;
};

class ReadConfiguration final : public ConfigurationJob {
 public:
  using ConfigurationJob::ConfigurationJob;
  int32_t execute() override;
};

class WriteConfiguration final : public ConfigurationJob {
 public:
  using ConfigurationJob::ConfigurationJob;
  int32_t execute() override;
};

// Takes a configuration block's registry out of service (a member of the adapter,
// posted not owned).
class ConfigurationRecycler final : public IFunction {
 public:
  void setContext(IRegistry* registry, const char* name, bool hasWebHandler) {
    registry_ = registry;
    name_ = name ? name : "";
    hasWebHandler_ = hasWebHandler;
    faceplateRemoved_ = false;
  }
  int32_t execute() override;

 private:
  IRegistry* registry_ = nullptr;
  bool hasWebHandler_ = false;
  bool faceplateRemoved_ = false;
  std::string name_;
};

// A block without a KsLink input works on a configuration of its library: its
// registry goes below the main registry.
template <class Block, class = void>
struct BlockLink {
  static constexpr bool present = false;
  static const KsComIdentType* of(const Block*) { return nullptr; }
};
template <class Block>
struct BlockLink<Block, decltype(void(&Block::KsLink))> {
  static constexpr bool present = true;
  static const KsComIdentType* of(const Block* block) { return block->KsLink; }
};

// Steps of the factory that do not depend on the block type. Fills the new
// registry (registered below the link's registry, or below the main registry for a
// block without a link) and its name, or returns the status.
Status createConfigurationRegistry(IRegistryFactory* factory, IPVNameService* names, const KsComIdentType* link,
                                   bool hasLink, uintptr_t configuration, Tavik::Pointer<IRegistry>& registry,
                                   std::string& name);
// Default read and write through "kest.Com.PvConfig", with the statuses mapped.
Status readThroughPvConfig(IConfigReader& reader, uintptr_t configuration, const char* typeName);
Status writeThroughPvConfig(IConfigAccessor& accessor, uintptr_t configuration, const char* typeName);
// Link check with a fresh link policy and the registry it names, for init.
Status registryOfLink(const KsComIdentType* link, Tavik::Pointer<IRegistry>& registry);
void connectFaceplate(const char* name, FaceplateHandler handler, uintptr_t argument);
// Takes a configuration registry out of its parent and removes it (an adapter that
// could not be made leaves nothing behind).
void dropConfigurationRegistry(IRegistry* registry);
Status postConfigurationFactory(IFunction* factory);
bool postConfigurationRecycler(IFunction* recycler, IAsyncResult* token);
// Looks the two services of the factory up (counted), either may stay empty.
void findFactoryServices(Tavik::Pointer<IRegistryFactory>& factory, Tavik::Pointer<IPVNameService>& names);

template <class Block, class Adapter>
class ConfigurationFactory;
struct ConfigRunner;

}  // namespace Internal

template <class Block>
class ComponentConfigBase : public Internal::ComponentConfigurationBase, public IStatusReceiver,
                            public Internal::PlatformHeapObject {
 public:
  using CommandPolicy = ComponentPolicies::SingleCommand<Block, ResetPolicies::AutoReset>;
  static constexpr uint32_t SAVE = 1;
  static constexpr uint32_t LOAD = 2;

  explicit ComponentConfigBase(const char* typeName = "")
      : command_(static_cast<IStatusReceiver*>(this)), token_(&result_) {
    copyCString(typeName_, typeName ? typeName : "");
  }
  ~ComponentConfigBase() override = default;
  ComponentConfigBase(const ComponentConfigBase&) = delete;
  ComponentConfigBase& operator=(const ComponentConfigBase&) = delete;

  Status write(IConfigAccessor& accessor) override {
    return Internal::writeThroughPvConfig(accessor, configurationAddress_(), typeName_);
  }
  Status read(IConfigReader& reader) override {
    return Internal::readThroughPvConfig(reader, configurationAddress_(), typeName_);
  }
  const char* configName() const override { return configName_.c_str(); }
  virtual FaceplateHandler webHandler() { return nullptr; }
  // Called before a Load starts.
  virtual void onBeforeRead(Block* block) { (void)block; }
  void clearStatus() override { blockStatus_.clearStatus(); }
  void setStatus(int32_t status) override { blockStatus_.setStatus(status); }

  // Called by the factory in the background context.
  Status init(Block* block, IRegistry* registry, const char* name) {
    recycler_.setContext(registry, name, webHandler() != nullptr);
    command_.commandResetCore(block);
    command_.commandCyclicCore(block);
    clearInfo(block);
    if (!Internal::BlockLink<Block>::present) {
      block->Active = 1;
      return 0;
    }
    Tavik::Pointer<IRegistry> linked;
    const Status status = Internal::registryOfLink(Internal::BlockLink<Block>::of(block), linked);
    if (status >= 0) {
      const char* n = linked->getInstanceName();
      configName_ = n ? n : "";
      block->Active = 1;
      return 0;
    }
    block->Error = 1;
    block->StatusID = status;
    if (status != lastShown_) copyDiagnostics(block);
    return status;
  }

  // Called by the block in every cycle while it runs. A cycle without a command edge
  // and without a job in flight makes no call and reads no word of the background
  // context: it checks the inputs against the command state, runs the command's
  // cyclic step and shows the status.
  __attribute__((always_inline)) inline void run(Block* block) {
    // A running job reads block_ in the background context: written only when the
    // block is another one, which happens before any job of it is posted.
    if (block_ != block) block_ = block;
    if (!commandsSettled_(block)) checkCommands_(block);
    if (inFlight_) collectJob_();
    command_.commandCyclicCore(block);
    const int32_t s = blockStatus_.status();
    block->StatusID = s;
    block->Error = (s != 0 && Status(s).severity() == 3) ? 1 : 0;
    if (s != lastShown_) showChanged_(block, s);
  }

  Block* block() const { return block_; }
  CommandPolicy& command() { return command_; }
  int32_t blockStatus() const { return blockStatus_.status(); }

 private:
  template <class, class>
  friend class Internal::ConfigurationFactory;
  friend struct Internal::ConfigRunner;

  struct Command {
    bool active = false;
    uint32_t number;
  };

  uintptr_t configurationAddress_() const {
    return block_ != nullptr ? reinterpret_cast<uintptr_t>(block_->Configuration) : 0;
  }

  void startCommand_(Command& cmd, bool save, Block* block) {
    owner_ = cmd.number;
    cmd.active = true;
    Status status;
    if (save) {
      status = startWrite(&token_, configName());
    } else {
      onBeforeRead(block);
      status = startRead(&token_, configName());
    }
    if (status >= 0) {
      result_.markRunning();
      inFlight_ = true;
      command_.commandStarted();
    } else {
      command_.commandFailed(status);
    }
  }

  // True when checkCommands_ would change nothing: no command owns the group and
  // neither input is set, or the owning command's input is still set.
  bool commandsSettled_(const Block* block) const {
    if (owner_ == 0) return !block->Save && !block->Load;
    return owner_ == SAVE ? block->Save != 0 : block->Load != 0;
  }

  // Takes the end of the job in flight: read once, so a job that ends meanwhile is
  // taken in the next cycle.
  __attribute__((noinline)) void collectJob_() {
    const int32_t job = result_.state();
    if (job == AsyncState::COMPLETED) {
      command_.commandCompleted();
      result_.reset();
      inFlight_ = false;
    } else if (job == AsyncState::FAILED || job == AsyncState::ABORTED) {
      // A job that the communication service dropped unfinished failed with the
      // abort status; the result is idle again, so the next command can start.
      command_.commandFailed(result_.status());
      result_.reset();
      inFlight_ = false;
    }
  }

  __attribute__((noinline)) void showChanged_(Block* block, int32_t s) {
    if (s != 0) copyDiagnostics(block);
    else clearDiagnostics(block);
    lastShown_ = s;
  }

  __attribute__((noinline)) void checkCommands_(Block* block) {
    // A command starts only while no job of the adapter is in flight or unreported:
    // the read and write jobs share one result, so a command input that rises again
    // while the previous job still runs waits until that job's end was taken.
    if (!save_.active && block->Save && owner_ == 0 && result_.isIdle()) startCommand_(save_, true, block);
    if (!load_.active && block->Load && owner_ == 0 && result_.isIdle()) startCommand_(load_, false, block);
    if (owner_ == save_.number && save_.active && !block->Save) {
      save_.active = false;
      owner_ = 0;
      command_.commandReset();
      return;
    }
    if (owner_ == load_.number && load_.active && !block->Load) {
      load_.active = false;
      owner_ = 0;
      command_.commandReset();
    }
  }

  CommandPolicy command_;
  int32_t lastShown_ = 0;
  Block* block_ = nullptr;
  Internal::ConfigurationRecycler recycler_;
  Internal::StatusContainer blockStatus_;
  std::string configName_;
  uint32_t owner_ = 0;       // the command that owns the group, 0 = free
  Command save_{false, SAVE};
  Command load_{false, LOAD};
  AsyncResultSource<DummyStruct> result_;
  AsyncResultToken<DummyStruct> token_;
  // A read or write job was posted and its end not yet taken (the block's own word:
  // result_ is read only while it is set).
  bool inFlight_ = false;
  char typeName_[31] = {};
};

namespace Internal {

template <class Block, class Adapter>
class ConfigurationFactory final : public IFunction, public PlatformHeapObject {
 public:
  explicit ConfigurationFactory(Block* block) : block_(block) { findFactoryServices(factory_, names_); }
  ~ConfigurationFactory() override { delete adapter_; }
  ConfigurationFactory(const ConfigurationFactory&) = delete;
  ConfigurationFactory& operator=(const ConfigurationFactory&) = delete;

  int32_t execute() override {
    const Status status = activate_();
    if (status.severity() == 3) {
      block_->Error = 1;
      block_->StatusID = status;
      copyDiagnostics(block_);
      storeBlockState(block_, ConfigBlockState::ERROR);
      return 0;
    }
    if (status.severity() == 2 && adapter_ != nullptr) adapter_->setStatus(status);
    Adapter* adapter = adapter_;
    adapter_ = nullptr;
    storeBlockComponent(block_, adapter);
    return 0;
  }

 private:
  Status activate_() {
    Tavik::Pointer<IRegistry> registry;
    std::string name;
    const Status status = createConfigurationRegistry(factory_.get(), names_.get(), BlockLink<Block>::of(block_),
                                                      BlockLink<Block>::present,
                                                      reinterpret_cast<uintptr_t>(block_->Configuration), registry,
                                                      name);
    if (status < 0) return status;
    delete adapter_;
    adapter_ = new Adapter();
    if (adapter_ == nullptr) {
      dropConfigurationRegistry(registry.get());
      return Code::ERR_ACTIVATION;
    }
    adapter_->block_ = block_;
    (void)adapter_->init(block_, registry.get(), name.c_str());
    connectFaceplate(name.c_str(), adapter_->webHandler(), reinterpret_cast<uintptr_t>(block_));
    return 0;
  }

  Tavik::Pointer<IRegistryFactory> factory_;
  Tavik::Pointer<IPVNameService> names_;
  Block* block_;
  Adapter* adapter_ = nullptr;
};

struct ConfigRunner {
  template <class Block>
  static void resetOutputs_(Block* block) {
    block->Active = 0;
    block->Error = 0;
    block->CommandBusy = 0;
    block->CommandDone = 0;
    block->StatusID = 0;
    clearInfo(block);
  }

  // The call of every cycle of a running adapter with Enable set stays inline in the
  // block's function: the two words and Enable checked once, then the adapter's cycle.
  // Every other state goes through runStates_.
  template <class Adapter, class Block>
  static void run(Block* block) {
    Adapter* adapter = loadBlockComponent<Adapter>(block);
    const UDINT state = loadBlockState(block);
    if (adapter != nullptr && block->Enable &&
        (state == ConfigBlockState::POSTED || state == ConfigBlockState::RUNNING)) {
      adapter->run(block);
      return;
    }
    runStates_<Adapter>(block);
  }

  template <class Adapter, class Block>
  __attribute__((noinline)) static void runStates_(Block* block) {
    Adapter* adapter = loadBlockComponent<Adapter>(block);
    switch (loadBlockState(block)) {
      case ConfigBlockState::IDLE: {
        if (!block->Enable) return;
        auto* factory = new ConfigurationFactory<Block, Adapter>(block);
        if (postConfigurationFactory(factory) < 0) {
          block->StatusID = Code::ERR_ACTIVATION;
          block->Error = 1;
          storeBlockComponent<Block, Adapter>(block, nullptr);
          storeBlockState(block, ConfigBlockState::ERROR);
          return;
        }
        exchangeBlockState(block, ConfigBlockState::IDLE, ConfigBlockState::POSTED);
        adapter = loadBlockComponent<Adapter>(block);
        if (adapter == nullptr) return;
        running_(block, adapter);
        return;
      }
      case ConfigBlockState::POSTED:
        if (adapter == nullptr) return;
        running_(block, adapter);
        return;
      case ConfigBlockState::RUNNING:
        if (adapter == nullptr) {
          resetOutputs_(block);
          storeBlockState(block, ConfigBlockState::IDLE);
          return;
        }
        running_(block, adapter);
        return;
      case ConfigBlockState::RECYCLING:
        recycling_(block, adapter);
        return;
      case ConfigBlockState::ERROR:
        if (block->Enable) return;
        resetOutputs_(block);
        storeBlockState(block, ConfigBlockState::IDLE);
        return;
      default:
        resetOutputs_(block);
        storeBlockComponent<Block, Adapter>(block, nullptr);
        storeBlockState(block, ConfigBlockState::IDLE);
        return;
    }
  }

  template <class Block, class Adapter>
  static void running_(Block* block, Adapter* adapter) {
    if (block->Enable || adapter->result_.isRunning()) {
      adapter->run(block);
      return;
    }
    adapter->result_.reset();
    adapter->result_.markRunning();
    if (!postConfigurationRecycler(&adapter->recycler_, &adapter->token_)) {
      adapter->result_.reset();  // refused: posted again in the next call
      return;
    }
    storeBlockState(block, ConfigBlockState::RECYCLING);
    recycling_(block, adapter);
  }

  template <class Block, class Adapter>
  static void recycling_(Block* block, Adapter* adapter) {
    if (adapter != nullptr && adapter->result_.isRunning()) return;
    delete adapter;
    resetOutputs_(block);
    storeBlockComponent<Block, Adapter>(block, nullptr);
    storeBlockState(block, ConfigBlockState::IDLE);
  }
};

}  // namespace Internal

// The body of an exported configuration block: one call per cycle.
template <class Adapter, class Block>
void runComponentConfiguration(Block* block) {
  Internal::ConfigRunner::run<Adapter>(block);
}

}  // namespace kest
