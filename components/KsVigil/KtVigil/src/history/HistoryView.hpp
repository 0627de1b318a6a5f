// The web view of an alarm history: "GetUpdateCount" (the newest transaction id the
// history list told it), "GetAlarmHistory" (arguments "FromRecordIndex" and
// "ToRecordIndex": one record per entry whose id lies between them, newest first, with
// the keys RecordIndex, ins, nam, sco, sev, cod, mes, ad1, ad2, sto, stn, tim, cat in this
// order) and "GetCategoryList" (as the core's view). The history block builds it, gives
// it the list, adds it to the list's change listeners and registers it.
//
// The methods run in the web server's context; "GetAlarmHistory" waits for the list's
// lock. The update count is one word written in the recording context.
#pragma once
#include <atomic>
#include <cstdint>
#include "history/HistoryList.hpp"
#include "view/View.hpp"

namespace kest {
namespace KsAlarm {

class HistoryView final : public ViewBase, private IChangeListener {
 public:
  HistoryView() = default;
  // Leaves the list's change listeners when it still has a list.
  ~HistoryView() override;
  HistoryView(const HistoryView&) = delete;
  HistoryView& operator=(const HistoryView&) = delete;

  // Sets the list of the view and its history method; none forgets it.
  void setList(HistoryList* list);
  HistoryList* list() const { return list_; }
  IChangeListener& changeListener() { return *this; }
  WeakServiceRef<IAlarmHandlerService>& handler() { return categories_.handler(); }

  // The methods, for the web server and for callers in process.
  View::IGetMethod& updateCount() { return updateCount_; }
  View::IGetMethod& alarmHistory() { return history_; }
  View::IGetMethod& categoryList() { return categories_; }

 protected:
  void doRegisterMethods(const Tavik::Pointer<IViewService>& server, const Tavik::Pointer<IRegistry>& registry) override;

 private:
  void onChanged(unsigned long transactionId) override {
    updateCount_.value.store(static_cast<uint32_t>(transactionId), std::memory_order_relaxed);
  }

  class GetHistoryUpdateCountMethod final : public View::IGetMethod {
   public:
    int32_t onRequest(View::IDataGet& input, View::IDataSet& output) override;
    std::atomic<uint32_t> value{0};
  };
  class GetHistoryListMethod final : public View::IGetMethod {
   public:
    int32_t onRequest(View::IDataGet& input, View::IDataSet& output) override;
    HistoryList* list = nullptr;
  };

  HistoryList* list_ = nullptr;
  GetHistoryUpdateCountMethod updateCount_;
  GetHistoryListMethod history_;
  GetCategoryList categories_;
};

}  // namespace KsAlarm
}  // namespace kest
