// The list handler "kest.Vigil.ListHandler": the registry service through which blocks
// outside the core reach the core's pending list: acknowledge all listed alarms, read
// the number of unacknowledged ones, visit the rows (newest first) under the list's
// lock. The core block creates it over its list and registers it in its registry; the
// service adds no lock of its own.
//
// Slot orders:
// - IAlarmListService: the IService operations, then acknowledgeAll,
//   getUnacknowledgedCount, iterate.
// - IAlarmListVisitor: the two destructor slots, then onEntry.
#pragma once
#include <cstdint>
#include "kest/Service.hpp"
#include "lists/ProjectedList.hpp"

namespace kest {
namespace KsAlarm {

class IAlarmListVisitor {
 public:
  virtual ~IAlarmListVisitor() {}
  virtual void onEntry(const ProjectionRenderState& row) = 0;
};

class IAlarmListService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xDFC85F64u};
  virtual void acknowledgeAll() = 0;
  virtual uint32_t getUnacknowledgedCount() = 0;
  virtual void iterate(IAlarmListVisitor& visitor) = 0;
};

class StdListHandlerService final : public ServiceBase<IAlarmListService> {
 public:
  static constexpr const char* NAME = "kest.Vigil.ListHandler";

  StdListHandlerService(const char* instanceName, ProjectedList& list)
      : ServiceBase<IAlarmListService>(instanceName), list_(list) {}

  void acknowledgeAll() override { list_.acknowledgeAll(); }
  uint32_t getUnacknowledgedCount() override { return list_.unacknowledgedCount(); }
  void iterate(IAlarmListVisitor& visitor) override {
    auto toVisitor = [&visitor](const ProjectionRenderState& row) { visitor.onEntry(row); };
    list_.copyAll(toVisitor);
  }

 private:
  ProjectedList& list_;
};

}  // namespace KsAlarm
}  // namespace kest
