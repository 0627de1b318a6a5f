// Rows, walk and change notices of the pending alarms' query source.
#include "query/PendingQuerySource.hpp"

namespace kest {
namespace KsAlarm {

QueryVariant PendingQuerySource::Row::getValue(llvm::StringRef column) {
  AlarmSession* session = entry_.session.get();
  if (session == nullptr) return QueryVariant();
  const PropertySet& ps = session->properties();
  if (column == "Name") return QueryVariant::fromText(session->nameText());
  if (column == "Scope") {
    session->copyContextPath(scope_, sizeof scope_);
    return QueryVariant::fromText(scope_);
  }
  if (column == "TimeStamp") {
    const int64_t ms = static_cast<int64_t>(entry_.time.timeSinceEpoch().count());
    return QueryVariant::fromTimeStamp(static_cast<uint32_t>(ms / 1000), static_cast<int16_t>(ms % 1000), 0, false);
  }
  if (column == "Message") {
    if (texts_ != nullptr) entry_.renderMessage(*texts_);
    if (entry_.message.empty() || entry_.message.back() != '\0') entry_.message.push_back('\0');
    return QueryVariant::fromText(entry_.message.data());
  }
  if (column == "InstanceID") return QueryVariant::fromUnsigned(entry_.sessionId);
  if (column == "StateActive") return QueryVariant::fromUnsigned((session->getState() & 2u) != 0 ? 1u : 0u);
  if (column == "StateAcknowledged") return QueryVariant::fromUnsigned((session->getState() & 4u) != 0 ? 1u : 0u);
  if (column == "Code") return QueryVariant::fromUnsigned(ps.code);
  if (column == "Severity") return QueryVariant::fromUnsigned(ps.severity);
  if (column == "AdditionalInformation1") return QueryVariant::fromText(ps.additionalInformation1.c_str());
  if (column == "AdditionalInformation2") return QueryVariant::fromText(ps.additionalInformation2.c_str());
  return QueryVariant();
}

Status PendingQuerySource::iterate(IQuerySourceVisitor& visitor, unsigned long first, unsigned long last,
                                   TextSystem* texts) {
  KV::Core::MutexLock g(list_.lock());
  // The rows are the list's own objects; the lock makes this walk their only user, so
  // rendering a message into an entry is safe.
  const size_t count = list_.rows().size();
  for (unsigned long i = first; i <= last && i < count; ++i) {
    Row row(list_.rowAt(i), texts);
    if (!visitor.visit(row, i)) break;
  }
  return 0;
}

void PendingQuerySource::notifyChange(const ProjectionRenderState& entry, uint32_t sessionId, uint32_t type) {
  if (!hasListeners()) return;
  // The notice's entry is the list's own temporary: render into a copy of it.
  ProjectionRenderState copy(entry);
  Row row(copy, textSystem());
  notifyListeners_(row, sessionId, static_cast<IQueryNotification::ChangeType>(type));
}

}  // namespace KsAlarm
}  // namespace kest
