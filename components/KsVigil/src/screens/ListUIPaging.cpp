// The alarm-list screen's page: which stretch of the list the rows show (topIndex),
// which row is selected, where the page lies in the list as a range in percent counted
// from the list's end, and the rendering of the rows whenever the list or the page
// changed. PageUp, PageDown, StepUp and StepDown of one cycle are handled together on
// one selection: their scrolling adds up and the last target wins. A cycle in which
// neither the list nor the paging members changed writes nothing.
#include "screens/ListUIAdapter.hpp"
#include "screens/ListUIRows.hpp"

namespace kest {
namespace KsAlarm {
namespace {

constexpr uint32_t NONE = 0xFFFFFFFFu;

struct Page {
  int32_t n;         // entries
  int32_t rowCount;  // rows of the page as fixed at creation

  int32_t maximumTop() const { return n - rowCount > 0 ? n - rowCount : 0; }
  uint32_t lastRow(int32_t t) const {
    if (n == 0) return 0;
    return n - t < rowCount ? static_cast<uint32_t>(n - t - 1) : static_cast<uint32_t>(rowCount - 1);
  }
  void range(int32_t t, KsVigilListUIAlarmListType& list) const {
    if (n == 0) {
      list.RangeStart = 100.0f;
      list.RangeEnd = 0.0f;
      return;
    }
    const int32_t d = n - t;
    if (d < rowCount) {
      list.RangeStart = 0.0f;
    } else {
      const double start = static_cast<double>(d - rowCount) * 100.0 / static_cast<double>(n);
      list.RangeStart = start > 100.0 ? 100.0f : static_cast<float>(start);
    }
    if (t <= 0) {
      list.RangeEnd = 100.0f;
    } else {
      const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(d) * 100u);
      list.RangeEnd = static_cast<float>(static_cast<double>(product) / static_cast<double>(n));
    }
  }
};

}  // namespace

bool ListUIAdapter::renderAlarmList_(const ProjectedUIList::CyclicAccess& access, KsVigilListUIConnectType& ui) {
  KsVigilListUIAlarmListType& list = ui.AlarmList;
  const uint32_t changeCount = list_.changeCount();
  if (changeCount != renderedChangeCount_) {
    renderedChangeCount_ = changeCount;
    renderRows_(access, ui);
    return true;
  }
  const uint32_t entries = access.size();
  const Page page{static_cast<int32_t>(entries), static_cast<int32_t>(rowCount_)};
  int32_t t0 = topIndex_;
  // The rows as they stand now are taken into account below (their number and order).
  seenRowsVersion_ = list_.rowsVersion();

  if (entries != knownEntryCount_) {
    bool clamped = false;
    if (topIndex_ != 0) {
      if (topIndex_ > page.maximumTop()) {
        topIndex_ = page.maximumTop();
        clamped = true;
      } else if (topIndex_ < 0) {
        topIndex_ = 0;
        clamped = true;
      }
    }
    page.range(topIndex_, list);
    knownEntryCount_ = entries;
    const uint32_t last = page.lastRow(topIndex_);
    list.MaxSelection = static_cast<UINT>(last);
    if (last < list.SelectedIndex) list.SelectedIndex = static_cast<UINT>(last);
    if (clamped) {  // the commands of this cycle wait for the next one
      renderRows_(access, ui);
      return true;
    }
    t0 = topIndex_;
  }

  const uint32_t sel = list.SelectedIndex;
  const uint32_t pageStep = rowCount_ - scrollWindow_ - 1u;
  int32_t newTop = t0;
  uint32_t target = NONE;
  if (list.PageUp) {
    if (sel > scrollWindow_) target = scrollWindow_;
    else if (newTop > 0) {
      newTop -= static_cast<int32_t>(pageStep);
      target = sel;
    } else target = sel != 0 ? 0 : NONE;
  }
  if (list.StepUp) {
    if (sel > scrollWindow_) target = sel - 1u;
    else if (newTop > 0) {
      newTop -= 1;
      target = sel;
    } else if (sel != 0) target = 0;
  }
  if (list.PageDown) {
    if (sel < lowerScrollRow_) target = lowerScrollRow_;
    else if (newTop < page.n - page.rowCount) {
      newTop += static_cast<int32_t>(pageStep);
      target = sel;
    } else if (static_cast<int32_t>(sel) < page.rowCount - 1) target = sel + 1u;
  }
  if (list.StepDown) {
    if (sel < lowerScrollRow_) target = sel + 1u;
    else if (newTop < page.n - page.rowCount) {
      newTop += 1;
      target = sel;
    } else if (static_cast<int32_t>(sel) < page.rowCount - 1) target = sel + 1u;
  }
  // Clear only what is set: an idle cycle writes nothing.
  if (list.PageUp) list.PageUp = 0;
  if (list.PageDown) list.PageDown = 0;
  if (list.StepUp) list.StepUp = 0;
  if (list.StepDown) list.StepDown = 0;
  bool selectionChanged = false;
  if (target != NONE) {
    const uint32_t last = page.lastRow(t0);
    selectedRow_ = target < last ? target : last;
    selectionChanged = true;
  }

  if (newTop != topIndex_ || refreshPending_) {
    if (newTop > page.maximumTop()) topIndex_ = page.maximumTop();
    else topIndex_ = newTop < 0 ? 0 : newTop;
    page.range(topIndex_, list);
    refreshPending_ = false;
    list.MaxSelection = static_cast<UINT>(page.lastRow(topIndex_));
    list.SelectedIndex = static_cast<UINT>(selectedRow_);
    renderRows_(access, ui);
    return true;
  }
  if (selectionChanged) list.SelectedIndex = static_cast<UINT>(selectedRow_);
  return true;
}

// As many rows as AlarmListSize holds now, never more than the arrays' 50; the details
// are rendered again in this cycle.
void ListUIAdapter::renderRows_(const ProjectedUIList::CyclicAccess& access, KsVigilListUIConnectType& ui) {
  renderedChangeCount_ = list_.changeCount();
  uint32_t rows = block()->UISetup.AlarmListSize;
  if (rows > MAX_ROWS) rows = MAX_ROWS;
  RowRenderer renderer(ui.AlarmList, timeStampPattern_.c_str());
  access.copy(renderer, static_cast<uint32_t>(topIndex_), rows);
  detailIndex_ = 0xFFFFFFFFu;
}

}  // namespace KsAlarm
}  // namespace kest
