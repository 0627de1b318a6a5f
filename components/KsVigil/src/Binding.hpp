// How the alarm library's component blocks bind to the framework's block runner: per
// block its component name, its component type (0 owns the link's registry, 1 a named
// part of it, 2 a child registry of its own) and its command and reset policies; every
// component block has no parameters and the light diagnostics. An adapter derives from
// VigilComponent over its instance type and its binding, which answers the name and
// the type; the block's export runs the runner over the adapter:
//   extern "C" void KsVigilCore(struct KsVigilCore* inst) { kest::runComponent<CoreAdapter>(inst); }
// The configuration blocks run the framework's configuration runner instead.
#pragma once
#include "kest/Component.hpp"
#include "kest/ComponentPolicies.hpp"
#include "kest/ComponentRunner.hpp"

namespace ksvigil {
namespace Bindings {

template <class Block, class Reset>
using NoCommands = kest::ComponentPolicies::NoCommands<Block, Reset>;
template <class Block, class Reset>
using SingleCommand = kest::ComponentPolicies::SingleCommand<Block, Reset>;

template <template <class, class> class CommandPolicy, class ResetPolicy, kest::ComponentType::Enum Type>
struct Binding {
  template <class Block, class Reset>
  using Command = CommandPolicy<Block, Reset>;
  using Reset = ResetPolicy;
  static constexpr kest::ComponentType::Enum type = Type;
};

struct Core : Binding<NoCommands, kest::ResetPolicies::AutoReset, kest::ComponentType::OWNER> {
  static constexpr const char* name = "ksvigilcore";
};
struct History : Binding<SingleCommand, kest::ResetPolicies::AutoReset, kest::ComponentType::OWNER> {
  static constexpr const char* name = "ksvigilhistory";
};
struct HistoryUI : Binding<NoCommands, kest::ResetPolicies::AutoReset, kest::ComponentType::CHILD> {
  static constexpr const char* name = "KsVigilHistoryUI";
};
struct ListUI : Binding<NoCommands, kest::ResetPolicies::AutoReset, kest::ComponentType::CHILD> {
  static constexpr const char* name = "KsVigilListUI";
};
struct Query : Binding<SingleCommand, kest::ResetPolicies::NoAutoReset, kest::ComponentType::PART> {
  static constexpr const char* name = "KsVigilQuery";
};
struct AcknowledgeAll : Binding<SingleCommand, kest::ResetPolicies::NoAutoReset, kest::ComponentType::PART> {
  static constexpr const char* name = "KsVigilAcknowledgeAll";
};

}  // namespace Bindings

// The base of an alarm block's adapter over its instance type and binding.
template <class Block, class B>
class VigilComponent : public kest::ComponentBase<Block, B::template Command, kest::ComponentPolicies::NoParameters,
                                                  kest::ComponentPolicies::DiagnosticsLite, typename B::Reset> {
 public:
  using BindingType = B;
  const char* componentName() const override { return B::name; }
  kest::ComponentType::Enum componentType() const override { return B::type; }
};

}  // namespace ksvigil
