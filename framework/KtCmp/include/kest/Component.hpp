// The component base: the adapter object behind every function block of the alarm,
// user-management and recipe libraries derives from ComponentBase. It keeps what the
// framework needs around the adapter's own work: the command policy, the policy and
// component statuses that the block shows, the service listener of its registry, the
// block instance, its registry and instance name, the recycling result, the link
// policy and the active flag. Also the framework's view of a component (the proxy)
// and of a factory (IActivateComponent), and the component service that marks a
// registry as occupied.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include "kest/AsyncResult.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IService.hpp"
#include "kest/platform/IServiceCallback.hpp"
#include "kest/Link.hpp"
#include "kest/Service.hpp"
#include "kest/ComponentJobs.hpp"
#include "kest/ComponentPolicies.hpp"
#include "kest/PlatformHeap.hpp"
#include "kest/Status.hpp"
#include "kest/StatusContainer.hpp"

namespace kest {

namespace ComponentType {
enum Enum : int32_t {
  OWNER = 0,  // owns the registry of its link
  PART = 1,   // a named part inside the link's registry
  CHILD = 2,  // creates and owns a child registry of the link's registry
};
}  // namespace ComponentType

namespace Internal {

// What the framework's jobs see of a component.
class IComponentProxy {
 public:
  virtual void serviceLocated(KV::IAbstractService* service) = 0;
  virtual bool onBeforeShutdown() = 0;
  virtual bool isActive() = 0;
  virtual void setActive(bool active) = 0;
  virtual ~IComponentProxy() {}
};

// What the activation sequence asks of a factory.
class IActivateComponent {
 public:
  virtual Status activate(IRegistry* registry) = 0;
  virtual ComponentType::Enum type() const = 0;
  virtual const char* typeName() = 0;
  virtual Status createInstanceName(IRegistry* registry) = 0;
  virtual const char* instanceName() = 0;
  virtual FaceplateHandler webHandler() = 0;
  virtual ~IActivateComponent() {}
};

// Added to the component's registry: every service registered there is reported to
// the component (serviceLocated -> onService).
class ServiceListener final : public IServiceCallback {
 public:
  explicit ServiceListener(IComponentProxy* proxy) : proxy_(proxy) {}
  ~ServiceListener() override = default;
  void onService(KV::IAbstractService* service) override { proxy_->serviceLocated(service); }

 private:
  IComponentProxy* proxy_;
};

// "kest.Component.Service": its presence in a registry marks the registry as occupied.
class ComponentServiceImpl final : public ServiceBase<IComponentService>, public PlatformHeapObject {
 public:
  explicit ComponentServiceImpl(IComponentProxy* proxy);
  bool isActive() override;
  static constexpr const char* NAME = "kest.Component.Service";

 private:
  IComponentProxy* proxy_;
};

template <class Block, class Adapter, class CreatePolicy>
class DefaultComponentFactory;
struct Runner;

}  // namespace Internal

template <class Block, template <class, class> class Command, class Parameters, class Diagnostics,
          class Reset>
class ComponentBase : public IStatusReceiver, public Internal::IComponentProxy, public Internal::PlatformHeapObject {
 public:
  using BlockType = Block;
  using CommandPolicy = Command<Block, Reset>;

  ComponentBase() : command_(&policyStatus_), listener_(this), recyclingToken_(&recycling_), link_(&policyStatus_) {}
  ComponentBase(const ComponentBase&) = delete;
  ComponentBase& operator=(const ComponentBase&) = delete;

  // 1, 2: the component status.
  void setStatus(int32_t status) override { componentStatus_.setStatus(status); }
  void clearStatus() override { componentStatus_.clearStatus(); }
  // 3
  ~ComponentBase() override = default;
  // 4 - 11: each adapter.
  virtual const char* componentName() const = 0;
  virtual ComponentType::Enum componentType() const = 0;
  virtual void run() = 0;
  virtual void onService(KV::IAbstractService* service) = 0;
  virtual Status onCreated() = 0;
  // FALSE delays activation (the adapter reports why through its status).
  // `enableFell` is TRUE when Enable fell before activation completed.
  virtual bool onBeforeActive(bool enableFell) {
    (void)enableFell;
    return true;
  }
  bool onBeforeShutdown() override = 0;
  virtual FaceplateHandler webHandler() = 0;
  // 12: type 0: the registry's name; others: registry name + "." + component name.
  virtual Status createInstanceNameCore(IRegistry& registry, std::string& name) {
    const char* regName = registry.getInstanceName();
    if (componentType() == ComponentType::OWNER) {
      name = regName ? regName : "";
      return 0;
    }
    const char* own = componentName();
    if (own == nullptr) return Code::ERR_ACTIVATION;
    name = regName ? regName : "";
    name += '.';
    name += own;
    return 0;
  }
  // 13 - 15
  void serviceLocated(KV::IAbstractService* service) override { onService(service); }
  bool isActive() override { return active_.load(std::memory_order_acquire); }
  void setActive(bool active) override { active_.store(active, std::memory_order_release); }

  // For the adapters.
  Block* block() const { return block_; }
  IRegistry* registry() const { return registry_; }
  const std::string& instanceName() const { return instanceName_; }
  CommandPolicy& command() { return command_; }
  int32_t policyStatus() const { return policyStatus_.status(); }
  int32_t componentStatus() const { return componentStatus_.status(); }
  // Posts a job of the component's own (owned or a member of the component) to the
  // communication service; the component is not recycled before the job has ended.
  Status postJob(IFunction* job, IAsyncResult* result, bool owned) { return jobs_.post(job, result, owned); }
  Status enqueueJob(IFunction* job, IAsyncResult* result, bool owned) {
    return jobs_.post(job, result, owned, true);
  }

 private:
  template <class, class, class>
  friend class Internal::DefaultComponentFactory;
  friend struct Internal::Runner;

  CommandPolicy command_;
  int32_t lastShown_ = 0;
  Internal::StatusContainer policyStatus_;
  Internal::StatusContainer componentStatus_;
  Internal::ServiceListener listener_;
  Block* block_ = nullptr;
  IRegistry* registry_ = nullptr;
  std::string instanceName_;
  AsyncResultSource<DummyStruct> recycling_;
  AsyncResultToken<DummyStruct> recyclingToken_;
  KsLinkPolicies::ImmutableLink link_;
  std::atomic<bool> active_{false};
  Internal::PendingJobs jobs_;
};

}  // namespace kest
