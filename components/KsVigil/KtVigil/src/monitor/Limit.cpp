// Loading a limit and binding its limit variable, each failure logged once.
#include "monitor/Limit.hpp"
#include "kest/EventArgs.hpp"
#include "kest/Log.hpp"
#include "monitor/MonitorStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {
// Fills a limit from its configuration as a constant, a bound variable or nothing. A variable must
// exist and be arithmetic before it is taken over, so reading the limit later needs no checks.
constexpr const char* LOG_SOURCE = "KsVigil";
}  // namespace

Status Limit::loadFrom(const LimitConfig& config) {
  if (config.type == None) {
    type_ = None;
    return 0;
  }
  // Taken before binding, because the error evaluator built for a failed variable still shows this
  // text.
  text_ = config.text;
  if (config.type == Constant) {
    value_ = config.value;
    type_ = Constant;
  } else if (config.type == Variable) {
    const Status st = loadDynamic_(config.pvName);
    if (st < 0) {
      // Kept because the evaluator factory decides by this status, long after the return value is
      // gone.
      status_ = st;
      type_ = None;
      return st;
    }
  } else {
    type_ = None;
  }
  return 0;
}

Status Limit::loadDynamic_(const std::string& name) {
  type_ = None;
  if (name.empty()) {
    Log::event(MonitorStatus::LIMIT_PV_NAME_EMPTY, LOG_SOURCE).send();
    return MonitorStatus::LIMIT_PV_NAME_EMPTY;
  }
  std::unique_ptr<PvWrapper> pv(new PvWrapper(name));
  if (!pv->valid()) {
    Internal::sendWith(Log::event(MonitorStatus::LIMIT_PV_NOT_FOUND, LOG_SOURCE), name.c_str());
    return MonitorStatus::LIMIT_PV_NOT_FOUND;
  }
  if (!pv->isArithmeticType()) {
    Internal::sendWith(Log::event(MonitorStatus::PV_TYPE_INVALID, LOG_SOURCE), name.c_str(), pv->getTypeAsString());
    return MonitorStatus::PV_TYPE_INVALID;
  }
  // Stored before the type changes: current() dereferences the variable without a check once the
  // type is Variable.
  pv_ = static_cast<std::unique_ptr<PvWrapper>&&>(pv);
  type_ = Variable;
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
