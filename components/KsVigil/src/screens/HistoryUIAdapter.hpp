// The adapter of the history screen block KsVigilHistoryUI (component type 2: a child
// registry of its link's registry, the history block's). It keeps a projection of its
// own at the history list, the list's messages formatted in the screen's language, and
// every cycle it draws the page of UIConnect.AlarmList from it (paging and selection:
// HistoryUIPaging.cpp) and renders the selected entry into UIConnect.Details.
//
// The cyclic task never waits for the list: its render state and both visits give up at
// once when the list is busy, and the page or the details follow in a later cycle. At
// most 50 rows are rendered, whatever UISetup.AlarmListSize holds by then.
//
// A cycle in which nothing can have changed takes no lock: when the list and the
// projection are those of the last cycle that read them, the list's change count stands
// as that cycle's render state gave it, no paging button is set, the selection is the
// one whose details show, no refresh is under way and Language holds the setting applied
// last (and settled), the page, the details and the language stand as they are
// (unchangedCycle_).
//
// A change of Language is applied to the projection in the refresh job, which runs in
// the background under the list's lock: the cyclic task works out the new text options
// on a text system of its own and hands them over with the job, so the projection's
// messages are never formatted while its options change. The job is the component's
// own, so the screen is not recycled while it is queued or running.
#pragma once
#include <atomic>
#include <cstdint>
#include "Binding.hpp"
#include "KsVigil.h"
#include "history/AlarmHistoryService.hpp"
#include "history/HistoryList.hpp"
#include "kest/AsyncResult.hpp"
#include "kest/Service.hpp"
#include "kest/text/TextSystem.hpp"
#include "lists/DisplaySettings.hpp"
#include "llvm/ADT/SmallString.h"

namespace kest {
namespace KsAlarm {

class HistoryUIAdapter final : public ksvigil::VigilComponent<KsVigilHistoryUI_typ, ksvigil::Bindings::HistoryUI> {
 public:
  static constexpr uint32_t MAX_ROWS = 50;

  HistoryUIAdapter();
  ~HistoryUIAdapter() override;

  Status onCreated() override;
  void onService(KV::IAbstractService* service) override;
  bool onBeforeActive(bool enableFell) override;
  void run() override;
  bool onBeforeShutdown() override;
  FaceplateHandler webHandler() override;

  // For tests.
  int32_t firstIndex() const { return first_; }

 private:
  // Formats the projection's messages again with the options handed over.
  class ProjectionRefresh final : public IFunction {
   public:
    int32_t execute() override;
    Tavik::Pointer<IAlarmHistoryListService> list;
    unsigned long handle = 0;
    TextOptions options;
  };

  using Token = AsyncResultToken<DummyStruct>;

  // The page (HistoryUIPaging.cpp) and the details over the list as bound this cycle.
  void renderPage_(IAlarmHistoryListService& list, unsigned long handle, KsVigilHistoryUIAlarmListType& rows);
  void renderDetails_(IAlarmHistoryListService& list, unsigned long handle, KsVigilHistoryUIConnectType& ui);
  bool visitPage_(IAlarmHistoryListService& list, unsigned long handle, KsVigilHistoryUIAlarmListType& rows);
  void writeRanges_(KsVigilHistoryUIAlarmListType& rows, uint32_t count) const;
  uint32_t maxSelection_(uint32_t count) const;
  void updateLanguage_(const KsVigilHistoryUIConnectType& ui, const Tavik::Pointer<IAlarmHistoryListService>& list,
                       unsigned long handle);
  bool unchangedCycle_(const KsVigilHistoryUIConnectType& ui, const IAlarmHistoryListService& list,
                       unsigned long handle) const;
  // The list's render state taken into account in full: nothing to do until it moves.
  void seen_(const IAlarmHistoryListService& list, unsigned long handle, uint32_t changeCount);

  WeakServiceRef<IAlarmHistoryService> history_;
  WeakServiceRef<IAlarmHistoryListService> list_;
  std::atomic<unsigned long> projection_{0};
  TextSystem texts_;           // the projection's: its options change only under the list's lock
  TextSystem stagingTexts_;    // the cyclic task's: where a new Language is worked out
  DisplaySettings display_{stagingTexts_};
  bool languagePending_ = false;
  ProjectionRefresh refresh_;
  AsyncResultSource<DummyStruct> refreshResult_;
  Token refreshToken_{&refreshResult_};
  bool historyBound_ = false;
  bool uiConnectBound_ = false;
  int32_t first_ = 0;          // T: the list index shown in row 0
  uint32_t selectedRow_ = 0;   // s
  uint32_t rowCount_ = 0;      // R
  uint32_t scrollWindow_ = 0;  // W
  uint32_t pageStep_ = 0;      // P = R - W - 1
  uint32_t knownCount_ = 0;
  bool firstRender_ = true;
  int64_t detailIndex_ = -1;
  llvm::SmallString<32> timeStampPattern_;
  const IAlarmHistoryListService* seenList_ = nullptr;  // as identity only
  unsigned long seenHandle_ = 0;
  uint32_t seenChanges_ = 0;
  char appliedLanguage_[sizeof(KsVigilHistoryUIConnectType::Language)] = {};  // Language as applied last
};

}  // namespace KsAlarm
}  // namespace kest
