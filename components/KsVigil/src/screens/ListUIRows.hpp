// How the alarm-list screen writes one pending alarm into its IEC structures: a row of
// UIConnect.AlarmList (RowRenderer, called for each row of the page in turn) and the
// Details of the selected alarm (the row's fields, its Backtrace set to zero). A null
// entry clears the row or the details. Texts go through the screens' checked copies.
#pragma once
#include <cstdint>
#include "KsVigil.h"
#include "lists/ProjectionRenderState.hpp"

namespace kest {
namespace KsAlarm {

// Row r of the page, or a cleared row for no entry.
void renderRow(KsVigilListUIAlarmListType& list, uint32_t r, const ProjectionRenderState* entry, const char* pattern);
// Details from the entry (the Backtrace zero), or cleared details for no entry.
void renderDetails(KsVigilListUIDetailsType& details, const ProjectionRenderState* entry, const char* pattern);
// Every row and the details cleared (the screen's tear-down).
void clearPage(KsVigilListUIConnectType& ui);

// Fills the page's rows one after the other as the list hands them over.
class RowRenderer {
 public:
  RowRenderer(KsVigilListUIAlarmListType& list, const char* pattern) : list_(list), pattern_(pattern) {}
  void operator()(const ProjectionRenderState* entry) { renderRow(list_, next_++, entry, pattern_); }

 private:
  KsVigilListUIAlarmListType& list_;
  const char* pattern_;
  uint32_t next_ = 0;
};

}  // namespace KsAlarm
}  // namespace kest
