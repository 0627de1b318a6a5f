// The factory job that a component block posts when Enable rises: in the background
// context it creates the block's adapter, runs the activation sequence, and either
// hands the adapter to the block (Internal word 0, written last) or shows the
// failure on the block (Error, StatusID, diagnostics, block state 5).
#pragma once
#include "kest/BlockWords.hpp"
#include "kest/ComponentActivation.hpp"
#include "kest/Diagnostics.hpp"

namespace kest {

namespace CreatePolicies {
struct Empty {};  // adds nothing
}  // namespace CreatePolicies

namespace Internal {

template <class Block, class Adapter, class CreatePolicy = CreatePolicies::Empty>
class DefaultComponentFactory final : public IFunction, public IActivateComponent, public PlatformHeapObject {
 public:
  explicit DefaultComponentFactory(Block* block) : block_(block) {}
  ~DefaultComponentFactory() override { delete adapter_; }
  DefaultComponentFactory(const DefaultComponentFactory&) = delete;
  DefaultComponentFactory& operator=(const DefaultComponentFactory&) = delete;

  int32_t execute() override {
    delete adapter_;
    adapter_ = new Adapter();
    Status status = Code::ERR_ACTIVATION;
    if (adapter_ != nullptr) {
      adapter_->block_ = block_;
      status = activateComponent(this, adapter_, block_->KsLink, block_);
    }
    if (status.severity() == 3) {
      block_->Error = 1;
      block_->StatusID = status;
      copyDiagnostics(block_);
      storeBlockState(block_, BlockState::ERROR);
      return 0;  // the adapter stays with the factory and goes with it
    }
    if (status.severity() == 2) adapter_->setStatus(status);
    Adapter* adapter = adapter_;
    adapter_ = nullptr;
    storeBlockComponent(block_, adapter);
    return 0;
  }

  Status activate(IRegistry* registry) override {
    adapter_->registry_ = registry;
    const Status status = adapter_->onCreated();
    // A warning still hands the component to its block, so it gets its listener too.
    if (status.severity() == 3) return status;
    clearDiagnostics(block_);
    registry->addListener(&adapter_->listener_);
    return status;
  }
  ComponentType::Enum type() const override { return adapter_->componentType(); }
  const char* typeName() override { return adapter_->componentName(); }
  Status createInstanceName(IRegistry* registry) override {
    if (!adapter_->instanceName_.empty()) return Code::INVALID_STATE;
    return adapter_->createInstanceNameCore(*registry, adapter_->instanceName_);
  }
  const char* instanceName() override { return adapter_->instanceName_.c_str(); }
  FaceplateHandler webHandler() override { return adapter_->webHandler(); }

 private:
  Block* block_;
  Adapter* adapter_ = nullptr;
};

}  // namespace Internal
}  // namespace kest
