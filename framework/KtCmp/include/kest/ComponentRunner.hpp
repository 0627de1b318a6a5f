// The state machine of every component function block, one instance per block type,
// called once per cycle from the application's cyclic task. While Enable is TRUE it
// brings the component up (posting its factory), then runs it once per call and shows
// its status; when Enable falls it posts the component's recycling and, once that has
// ended, destroys the component. It never waits.
//
// Runner states (the last Internal word): 0 idle, 1 creation posted, 2 created, 3 active,
// 4 shutting down, 5 error (creation failed; waits for Enable to fall).
// A recycler whose post is refused is posted again in every later call.
//
// A library's exported block is one line:
//   extern "C" void KsVigilCore(KsVigilCore* inst) { kest::runComponent<CoreAdapter>(inst); }
#pragma once
#include "kest/ComponentFactory.hpp"

namespace kest {
namespace Internal {

// The recycling job: takes a component out of its registry in the background
// context. Owned by the communication service once posted.
class ComponentRecycler final : public IFunction, public PlatformHeapObject {
 public:
  ComponentRecycler(IComponentProxy* proxy, ComponentType::Enum type, const char* instanceName, IRegistry* registry,
                    IServiceCallback* listener, bool hasWebHandler, const PendingJobs* jobs)
      : proxy_(proxy), type_(type), instanceName_(instanceName), registry_(registry), listener_(listener),
        hasWebHandler_(hasWebHandler), jobs_(jobs) {}
  ~ComponentRecycler() override = default;
  int32_t execute() override;

