// What the alarm system's web views share: registering their methods for a registry at
// the web server "kest.Server" and removing them again. Without a web server both do
// nothing and report nothing. The owners call unregister before they shut down.
#pragma once
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IViewService.hpp"
#include "kest/platform/Pointer.hpp"

namespace kest {
namespace KsAlarm {

class ViewBase {
 public:
  virtual ~ViewBase() {}
  void registerView(const Tavik::Pointer<IRegistry>& registry);
  void unregister(const Tavik::Pointer<IRegistry>& registry);

 protected:
  virtual void doRegisterMethods(const Tavik::Pointer<IViewService>& server, const Tavik::Pointer<IRegistry>& registry) = 0;
};

}  // namespace KsAlarm
}  // namespace kest
