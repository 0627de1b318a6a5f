// One limit of a level-type monitor: none, a constant, or another process variable,
// with the text attached to the alarms it raises and the kind (Low, High, LowLow,
// HighHigh) that tags them. A limit variable is judged when the limit is loaded; one
// that cannot be used leaves the limit without type and its status tells why.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "kest/Status.hpp"
#include "monitor/MonitorBase.hpp"
#include "monitor/PvWrapper.hpp"

namespace kest {
namespace KsAlarm {

class Limit {
 public:
  enum Type : uint32_t { None = 0, Constant = 1, Variable = 2 };

  // What the configuration delivers for one limit.
  struct LimitConfig {
    uint32_t type = 0;
    double value = 0.0;
    std::string pvName;
    std::string text;
  };

  explicit Limit(MonitoringKind::Enum kind) : kind_(kind) {}
  Limit(const Limit&) = delete;
  Limit& operator=(const Limit&) = delete;

  // Takes the configured limit; a limit variable that cannot be bound gives its
  // warning's status (also kept as the limit's status) and no type.
  Status loadFrom(const LimitConfig& config);

  // The constant, the limit variable's value, or 0.0 without a type.
  double current() const {
    if (type_ == Constant) return value_;
    if (type_ == Variable) return pv_->getValueAs<double>();
    return 0.0;
  }
  uint32_t type() const { return type_; }
  Status status() const { return status_; }
  MonitoringKind::Enum kind() const { return kind_; }
  const std::string& text() const { return text_; }

 private:
  Status loadDynamic_(const std::string& name);

  uint32_t type_ = None;
  double value_ = 0.0;
  std::unique_ptr<PvWrapper> pv_;
  std::string text_;
  Status status_ = 0;
  MonitoringKind::Enum kind_;
};

}  // namespace KsAlarm
}  // namespace kest