 private:
  IComponentProxy* proxy_;
  ComponentType::Enum type_;
  const char* instanceName_;
  IRegistry* registry_;
  IServiceCallback* listener_;
  bool hasWebHandler_;
  bool faceplateRemoved_ = false;
  bool shutdownAccepted_ = false;
  const PendingJobs* jobs_;  // the component's own jobs; shutdown waits for them
};

// Posts the factory; negative when it could not be created or posted.
Status postFactory(IFunction* factory);
// Posts a recycler with the token; false when it could not be created or posted.
bool postRecycler(IFunction* recycler, IAsyncResult* token);

// The runner's steps; a friend of the component base.
struct Runner {
template <class Block, class Adapter>
static void showStatus_(Block* block, Adapter* comp) {
  const int32_t policy = comp->policyStatus_.status();
  const int32_t s = policy != 0 ? policy : comp->componentStatus_.status();
  block->StatusID = s;
  block->Error = (s != 0 && Status(s).severity() == 3) ? 1 : 0;
  if (s != comp->lastShown_) showChanged_(block, comp);
}

template <class Block, class Adapter>
__attribute__((noinline)) static void showChanged_(Block* block, Adapter* comp) {
  if (block->StatusID != 0) copyDiagnostics(block);
  else clearInfo(block);
  comp->lastShown_ = block->StatusID;
}

// One cycle of an active component: link check, the component's work, its command,
// the status shown.
template <class Block, class Adapter>
__attribute__((always_inline)) static inline void runActive_(Block* block, Adapter* comp) {
  comp->link_.check(block->KsLink);
  comp->run();
  comp->command_.commandCyclicCore(block);
  showStatus_(block, comp);
}

template <class Block>
static void clearOutputs_(Block* block) {
  block->Active = 0;
  block->Error = 0;
  block->StatusID = 0;
  clearInfo(block);
}

// State 3 -> 4 and the retries of state 4: (re)posts the recycler while none was
// accepted. The recycling result stays idle until a post is accepted.
template <class Adapter>
static void startRecycling_(Adapter* comp) {
  if (!comp->recycling_.isIdle()) return;
  auto* recycler = new ComponentRecycler(comp, comp->componentType(), comp->instanceName_.c_str(), comp->registry_,
                                         &comp->listener_, comp->webHandler() != nullptr, &comp->jobs_);
  if (recycler == nullptr) return;
  if (postRecycler(recycler, &comp->recyclingToken_)) comp->recycling_.markRunning();
}

// Once the recycling has ended: outputs cleared, both words 0, the component destroyed.
template <class Block, class Adapter>
static void finishRecycling_(Block* block, Adapter* comp) {
  if (!comp->recycling_.hasEnded()) return;
  comp->command_.commandResetCore(block);
  clearOutputs_(block);
  storeBlockComponent<Block, Adapter>(block, nullptr);
  storeBlockState(block, BlockState::IDLE);
  delete comp;
}

// The call of every cycle (an active component, Enable set, the instance where it was)
// stays inline in the block's function; every other state goes through runStates_.
template <class Adapter, class Block>
static void run(Block* block) {
  Adapter* comp = loadBlockComponent<Adapter>(block);
  if (comp != nullptr && loadBlockState(block) == BlockState::ACTIVE && block->Enable && comp->block_ == block) {
    runActive_(block, comp);
    return;
  }
  runStates_<Adapter>(block);
}

template <class Adapter, class Block>
__attribute__((noinline)) static void runStates_(Block* block) {
  Adapter* comp = loadBlockComponent<Adapter>(block);
  UDINT state = loadBlockState(block);
  if (comp != nullptr) {
    if (comp->block_ != block) comp->block_ = block;  // the instance may have moved
  } else if (state == BlockState::CREATED || state == BlockState::ACTIVE || state == BlockState::SHUTTING_DOWN) {
    state = BlockState::IDLE;  // the component is lost
    storeBlockState(block, state);
  }

  switch (state) {
    case BlockState::IDLE: {
      if (!block->Enable) {
        block->StatusID = 0;
        return;
      }
      clearOutputs_(block);
      storeBlockComponent<Block, Adapter>(block, nullptr);
      storeBlockState(block, BlockState::IDLE);
      auto* factory = new DefaultComponentFactory<Block, Adapter>(block);
      if (postFactory(factory) < 0) {
        block->StatusID = Code::ERR_ACTIVATION;
        block->Error = 1;
        storeBlockState(block, BlockState::ERROR);
        return;
      }
      exchangeBlockState(block, BlockState::IDLE, BlockState::CREATING);
      comp = loadBlockComponent<Adapter>(block);
      if (comp == nullptr) return;
      comp->block_ = block;
    }
      // fall through
    case BlockState::CREATING:
      if (comp == nullptr) return;
      comp->command_.commandResetCore(block);
      storeBlockState(block, BlockState::CREATED);
      // fall through
    case BlockState::CREATED:
      if (block->Enable) {
        if (!comp->onBeforeActive(false)) {
          showStatus_(block, comp);
          return;
        }
        block->Active = 1;
        comp->setActive(true);
      } else {
        (void)comp->onBeforeActive(true);
      }
      storeBlockState(block, BlockState::ACTIVE);
      // fall through
    case BlockState::ACTIVE:
      if (block->Enable) {
        runActive_(block, comp);
        return;
      }
      comp->recycling_.reset();
      startRecycling_(comp);
      comp->setActive(false);
      block->Active = 0;
      storeBlockState(block, BlockState::SHUTTING_DOWN);
      finishRecycling_(block, comp);
      return;
    case BlockState::SHUTTING_DOWN:
      startRecycling_(comp);  // again, in every later call, while no post was accepted
      finishRecycling_(block, comp);
      return;
    case BlockState::ERROR:
      if (block->Enable) return;
      clearOutputs_(block);
      storeBlockState(block, BlockState::IDLE);
      return;
    default:
      clearOutputs_(block);
      storeBlockComponent<Block, Adapter>(block, nullptr);
      storeBlockState(block, BlockState::IDLE);
      return;
  }
}
};

}  // namespace Internal

// The body of an exported component block: one call per cycle.
template <class Adapter, class Block>
void runComponent(Block* block) {
  Internal::Runner::run<Adapter>(block);
}

// The body of a block that checks its instance (the operator screens): the middle
// Internal word holds the instance's own address. A call with Enable TRUE on an
// instance that the application copied or moved (the word names another address) runs
// once as if Enable were FALSE, with Enable restored before returning, so the component
// is shut down and then started afresh for the instance where it now lives. The word
// then takes the instance's address; a fresh instance (word 0) starts as usual.
template <class Adapter, class Block>
void runCheckedComponent(Block* block) {
  static_assert(sizeof(block->Internal) / sizeof(block->Internal[0]) == 3,
                "a block that checks its instance keeps three Internal words");
  const UDINT self = static_cast<UDINT>(reinterpret_cast<uintptr_t>(block));
  const UDINT seen = __atomic_load_n(&block->Internal[1], __ATOMIC_ACQUIRE);
  const BOOL enable = block->Enable;
  if (enable && seen != 0 && seen != self) block->Enable = 0;
  Internal::Runner::run<Adapter>(block);
  block->Enable = enable;
  __atomic_store_n(&block->Internal[1], self, __ATOMIC_RELEASE);
}

}  // namespace kest
