// The query source "PendingAlarms": the rows of a core's pending list, in the list's
// order (newest first), with the columns "Scope", "Name", "TimeStamp", "Message",
// "InstanceID", "StateActive", "StateAcknowledged", "Code", "Severity",
// "AdditionalInformation1" and "AdditionalInformation2"; every other name gives an
// empty value. The core block builds it beside its list, makes it the list's observer
// and adds it to its query service.
//
// A walk holds the list's lock for the whole walk, visitor calls included, so a query
// sees one consistent list. "Message" renders the entry's message with the walk's text
// system into the entry itself (the list's rows are the list's own; the lock is held).
// Texts stay valid as long as the row: the scope is copied into the row's own buffer
// (cut to 255 bytes), the other texts point into the session and its properties, which
// the entry holds.
#pragma once
#include <cstdint>
#include "kest/query/QueryVariant.hpp"
#include "lists/ProjectedList.hpp"
#include "query/QuerySourceBase.hpp"

namespace kest {
namespace KsAlarm {

class PendingQuerySource final : public QuerySourceBase, public IPendingListObserver {
 public:
  // One entry of the list as a query row.
  class Row final : public IQueryFilter::IGetValue {
   public:
    Row(ProjectionRenderState& entry, TextSystem* texts) : entry_(entry), texts_(texts) {}
    QueryVariant getValue(llvm::StringRef column) override;

   private:
    ProjectionRenderState& entry_;
    TextSystem* texts_;
    char scope_[256];
  };

  explicit PendingQuerySource(ProjectedList& list) : list_(list) {}
  ~PendingQuerySource() override = default;

  Status iterate(IQuerySourceVisitor& visitor, unsigned long first, unsigned long last, TextSystem* texts) override;
  // The list's notice of a row inserted (0), removed (1) or updated (2).
  void notifyChange(const ProjectionRenderState& row, uint32_t sessionId, uint32_t type) override;

 private:
  ProjectedList& list_;
};

}  // namespace KsAlarm
}  // namespace kest
