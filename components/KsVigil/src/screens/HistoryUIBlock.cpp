// The history screen block: creation, the services it takes up, its cycle with the
// details and the language, the refresh job, the tear-down, and the block's export.
#include <cstring>
#include "screens/HistoryUIAdapter.hpp"
#include "screens/HistoryUIFaceplate.hpp"
#include "screens/HistoryUIRows.hpp"
#include "ScreenText.hpp"
#include "time/TimeText.hpp"

namespace kest {
namespace KsAlarm {

// The pattern starts as TIME_FORMAT and stays so unless onCreated finds a configured one.
HistoryUIAdapter::HistoryUIAdapter() : timeStampPattern_(TIME_FORMAT) {}

HistoryUIAdapter::~HistoryUIAdapter() = default;

FaceplateHandler HistoryUIAdapter::webHandler() { return ksvigil::webServiceFBKsVigilHistoryUI; }

// Runs in the background on the list and options that updateLanguage_ put in place. The reference
// to the list is dropped at the end, so an idle job does not keep the list alive.
int32_t HistoryUIAdapter::ProjectionRefresh::execute() {
  if (list) list->refreshProjection(handle, options);
  list.reset();
  return 0;
}

Status HistoryUIAdapter::onCreated() {
  KsVigilHistoryUISetupType& setup = block()->UISetup;
  // The corrected size is written back into the block's own setup: 0 and 80 both become 50, while
  // 20 stays.
  if (setup.AlarmListSize == 0 || setup.AlarmListSize > MAX_ROWS) setup.AlarmListSize = MAX_ROWS;
  rowCount_ = setup.AlarmListSize;
  scrollWindow_ = setup.AlarmListScrollWindow;
  // With 50 rows and a scroll window of 5, a page step is 44 rows.
  pageStep_ = rowCount_ - scrollWindow_ - 1u;
  // The length is bounded by the array, so a pattern that fills it without a terminator is still
  // read correctly.
  const size_t n = strnlen(setup.TimeStampPattern, sizeof setup.TimeStampPattern);
  if (n != 0) timeStampPattern_.assign(llvm::StringRef(setup.TimeStampPattern, n));
  return 0;
}

// Takes either of two services. A history service is only bound; a list service also gets a
// projection, which replaces the one held at the previous list.
void HistoryUIAdapter::onService(KV::IAbstractService* service) {
  if (service == nullptr) return;
  Tavik::Pointer<KV::IAbstractService> found(service);
  if (serviceCast<IAlarmHistoryService>(found)) {
    history_.assign(service);
    return;
  }
  Tavik::Pointer<IAlarmHistoryListService> list = serviceCast<IAlarmHistoryListService>(found);
  if (!list) return;
  Tavik::Pointer<IAlarmHistoryListService> old = list_.lock();
  // The same list reported again keeps its projection and handle.
  if (old.get() == list.get()) return;
  // The cyclic task sees no projection while the list changes.
  const unsigned long previous = projection_.exchange(0, std::memory_order_acq_rel);
  if (old && previous != 0) old->removeProjection(previous);
  list_.assign(service);
  // Stored only after list_ names the new list; until then run reads 0 and draws nothing.
  projection_.store(list->addProjection(texts_), std::memory_order_release);
}

// Only the history service is required here. The list may arrive later, since run checks for it in
// each cycle.
bool HistoryUIAdapter::onBeforeActive(bool) {
  if (!history_.empty()) {
    clearStatus();
    return true;
  }
  setStatus(ksVIGIL_INF_WAIT_CORE_FB);
  return false;
}

namespace {
void release(BOOL& button) {
  if (button) button = 0;
}
}  // namespace

// Nothing that the page, the details or the language depend on moved since the cycle
// that last took the list's render state in: such a cycle would write nothing.
__attribute__((always_inline)) inline bool HistoryUIAdapter::unchangedCycle_(
    const KsVigilHistoryUIConnectType& ui, const IAlarmHistoryListService& list, unsigned long handle) const {
  const KsVigilHistoryUIAlarmListType& rows = ui.AlarmList;
  // The list is asked for its change count last, only once every local comparison holds. The index
  // is summed in 64 bits, so it cannot wrap.
  return &list == seenList_ && handle == seenHandle_ && !firstRender_ && !rows.PageUp && !rows.PageDown &&
         !rows.StepUp && !rows.StepDown && int64_t{rows.SelectedIndex} + first_ == detailIndex_ &&
         !languagePending_ && display_.settled() && ksvigil::ScreenText::sameBytes(ui.Language, appliedLanguage_) &&
         refreshResult_.isIdle() && list.changeCount() == seenChanges_;
}

void HistoryUIAdapter::run() {
  KsVigilHistoryUIConnectType* ui = block()->UIConnect;
  if (!uiConnectBound_) {
    // A UIConnect that was never set gives no status; only losing one that was bound gives the
    // warning.
    if (ui == nullptr) return;
    clearStatus();
    uiConnectBound_ = true;
  } else if (ui == nullptr) {
    setStatus(ksVIGIL_WRN_MISSING_UICONNECT);
    uiConnectBound_ = false;
    return;
  }
  const bool bound = !history_.empty();
  // Uses historyBound_ before it is updated below, so paging needs the service in this cycle and
  // the previous one. Buttons set in the cycle where it appears are released, not acted on.
  const bool paging = bound && historyBound_;
  if (historyBound_ && !bound) {
    setStatus(ksVIGIL_INF_WAIT_CORE_FB);
    historyBound_ = false;
  } else if (!historyBound_ && bound) {
    clearStatus();
    historyBound_ = true;
  }
  KsVigilHistoryUIAlarmListType& rows = ui->AlarmList;
  if (!paging) {
    release(rows.PageUp);
    release(rows.PageDown);
    release(rows.StepUp);
    release(rows.StepDown);
  }
  const Tavik::Pointer<IAlarmHistoryListService> list = list_.lock();
  const unsigned long handle = projection_.load(std::memory_order_acquire);
  if (list && handle != 0) {
    if (unchangedCycle_(*ui, *list, handle)) return;
    // The page goes first because the details' index builds on first_, the list index of row 0.
    renderPage_(*list, handle, rows);
    renderDetails_(*list, handle, *ui);
  }
  // Also reached without a list, so a new Language is noted and stays pending until a projection
  // exists.
  updateLanguage_(*ui, list, handle);
}

void HistoryUIAdapter::renderDetails_(IAlarmHistoryListService& list, unsigned long handle,
                                      KsVigilHistoryUIConnectType& ui) {
  // With first_ at 20 and row 3 selected, the entry is 23.
  const int64_t index = int64_t{ui.AlarmList.SelectedIndex} + first_;
  if (index == detailIndex_) return;
  SelectionRenderer renderer(ui.Details, timeStampPattern_.c_str());
  // The index is remembered only on success, so a failed visit is repeated in the next cycle.
  if (list.getProjection(handle, static_cast<unsigned long>(index), renderer)) detailIndex_ = index;
}

void HistoryUIAdapter::updateLanguage_(const KsVigilHistoryUIConnectType& ui,
                                       const Tavik::Pointer<IAlarmHistoryListService>& list, unsigned long handle) {
  // While the job runs, neither refresh_ nor the staging texts are touched. The cycle that finds
  // it ended only resets the result; a Language changed meanwhile is picked up in the cycle after.
  if (refreshResult_.isRunning()) return;
  if (refreshResult_.hasEnded()) {
    refreshResult_.reset();
    return;
  }
  const llvm::StringRef setting(ui.Language, strnlen(ui.Language, sizeof ui.Language));
  if (display_.update(setting)) languagePending_ = true;
  std::memcpy(appliedLanguage_, ui.Language, sizeof appliedLanguage_);
  if (!languagePending_ || !list || handle == 0) return;
  refresh_.list = list;
  refresh_.handle = handle;
  refresh_.options = stagingTexts_.options();
  if (postJob(&refresh_, &refreshToken_, false).failed()) {
    refresh_.list.reset();  // tried again in the next cycle
    return;
  }
  // Cleared only once the post has succeeded, so a refused one leaves the change pending.
  languagePending_ = false;
  refreshResult_.markRunning();
}

bool HistoryUIAdapter::onBeforeShutdown() {
  // Taking the handle out first means that a repeated call finds 0 and does not remove the
  // projection twice.
  const unsigned long handle = projection_.exchange(0, std::memory_order_acq_rel);
  if (Tavik::Pointer<IAlarmHistoryListService> list = list_.lock())
    if (handle != 0) list->removeProjection(handle);
  KsVigilHistoryUI_typ* b = block();
  if (b != nullptr && b->UIConnect != nullptr) clearHistoryPage(*b->UIConnect);
  return true;
}

}  // namespace KsAlarm
}  // namespace kest

extern "C" __attribute__((visibility("default"))) void KsVigilHistoryUI(KsVigilHistoryUI_typ* inst) {
  kest::runComponent<kest::KsAlarm::HistoryUIAdapter>(inst);
}
