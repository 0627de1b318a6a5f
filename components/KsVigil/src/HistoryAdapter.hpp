// The adapter of the history block KsVigilHistory (component type 0: it owns its
// link's registry). At creation it builds the registry's alarm history: the history
// list "kest.Vigil.HistoryListHandler", the query service "Vigil.Query" with the list's
// source "StoredAlarms" and the history's configured queries, and the history service
// "kest.Vigil.History" from the section "kest.Vigil.History"; it switches the audit
// records on or off, lets the list follow the history and registers the history's web
// view ("GetUpdateCount", "GetAlarmHistory", "GetCategoryList"). While active, its change
// filter records every session change the registry may see; a rising Export writes
// the history as a CSV file on the block's DeviceName in a background job.
//
// A failed creation takes what it registered out of the registry again, newest first,
// so nothing is left over members of the discarded adapter. Export jobs are the
// component's own jobs, so the block is not recycled before a running export ended;
// a refused job fails the command at once and an aborted one fails it with
// 0xC092E010, an error, since the export did not run.
#pragma once
#include <cstdint>
#include "Binding.hpp"
#include "KsVigil.h"
#include "history/AuditObserver.hpp"
#include "history/HistoryConfiguration.hpp"
#include "history/HistoryList.hpp"
#include "history/HistoryService.hpp"
#include "history/HistoryView.hpp"
#include "kest/query/QueryManager.hpp"
#include "kest/text/TextSystem.hpp"
#include "lists/DisplaySettings.hpp"
#include "query/StdQueryService.hpp"
#include "session/ChangeFilter.hpp"
#include "support/AsyncResultImpl.hpp"

namespace ksvigil {

// Passes the changes its filter lets through to the history (bit 0 of the access: the
// registry may see the session).
class HistoryFilter {
 public:
  HistoryFilter() : filter_(*this) {}
  void onSessionChanged(const kest::KsAlarm::SessionChanged& change, uint32_t access) {
    if ((access & 1u) != 0 && history_ != nullptr) history_->record(change);
  }
  void setHistory(kest::KsAlarm::HistoryService* history) { history_ = history; }
  kest::KsAlarm::ChangeFilter<HistoryFilter>& filter() { return filter_; }

 private:
  kest::KsAlarm::ChangeFilter<HistoryFilter> filter_;
  kest::KsAlarm::HistoryService* history_ = nullptr;
};

class HistoryAdapter final : public VigilComponent<KsVigilHistory_typ, Bindings::History> {
 public:
  static constexpr const char* SECTION = "kest.Vigil.History";
  static constexpr const char* QUERIES_SECTION = "kest.Vigil.History.Queries";
  static constexpr const char* STORED_SOURCE = "StoredAlarms";

  HistoryAdapter();
  ~HistoryAdapter() override;

  kest::Status onCreated() override;
  void onService(KV::IAbstractService* service) override;
  void run() override;
  bool onBeforeShutdown() override;
  kest::FaceplateHandler webHandler() override;

  // For tests.
  kest::KsAlarm::HistoryList* list() const { return list_; }
  kest::KsAlarm::HistoryService* history() const { return history_; }
  kest::KsAlarm::HistoryView& view() { return view_; }
  const kest::KsAlarm::HistoryConfiguration& configuration() const { return config_; }

 private:
  kest::Status loadQueriesConfiguration_();
  kest::Status export_(kest::IAsyncResult* result);
  // Takes out of the registry, newest first, what onCreated registered.
  void undo_();

  HistoryFilter filter_;
  kest::KsAlarm::HistoryConfiguration config_;
  kest::KsAlarm::AuditObserver audit_;
  kest::TextSystem texts_;
  kest::KsAlarm::DisplaySettings display_{texts_};
  kest::KsAlarm::Internal::AsyncResultImpl result_;
  bool lastExport_ = false;
  kest::KsAlarm::HistoryList* list_ = nullptr;
  kest::KsAlarm::StdQueryService* query_ = nullptr;
  kest::KsAlarm::HistoryService* history_ = nullptr;
  bool callbackRegistered_ = false;
  kest::KsAlarm::HistoryView view_;
  kest::KsAlarm::StdQueryHandler queryHandler_;
  kest::QueryManager queries_{queryHandler_};
};

}  // namespace ksvigil
