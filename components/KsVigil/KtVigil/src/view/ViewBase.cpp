// Finding the web server for a view's registration.
#include "view/ViewBase.hpp"
#include "kest/ComLookup.hpp"

namespace kest {
namespace KsAlarm {

namespace {
Tavik::Pointer<IViewService> server() { return kest::Internal::findComService<IViewService>("kest.Server"); }
}  // namespace

void ViewBase::registerView(const Tavik::Pointer<IRegistry>& registry) {
  if (!registry) return;
  Tavik::Pointer<IViewService> s = server();
  if (s) doRegisterMethods(s, registry);
}

void ViewBase::unregister(const Tavik::Pointer<IRegistry>& registry) {
  if (!registry) return;
  Tavik::Pointer<IViewService> s = server();
  if (s) s->removeMethods(registry.get());
}

}  // namespace KsAlarm
}  // namespace kest
