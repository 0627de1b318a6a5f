// The web view of a core's pending alarms: "GetUpdateCount" (the list's change
// counter), "GetAlarmList" (one record per row, newest first, with the keys ins, nam,
// sco, mes, cod, sev, ad1, ad2, sta, tim, cat in this order), "GetCategoryList" (the
// category names of every core below the parent of the core's registry),
// "SetAcknowledge" (argument "ins") and "SetAcknowledgeAll". The core block builds it
// over its pending list, gives it its handler and core alarm services and registers it.
//
// "SetAcknowledge" acknowledges only an alarm that the core owns and that the core's
// pending list holds with the right to acknowledge it: 0xC092E004 when the core has no
// such session, 0xC092E006 when the list holds it without that right; without a core
// alarm service it fails with 0xC09003E9.
//
// The methods run in the web server's context; the list's lock guards the walks.
#pragma once
#include <cstdint>
#include "kest/Service.hpp"
#include "kest/alarm/VigilService.hpp"
#include "lists/ProjectedList.hpp"
#include "service/HandlerService.hpp"
#include "view/ViewBase.hpp"

namespace kest {
namespace KsAlarm {

class CoreAlarmService;

namespace ViewStatus {
constexpr int32_t ALARM_NOT_ACTIVE = statusWord(0xC092E004u);
constexpr int32_t ACK_NOT_ALLOWED = statusWord(0xC092E006u);
constexpr int32_t SERVICE_MISSING = statusWord(0xC09003E9u);
}  // namespace ViewStatus

// The state code of a session's state word: 1 active, 2 active and acknowledged,
// 3 inactive and unacknowledged, 0 inactive and acknowledged.
int32_t viewStateCode(uint32_t state);

// "GetCategoryList" of both views, over the handler service of the view's core.
class GetCategoryList final : public View::IGetMethod {
 public:
  int32_t onRequest(View::IDataGet& input, View::IDataSet& output) override;
  WeakServiceRef<IAlarmHandlerService>& handler() { return handler_; }

 private:
  WeakServiceRef<IAlarmHandlerService> handler_;
};

class CoreView final : public ViewBase {
 public:
  explicit CoreView(ProjectedList& list);
  ~CoreView() override;

  void setAlarmHandlerService(IAlarmHandlerService* handler);
  void setCoreAlarmService(CoreAlarmService* core);

  // The methods, for the web server and for callers in process.
  View::IGetMethod& updateCount() { return updateCount_; }
  View::IGetMethod& alarmList() { return alarmList_; }
  View::IGetMethod& categoryList() { return categories_; }
  View::ISetMethod& acknowledge() { return acknowledge_; }
  View::ISetMethod& acknowledgeAll() { return acknowledgeAll_; }

 protected:
  void doRegisterMethods(const Tavik::Pointer<IViewService>& server, const Tavik::Pointer<IRegistry>& registry) override;

 private:
  class GetUpdateCountMethod final : public View::IGetMethod {
   public:
    explicit GetUpdateCountMethod(ProjectedList& list) : list_(list) {}
    int32_t onRequest(View::IDataGet& input, View::IDataSet& output) override;

   private:
    ProjectedList& list_;
  };
  class GetAlarmListMethod final : public View::IGetMethod {
   public:
    explicit GetAlarmListMethod(ProjectedList& list) : list_(list) {}
    int32_t onRequest(View::IDataGet& input, View::IDataSet& output) override;

   private:
    ProjectedList& list_;
  };
  class SetAcknowledgeMethod final : public View::ISetMethod {
   public:
    explicit SetAcknowledgeMethod(ProjectedList& list) : list_(list) {}
    int32_t onRequest(View::IDataGet& input, View::IResult& result) override;
    WeakServiceRef<IVigilService>& core() { return core_; }

   private:
    ProjectedList& list_;
    WeakServiceRef<IVigilService> core_;
  };
  class SetAcknowledgeAllMethod final : public View::ISetMethod {
   public:
    explicit SetAcknowledgeAllMethod(ProjectedList& list) : list_(list) {}
    int32_t onRequest(View::IDataGet& input, View::IResult& result) override;

   private:
    ProjectedList& list_;
  };

  GetUpdateCountMethod updateCount_;
  GetAlarmListMethod alarmList_;
  SetAcknowledgeMethod acknowledge_;
  SetAcknowledgeAllMethod acknowledgeAll_;
  GetCategoryList categories_;
};

}  // namespace KsAlarm
}  // namespace kest
