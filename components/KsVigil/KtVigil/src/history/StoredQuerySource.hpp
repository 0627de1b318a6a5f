// The query source "StoredAlarms": the entries of the history list, newest first (a new
// change moves every older row one index on), with the columns "Scope" and "Name" (the
// full alarm name split at its last "."), "TimeStamp", "Message" (formatted with the
// row's text system and the attached values), "InstanceID", "StateChange" (the change
// kind), "Code", "Severity", "AdditionalInformation1", "AdditionalInformation2" and
// "Category"; every other name gives an empty value. The history list builds it over
// its entries and its lock and tells it of every change it takes in, with the lock held.
//
// A walk holds the list's lock for the whole walk, visitor calls included. A row keeps
// three text buffers (name, scope, and one shared by the message and both additional
// texts), each rewritten by the next read that uses it.
#pragma once
#include <cstdint>
#include <deque>
#include "history/HistoricEvent.hpp"
#include "kest/query/QueryVariant.hpp"
#include "kv/Mutex.hpp"
#include "llvm/ADT/SmallString.h"
#include "query/QuerySourceBase.hpp"

namespace kest {
namespace KsAlarm {

class StoredQuerySource final : public QuerySourceBase {
 public:
  class Row final : public IQueryFilter::IGetValue {
   public:
    Row(const SerializedChange& change, TextSystem* texts) : change_(change), texts_(texts) {}
    QueryVariant getValue(llvm::StringRef column) override;

   private:
    const char* text_(llvm::SmallVectorImpl<char>& buffer, llvm::StringRef text);

    const SerializedChange& change_;
    TextSystem* texts_;
    llvm::SmallString<20> name_;
    llvm::SmallString<20> scope_;
    llvm::SmallString<256> text_buffer_;
  };

  StoredQuerySource(const std::deque<HistoricEvent>& entries, KV::Core::Semaphore& lock)
      : entries_(entries), lock_(lock) {}
  ~StoredQuerySource() override = default;

  Status iterate(IQuerySourceVisitor& visitor, unsigned long first, unsigned long last, TextSystem* texts) override;
  // Called by the list, with its lock held, for every change it takes in.
  void notifyChange(const SerializedChange& change, unsigned long id, IQueryNotification::ChangeType type);

 private:
  const std::deque<HistoricEvent>& entries_;
  KV::Core::Semaphore& lock_;
};

}  // namespace KsAlarm
}  // namespace kest
