// The core's handler service "kest.Vigil.Handler": the door through which sessions
// reach the core's mapping. The core alarm service maps every session that becomes
// active in the core through it; child cores escalate sessions and reactions to it, and
// components' local alarm services below the core hand it their sessions under their
// registry's name. It also hands out the core's category map and action context. It
// owns nothing: the core's adapter owns the mapping, the context and the categories,
// and outlives it.
#pragma once
#include "kest/Service.hpp"
#include "mapping/Mapping.hpp"
#include "service/CategoryMap.hpp"
#include "service/HandlerService.hpp"

namespace kest {
namespace KsAlarm {

class StdHandlerService final : public ServiceBase<IAlarmHandlerService> {
 public:
  static constexpr const char* INSTANCE_NAME = "kest.Vigil.Handler";

  StdHandlerService(IAlarmMapping& mapping, IActionContext& context, const char* instanceName,
                    const ICategoryMap& categories)
      : ServiceBase<IAlarmHandlerService>(instanceName), mapping_(mapping), context_(context), categories_(categories) {}

  bool hasInterface(const KV::IfIdentifierType& id) const override {
    return id == IAlarmHandlerService::id_ || id == IService::id_;
  }

  void executeActionInContext(AlarmSession& session, Action& action) override { mapping_.invokeAction(session, action); }
  // A disabled alarm is not mapped. Otherwise the session's context path becomes the
  // context (empty without one) and the core maps the context, ".", and the alarm name,
  // or the alarm name alone.
  void mapSession(const char* context, AlarmSession& session) override;
  const Tavik::Pointer<IRegistry>& parent() override { return registry_; }
  const ICategoryMap& getCategoryMapping() override { return categories_; }
  IActionContext& context() override { return context_; }

 private:
  IAlarmMapping& mapping_;
  IActionContext& context_;
  const ICategoryMap& categories_;
};

}  // namespace KsAlarm
}  // namespace kest
