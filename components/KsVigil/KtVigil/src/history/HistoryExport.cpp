// The CSV export job, its output file and its line writer.
#include "history/HistoryExport.hpp"
#include "history/HistoryStatus.hpp"
#include "history/SerializedChange.hpp"
#include "kest/Log.hpp"
#include "support/KeyValueTextArguments.hpp"
#include "time/Clocks.hpp"
#include "time/TimeText.hpp"

namespace kest {
namespace KsAlarm {

namespace {
// The order must match the order in which onNewTransaction writes its fields; nothing else ties
// the two together.
const char* const kColumns[] = {"Time",     "Instance", "Name",   "Code",   "Severity", "AdditionalInformation1",
                                "AdditionalInformation2", "Change", "Message"};

bool needsQuotes(llvm::StringRef text) { return text.find_first_of(",\"\r\n") != llvm::StringRef::npos; }
// A text a spreadsheet would evaluate as a formula.
bool looksLikeFormula(llvm::StringRef text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

void logFailure(const Tavik::Pointer<IRegistry>& registry, Status origin, int32_t status, const ExportFile& file,
                const std::string& device) {
  Log::EventRef event = Log::event(origin, status, registry);
  // An empty reference must not be dereferenced by the attach calls below.
  if (event.empty()) return;
  event->attach(file.name().c_str());
  event->attach(device.c_str());
  event.send();
}
}  // namespace

const char* changeToString(uint32_t kind) {
  switch (kind) {
    case 2: return "Inactive -> Active";
    case 3: return "Active -> Inactive";
    case 4: return "Unacknowledged -> Acknowledged";
    case 5: return "Acknowledged -> Unacknowledged";
    case 6: return "Reactivate";
    default: return "Unknown";
  }
}

ExportFile::~ExportFile() {
  if (file_.isOpen()) file_.close();
}

// Probes by opening, so any failure to open counts as absent. A successful probe leaves file_
// open, which is why init() closes it when the numbers run out.
bool ExportFile::exists_(const char* fileName, const char* deviceName) {
  return !file_.open(fileName, deviceName, true).failed();
}

Status ExportFile::init(const char* fileName, const char* deviceName) {
  name_ = fileName;
  if (overwrite_) {
    failure_ = file_.create(fileName, deviceName, true).failed() ? file_.error() : Status(0);
    return failure_;
  }
  if (!exists_(fileName, deviceName)) {
    failure_ = file_.create(fileName, deviceName, false).failed() ? file_.error() : Status(0);
    return failure_;
  }
  // The number goes before the last dot: "Alarms.old.csv" becomes "Alarms.old_1.csv". A name
  // without a dot just gets the number at its end.
  const size_t dot = name_.rfind('.');
  const std::string base = dot == std::string::npos ? name_ : name_.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name_.substr(dot);
  for (uint32_t n = 1; n <= MAX_NUMBER; ++n) {
    const std::string candidate = base + "_" + std::to_string(n) + extension;
    if (exists_(candidate.c_str(), deviceName)) continue;
    // Keeps the name really used, so that a logged failure names this file and not the first
    // choice.
    name_ = candidate;
    failure_ = file_.create(candidate.c_str(), deviceName, false).failed() ? file_.error() : Status(0);
    return failure_;
  }
  if (file_.isOpen()) file_.close();
  failure_ = HistoryStatus::EV_EXPORT_OPEN_FAILED;
  return failure_;
}

void ExportFile::write(const void* data, unsigned long length) {
  // The first failure sticks: later writes are dropped, and error() still tells the original cause
  // at the end of the export.
  if (failure_.failed() || !file_.isOpen()) return;
  if (file_.write(data, length).failed()) failure_ = file_.error();
}

// Closes the file, so writes after it are ignored. An error from closing is recorded only when no
// write failed before.
void ExportFile::flush() {
  if (!file_.isOpen()) return;
  const Status closed = file_.close();
  if (closed.failed() && !failure_.failed()) failure_ = file_.error().failed() ? file_.error() : closed;
}

void ChangeStreamWriter::separator_() {
  if (first_) first_ = false;
  else out_ << llvm::StringRef(", ");
}

// A text field: quoted (the quote right after the separator's blank, inner quotes
// doubled) when it holds a comma, a quote or a line end, and led by a "'" when it
// would start a formula.
void ChangeStreamWriter::field_(llvm::StringRef text) {
  separator_();
  // Judged on the raw text and written inside the quotes, so a quoted field still begins with the
  // "'".
  const llvm::StringRef guard = looksLikeFormula(text) ? llvm::StringRef("'") : llvm::StringRef();
  if (!needsQuotes(text)) {
    out_ << guard << text;
    return;
  }
  out_ << llvm::StringRef("\"") << guard;
  size_t from = 0;
  for (size_t q = text.find('"'); q != llvm::StringRef::npos; q = text.find('"', q + 1)) {
    // The slice includes the quote found and a second one follows. For a"b it writes a" and then
    // ", and the rest and closing quote complete "a""b".
    out_ << text.slice(from, q + 1) << llvm::StringRef("\"");
    from = q + 1;
  }
  out_ << text.substr(from) << llvm::StringRef("\"");
}

void ChangeStreamWriter::onNewTransaction(uint32_t, const SerializedChange& change, uint32_t) {
  // The line end comes before each row, because the header is written without one; the last row
  // therefore ends without a line end.
  out_ << Internal::LineEndingTag();
  first_ = true;
  char time[128];
  const unsigned int n = printTime(time, AlarmTimePoint(Milliseconds(change.time)), pattern_);
  field_(llvm::StringRef(time, n));
  separator_();
  // Numbers and the change text bypass field_: they need no quoting, and a minus sign must not get
  // the "'" guard.
  out_ << change.instanceId;
  field_(change.name);
  separator_();
  out_ << change.code;
  separator_();
  out_ << change.severity;
  field_(change.additionalInformation1);
  field_(change.additionalInformation2);
  separator_();
  out_ << changeToString(change.kind);
  Status st;
  // The attached values are optional; without them the message is formatted with no arguments.
  if (change.values) {
    KeyValueTextArgumentProvider arguments(*change.values);
    st = texts_.formatText(change.message, message_, arguments);
  } else {
    st = texts_.formatText(change.message, message_);
  }
  // A message that cannot be formatted is exported raw, so the row keeps all its columns.
  field_(st.failed() ? llvm::StringRef(change.message) : llvm::StringRef(message_));
}

HistoryWriteProcess::HistoryWriteProcess(IRegistry& registry, IAlarmHistoryService& history, TextSystem& texts,
                                         const char* device, const char* fileNamePattern,
                                         const char* timeStampPattern, bool overwrite)
    : registry_(&registry), history_(&history), texts_(texts), device_(device ? device : ""),
      fileNamePattern_(fileNamePattern ? fileNamePattern : ""),
      timeStampPattern_(timeStampPattern ? timeStampPattern : ""), overwrite_(overwrite) {}

int32_t HistoryWriteProcess::execute() {
  char name[512];
  // The pattern is expanded when the job runs, so the name carries the time of the export and not
  // that of the request.
  printTime(name, HighResolutionClock::now(), fileNamePattern_.c_str());
  ExportFile file(WRITE_BUFFER, overwrite_);
  if (file.init(name, device_.c_str()).failed()) {
    logFailure(registry_, file.error(), HistoryStatus::EV_EXPORT_OPEN_FAILED, file, device_);
    return HistoryStatus::WRITE_EXPORT_FILE;
  }
  {
    // The inner block ends this stream before the writer is built over the same file, so the two
    // never write in turns.
    StringOStream header(file);
    for (size_t i = 0; i < sizeof kColumns / sizeof kColumns[0]; ++i) {
      if (i != 0) header << llvm::StringRef(", ");
      header << kColumns[i];
    }
  }
  const char* pattern = timeStampPattern_.empty() ? TIME_FORMAT : timeStampPattern_.c_str();
  ChangeStreamWriter writer(file, texts_, pattern);
  // The writer is a local and the file is closed right after, so the whole replay has to happen
  // inside this call.
  history_->subscribe(writer, HistorySubscriptionKind::REPLAY_ONLY);
  file.flush();
  // Rows report no errors of their own; this one check after closing covers the header, every row
  // and the close.
  if (file.error().failed()) {
    logFailure(registry_, file.error(), HistoryStatus::EV_EXPORT_WRITE_FAILED, file, device_);
    return HistoryStatus::WRITE_EXPORT_FILE;
  }
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
