// "kest.Component.Service": the service whose presence marks a registry as occupied
// by a component; it answers whether that component is active.
#include "kest/Component.hpp"

namespace kest {
namespace Internal {

ComponentServiceImpl::ComponentServiceImpl(IComponentProxy* proxy) : ServiceBase<IComponentService>(NAME), proxy_(proxy) {}

bool ComponentServiceImpl::isActive() { return proxy_->isActive(); }

}  // namespace Internal
}  // namespace kest
