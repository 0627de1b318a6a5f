// The history screen's page: which stretch of the history the rows show (T, the list
// index of row 0, newest first), which row is selected (s), where the page lies as a
// percentage of the history counted from its oldest end, and the rendering of the rows
// whenever the projection changed, the page moved or it is the first page. R rows, a
// scroll window of W rows and a page step of P = R - W - 1 rows are fixed at creation.
#include <algorithm>
#include "screens/HistoryUIAdapter.hpp"
#include "screens/HistoryUIRows.hpp"

namespace kest {
namespace KsAlarm {
namespace {
constexpr uint32_t kNoTarget = 0xFFFFFFFFu;
void release(BOOL& button) {
  if (button) button = 0;
}
}  // namespace

// The last row that shows an entry with the page at T.
uint32_t HistoryUIAdapter::maxSelection_(uint32_t count) const {
  if (count == 0) return 0;
  const int32_t visible = static_cast<int32_t>(count) - first_;
  if (visible <= 0) return 0;
  return visible < static_cast<int32_t>(rowCount_) ? static_cast<uint32_t>(visible - 1) : rowCount_ - 1;
}

void HistoryUIAdapter::writeRanges_(KsVigilHistoryUIAlarmListType& rows, uint32_t count) const {
  if (count == 0) {
    rows.RangeStart = 100.0f;
    rows.RangeEnd = 0.0f;
    return;
  }
  const int32_t visible = static_cast<int32_t>(count) - first_;
  const int32_t r = static_cast<int32_t>(rowCount_);
  const double start = visible < r ? 0.0 : std::min((visible - r) * 100.0 / count, 100.0);
  // The product in 32-bit integer arithmetic, the quotient in floating point.
  const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(visible) * 100u);
  const double end = first_ > 0 ? static_cast<double>(product) / count : 100.0;
  rows.RangeStart = static_cast<REAL>(start);
  rows.RangeEnd = static_cast<REAL>(end);
}

bool HistoryUIAdapter::visitPage_(IAlarmHistoryListService& list, unsigned long handle,
                                  KsVigilHistoryUIAlarmListType& rows) {
  const uint32_t size = std::min<uint32_t>(block()->UISetup.AlarmListSize, MAX_ROWS);
  ListRenderer renderer(rows, timeStampPattern_.c_str());
  return list.iterateProjection(handle, static_cast<unsigned long>(first_), size, renderer);
}

void HistoryUIAdapter::renderPage_(IAlarmHistoryListService& list, unsigned long handle,
                                   KsVigilHistoryUIAlarmListType& rows) {
  if (!refreshResult_.isIdle()) return;
  const std::optional<ProjectionSummary> state = list.getProjectionRenderState(handle);
  if (!state) return;
  const uint32_t count = state->count;
  const int32_t r = static_cast<int32_t>(rowCount_);
  const int32_t lastFirst = static_cast<int32_t>(count) - r;  // N - R
  const int32_t maxFirst = std::max(lastFirst, 0);
  bool render = state->changed;
  if (!render && count != knownCount_) {
    bool moved = false;
    if (first_ != 0 && maxFirst < first_) {
      first_ = maxFirst;
      moved = true;
    }
    writeRanges_(rows, count);
    knownCount_ = count;
    const uint32_t m = maxSelection_(count);
    if (rows.MaxSelection != m) rows.MaxSelection = static_cast<UINT>(m);
    if (rows.SelectedIndex > m) rows.SelectedIndex = static_cast<UINT>(m);
    render = moved;
  }
  if (!render) {
    const uint32_t s = rows.SelectedIndex;
    int32_t first = first_;
    uint32_t target = kNoTarget;
    if (rows.PageUp) {
      if (s > scrollWindow_) {
        target = scrollWindow_;
      } else if (first > 0) {
        first -= static_cast<int32_t>(pageStep_);
        target = s;
      } else if (s != 0) {
        target = 0;
      } else {
        target = kNoTarget;
      }
    }
    if (rows.StepUp) {
      if (s > scrollWindow_) {
        target = s - 1;
      } else if (first > 0) {
        first -= 1;
        target = s;
      } else if (s != 0) {
        target = 0;
      }
    }
    if (rows.PageDown) {
      if (s < pageStep_) {
        target = pageStep_;
      } else if (first < lastFirst) {
        first += static_cast<int32_t>(pageStep_);
        target = s;
      } else if (static_cast<int32_t>(s) < r - 1) {
        target = s + 1;
      }
    }
    if (rows.StepDown) {
      if (s < pageStep_) {
        target = s + 1;
      } else if (first < lastFirst) {
        first += 1;
        target = s;
      } else if (static_cast<int32_t>(s) < r - 1) {
        target = s + 1;
      }
    }
    release(rows.PageUp);
    release(rows.PageDown);
    release(rows.StepUp);
    release(rows.StepDown);
    const bool hasTarget = target != kNoTarget;
    if (hasTarget) selectedRow_ = std::min(target, maxSelection_(count));
    if (first == first_ && !firstRender_) {
      if (hasTarget && rows.SelectedIndex != selectedRow_) rows.SelectedIndex = static_cast<UINT>(selectedRow_);
      seen_(list, handle, state->changeCount);
      return;
    }
    first_ = std::min(std::max(first, 0), maxFirst);
    writeRanges_(rows, count);
    firstRender_ = false;
    rows.MaxSelection = static_cast<UINT>(maxSelection_(count));
    rows.SelectedIndex = static_cast<UINT>(selectedRow_);
  }
  if (visitPage_(list, handle, rows)) {
    detailIndex_ = -1;
    // A count not looked at yet (rendered for the changed messages) is looked at next.
    if (count == knownCount_) seen_(list, handle, state->changeCount);
  }
}

void HistoryUIAdapter::seen_(const IAlarmHistoryListService& list, unsigned long handle, uint32_t changeCount) {
  seenList_ = &list;
  seenHandle_ = handle;
  seenChanges_ = changeCount;
}

}  // namespace KsAlarm
}  // namespace kest
