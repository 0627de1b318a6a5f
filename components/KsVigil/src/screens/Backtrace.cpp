// The backtrace of an alarm from the event logbooks (see Backtrace.hpp).
#include "screens/Backtrace.hpp"
#include <cstring>
#include <vector>
#include "kest/Library.hpp"
#include "kest/Log.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"
#include "ScreenText.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/eventlog.h"

namespace kest {

// A logbook read record by record: the handle as eventLogHandleGet gave it.
class LogReader {
 public:
  explicit LogReader(UDINT handle) : handle_(handle) {}

  // Reads record `recordId` into the visitor: visitor.add(recordId, eventId,
  // description). `next`, when given, receives the record's origin. 0, or 0x80000008
  // when the record cannot be read (the visitor is not called, `next` keeps its value).
  template <class Visitor>
  Status readSelectedEntry_(UDINT recordId, const char* language, Visitor& visitor, UDINT* next) const;

  static constexpr int32_t READ_FAILED = statusWord(0x80000008u);

 private:
  UDINT handle_;
};

namespace {

constexpr size_t kInlineBytes = 200;

// The description of a record into `text`: from its event id (flag 8) with its binary
// data, else from its error number; empty when there is none. The buffer starts at 200
// bytes and grows to 400, then doubles, until the whole description fits.
void describe(UDINT provider, DINT eventId, UDINT errorNumber, UDINT flags, const char* language,
              const unsigned char* data, UDINT dataSize, USINT format, llvm::SmallVectorImpl<char>& text) {
  char first[kInlineBytes];
  std::vector<char> grown;
  char* buffer = first;
  size_t size = sizeof first;
  for (;;) {
    const DINT r = (flags & EVLOG_FLAG_EVENT_ID) != 0
                       ? evdescGetFromEventId(provider, buffer, static_cast<UDINT>(size), eventId, language, data,
                                              dataSize, format)
                       : evdescGetFromErrorNum(provider, buffer, static_cast<UDINT>(size), errorNumber, language,
                                               nullptr, 0, 0);
    if (r < 0) {
      text.clear();
      return;
    }
    if (static_cast<size_t>(r) < size || size >= (1u << 20)) {
      const size_t n = static_cast<size_t>(r) < size ? static_cast<size_t>(r) : size - 1;
      text.assign(buffer, buffer + n);
      return;
    }
    size = size == sizeof first ? 2 * kInlineBytes : 2 * size;
    grown.assign(size, '\0');
    buffer = grown.data();
  }
}

}  // namespace

template <class Visitor>
Status LogReader::readSelectedEntry_(UDINT recordId, const char* language, Visitor& visitor, UDINT* next) const {
  DINT eventId = 0;
  UDINT origin = 0, dataSize = 0, objectIdSize = 0, errorNumber = 0, flags = 0;
  DATE_AND_TIME seconds = 0;
  UINT milliseconds = 0;
  USINT format = 0;
  if (eventLogRead(handle_, recordId, &eventId, &origin, &seconds, &format, &dataSize, &objectIdSize, &errorNumber,
                   &milliseconds, &flags) != 0)
    return READ_FAILED;
  if (next != nullptr) *next = origin;
  unsigned char inlineData[kInlineBytes] = {};
  std::vector<unsigned char> grownData;
  unsigned char* data = inlineData;
  if (dataSize > sizeof inlineData) {
    grownData.assign(dataSize, 0);
    data = grownData.data();
  }
  UDINT copied = 0;
  if (dataSize != 0 && eventLogBinaryDataRead(handle_, recordId, dataSize, data, &copied) != 0) copied = 0;
  llvm::SmallString<kInlineBytes> description;
  const UDINT provider = evdescInitializeProvider(&textSysFetchText);
  describe(provider, eventId, errorNumber, flags, language, data, copied, format, description);
  evdescDeInitializeProvider(provider);
  visitor.add(recordId, eventId, description.str());
  return 0;
}

namespace KsAlarm {
namespace {

constexpr uint32_t kLimit = 5;

// The start of the chain among an alarm's attached values.
struct AttachedValuesVisitor {
  UDINT recordId = 0;
  llvm::SmallString<32> logbookName;

  void visit(llvm::StringRef key, llvm::StringRef, uint32_t value) {
    if (key == "_RecordID") recordId = value;
  }
  void visit(llvm::StringRef key, llvm::StringRef, int32_t value) {
    if (key == "_RecordID") recordId = static_cast<UDINT>(value);
  }
  void visit(llvm::StringRef key, llvm::StringRef, llvm::StringRef text) {
    if (key == "_LogbookName") logbookName = text;
  }
  template <class Other>
  void visit(llvm::StringRef, llvm::StringRef, Other) {}
};

// Writes the records read into the Backtrace, one element each.
struct LogVisitor {
  KsVigilListUIBacktraceType* backtrace;
  uint32_t limit;
  llvm::SmallString<32> logbookName;
  uint32_t count = 0;

  void add(UDINT recordId, DINT eventId, llvm::StringRef description) {
    if (count >= kLimit) return;
    backtrace->RecordID[count] = recordId;
    backtrace->EventID[count] = eventId;
    ksvigil::ScreenText::toString(backtrace->Description[count], description);
    ksvigil::ScreenText::toString(backtrace->LogbookName[count], logbookName.str());
    ++count;
  }
};

class BacktraceReader final : public IFunction {
 public:
  BacktraceReader(UDINT handle, UDINT recordId, KsVigilListUIBacktraceType& backtrace, llvm::StringRef logbookName)
      : reader_(handle), recordId_(recordId), visitor_{&backtrace, kLimit, logbookName} {}

  int32_t execute() override {
    UDINT next = 0;
    Status s = reader_.readSelectedEntry_(recordId_, "en", visitor_, &next);
    while (!s.failed() && next != 0 && visitor_.count < visitor_.limit) {
      const UDINT record = next;
      next = 0;
      s = reader_.readSelectedEntry_(record, "en", visitor_, &next);
    }
    if (s.failed()) Log::event(s, BACKTRACE_READ_FAILED, KsLibrary::getName()).send();
    return s;
  }

 private:
  LogReader reader_;
  UDINT recordId_;
  LogVisitor visitor_;
};

}  // namespace

void startBacktrace(const KeyValueContainer* values, KsVigilListUIBacktraceType& backtrace,
                    llvm::function_ref<Status(IFunction*)> post) {
  if (values == nullptr) return;
  AttachedValuesVisitor start;
  // The linked log event is held for the start: the container keeps its reference.
  const Log::EventRef linked = values->logEvent();
  if (linked) {
    start.recordId = linked->recordId();
    start.logbookName = "$kest";
  } else {
    values->iterate(start);
  }
  if (start.recordId == 0 || start.logbookName.empty()) return;
  auto* job = new BacktraceReader(eventLogHandleGet(start.logbookName.c_str()), start.recordId, backtrace,
                                  start.logbookName.str());
  if (post(job).failed()) delete job;
}

}  // namespace KsAlarm
}  // namespace kest
