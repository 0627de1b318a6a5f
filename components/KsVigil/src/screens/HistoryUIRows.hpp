// How the history screen writes one history entry into its IEC structures: a row of
// UIConnect.AlarmList (ListRenderer, for the rows of the page in turn) and the Details
// of the selected entry (SelectionRenderer; DataDescriptions and DataValues are the
// screen's and stay as they are). A null entry empties the row or the details. The
// alarm name is split at its last "." into Scope and Name; texts go through the
// screens' checked copies.
#pragma once
#include <cstdint>
#include "KsVigil.h"
#include "history/HistoryList.hpp"

namespace kest {
namespace KsAlarm {

void renderHistoryRow(KsVigilHistoryUIAlarmListType& rows, uint32_t r, const SerializedChange* change,
                      const char* message, const char* pattern);
void renderHistoryDetails(KsVigilHistoryUIDetailsType& details, const SerializedChange* change, const char* message,
                          const char* pattern);
// All 50 rows and the details emptied (the screen's tear-down).
void clearHistoryPage(KsVigilHistoryUIConnectType& ui);

class ListRenderer final : public IProjectionVisitor {
 public:
  ListRenderer(KsVigilHistoryUIAlarmListType& rows, const char* pattern) : rows_(rows), pattern_(pattern) {}
  void onEntry(const SerializedChange* change, const char* message) override {
    renderHistoryRow(rows_, next_++, change, message, pattern_);
  }

 private:
  KsVigilHistoryUIAlarmListType& rows_;
  const char* pattern_;
  uint32_t next_ = 0;
};

class SelectionRenderer final : public IProjectionVisitor {
 public:
  SelectionRenderer(KsVigilHistoryUIDetailsType& details, const char* pattern) : details_(details), pattern_(pattern) {}
  void onEntry(const SerializedChange* change, const char* message) override {
    renderHistoryDetails(details_, change, message, pattern_);
  }

 private:
  KsVigilHistoryUIDetailsType& details_;
  const char* pattern_;
};

}  // namespace KsAlarm
}  // namespace kest
