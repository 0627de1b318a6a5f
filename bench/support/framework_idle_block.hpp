// The framework's own idle block: an active single-command component block of the block
// runner whose component has nothing to do, called once per cycle. It is the floor of a
// product block's idle cycle: the link check, the runner's command and status handling
// and one call of the component, which every block of the framework does in each cycle.
// It is called as a task calls any block, through a function of its own that the caller
// cannot look into (a library's exported block function), so neither side of a ratio has
// the runner inlined into the benchmark's loop.
// Built in a registry "IdleBlockLine" of its own; shut down when it goes, before the
// caller resets the platform.
#pragma once
#include <benchmark/benchmark.h>
#include <cstring>
#include "block_records.hpp"
#include "kest/ComLookup.hpp"
#include "kest/ComponentRunner.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"

namespace zrbench {

template <template <class, class> class Command>
class IdleAdapter final
    : public kest::ComponentBase<cmptest::CommandBlock, Command, kest::ComponentPolicies::NoParameters,
                                 kest::ComponentPolicies::DiagnosticsLite, kest::ResetPolicies::AutoReset> {
 public:
  const char* componentName() const override { return "Idle"; }
  kest::ComponentType::Enum componentType() const override { return kest::ComponentType::OWNER; }
  void run() override {}
  void onService(KV::IAbstractService*) override {}
  kest::Status onCreated() override { return 0; }
  bool onBeforeShutdown() override { return true; }
  kest::FaceplateHandler webHandler() override { return nullptr; }
};

// The idle block's function: one cycle of the runner over the idle adapter.
template <class Block, class Adapter>
[[gnu::noipa]] void idleBlockFunction(Block* block) {
  kest::runComponent<Adapter>(block);
}

class FrameworkIdleBlock {
 public:
  using Adapter = IdleAdapter<kest::ComponentPolicies::SingleCommand>;

  FrameworkIdleBlock() {
    Tavik::Pointer<kest::IRegistryFactory> factory =
        kest::Internal::findComService<kest::IRegistryFactory>("kest.Com.Factory");
    factory->create(line_, "IdleBlockLine", 0);
    GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(line_.get()), nullptr);
    link_ = zrtest::linkTo(line_.get());
    std::memset(&block_, 0, sizeof block_);
    block_.KsLink = &link_;
    block_.Enable = 1;
    for (int i = 0; i < 4 && !block_.Active; ++i) {
      kest::runComponent<Adapter>(&block_);
      zr_com_pump_all(10);
    }
  }
  ~FrameworkIdleBlock() {
    block_.Enable = 0;
    for (int i = 0; i < 10 && block_.Internal[0] != 0; ++i) {
      kest::runComponent<Adapter>(&block_);
      zr_com_pump_all(10);
    }
    kest::runComponent<Adapter>(&block_);
  }
  FrameworkIdleBlock(const FrameworkIdleBlock&) = delete;
  FrameworkIdleBlock& operator=(const FrameworkIdleBlock&) = delete;

  bool active() const { return block_.Active != 0; }
  // One cycle of the idle block.
  void call() {
    idleBlockFunction<cmptest::CommandBlock, Adapter>(&block_);
    benchmark::DoNotOptimize(block_.StatusID);
  }

 private:
  Tavik::Pointer<kest::IRegistry> line_;
  KsComIdentType link_{};
  cmptest::CommandBlock block_;
};

}  // namespace zrbench
