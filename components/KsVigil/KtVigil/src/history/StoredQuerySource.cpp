// Rows, walk and change notices of the stored alarms' query source, and the message
// formatting of a history entry.
#include "history/StoredQuerySource.hpp"
#include "support/KeyValueTextArguments.hpp"

namespace kest {
namespace KsAlarm {

// Formats the stored text anew with the given text system, passing the attached values as
// arguments if there are any; when formatting fails, the caller gets the raw stored text instead.
void HistoricEvent::updateMessage(TextSystem& texts, std::string& message) const {
  Status st;
  if (change.values) {
    KeyValueTextArgumentProvider arguments(*change.values);
    st = texts.formatText(change.message, message, arguments);
  } else {
    st = texts.formatText(change.message, message);
  }
  if (st.failed()) message = change.message;
}

// Copies the text because a StringRef need not end in a NUL. The pointer holds until the same
// buffer is filled again, and even an empty text leaves one byte in it.
const char* StoredQuerySource::Row::text_(llvm::SmallVectorImpl<char>& buffer, llvm::StringRef text) {
  buffer.assign(text.begin(), text.end());
  buffer.push_back('\0');
  return buffer.data();
}

QueryVariant StoredQuerySource::Row::getValue(llvm::StringRef column) {
  const SerializedChange& c = change_;
  if (column == "Name" || column == "Scope") {
    const llvm::StringRef full(c.name);
    const size_t dot = full.rfind('.');
    // "Plant.Motor.Hot" gives the name "Hot" and the scope "Plant.Motor"; without a dot the whole
    // text is the name and the scope is empty.
    const bool split = dot != llvm::StringRef::npos;
    if (column == "Name") return QueryVariant::fromText(text_(name_, split ? full.substr(dot + 1) : full));
    return QueryVariant::fromText(text_(scope_, split ? full.substr(0, dot) : llvm::StringRef()));
  }
  if (column == "TimeStamp") {
    const int64_t ms = c.time;
    // Splits milliseconds into seconds and remainder: 12345 becomes 12 and 345.
    return QueryVariant::fromTimeStamp(static_cast<uint32_t>(ms / 1000), static_cast<int16_t>(ms % 1000), 0, false);
  }
  if (column == "Message") {
    if (texts_ != nullptr) {
      std::string message;
      Status st;
      if (c.values) {
        KeyValueTextArgumentProvider arguments(*c.values);
        st = texts_->formatText(c.message, message, arguments);
      } else {
        st = texts_->formatText(c.message, message);
      }
      // A message that cannot be formatted leaves the buffer as it was.
      if (!st.failed()) text_(text_buffer_, message);
    }
    // Only a buffer that was never filled is empty here; it needs the terminator before its data
    // can serve as a C string.
    if (text_buffer_.empty()) text_buffer_.push_back('\0');
    return QueryVariant::fromText(text_buffer_.data());
  }
  if (column == "InstanceID") return QueryVariant::fromUnsigned(c.instanceId);
  if (column == "StateChange") return QueryVariant::fromSigned(static_cast<int32_t>(c.kind));
  if (column == "Code") return QueryVariant::fromUnsigned(c.code);
  if (column == "Severity") return QueryVariant::fromUnsigned(c.severity);
  if (column == "AdditionalInformation1") return QueryVariant::fromText(text_(text_buffer_, c.additionalInformation1));
  if (column == "AdditionalInformation2") return QueryVariant::fromText(text_(text_buffer_, c.additionalInformation2));
  // Points into the record itself, so no row buffer is used or overwritten.
  if (column == "Category") return QueryVariant::fromText(c.category.c_str());
  return QueryVariant();
}

Status StoredQuerySource::iterate(IQuerySourceVisitor& visitor, unsigned long first, unsigned long last,
                                  TextSystem* texts) {
  lock_.acquire();
  const unsigned long count = entries_.size();
  // The last index is inclusive and may lie past the end: with 3 entries, 1 to 100 visits rows 1
  // and 2.
  for (unsigned long i = first; i <= last && i < count; ++i) {
    Row row(entries_[i].change, texts);
    // A visitor ends the walk by returning false; the lock is still released below and the status
    // is still 0.
    if (!visitor.visit(row, i)) break;
  }
  lock_.release();
  return 0;
}

// Takes no lock, since the caller already holds it. The row lives only for this call and refers to
// the caller's change, so listeners must not keep it.
void StoredQuerySource::notifyChange(const SerializedChange& change, unsigned long id,
                                     IQueryNotification::ChangeType type) {
  if (!hasListeners()) return;
  Row row(change, textSystem());
  notifyListeners_(row, id, type);
}

}  // namespace KsAlarm
}  // namespace kest
