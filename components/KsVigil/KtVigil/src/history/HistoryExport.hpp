// The CSV export of an alarm history: the background job HistoryWriteProcess that
// writes every stored change, oldest first, into one file on a file device. The file
// name is the configured pattern printed with the present wall-clock time; without
// overwrite an existing name is numbered ("Alarms.csv" -> "Alarms_1.csv", up to 999).
//
// File format: the header "Time, Instance, Name, Code, Severity, AdditionalInformation1,
// AdditionalInformation2, Change, Message", then one line per change; fields joined by
// ", ", lines by CR LF, no line end after the last. A text field holding a comma, a
// double quote, CR or LF is written in double quotes with its quotes doubled, so that
// no text can shift the columns or start a line of its own.
//
// The history replays the entries it holds when the export starts, from a copy of its
// area: changes recorded meanwhile do not wait for the export and are not part of the
// file.
#pragma once
#include <cstdint>
#include <string>
#include "history/AlarmHistoryService.hpp"
#include "kest/Status.hpp"
#include "kest/file/File.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/storage/Stream.hpp"
#include "kest/text/TextSystem.hpp"
#include "llvm/ADT/StringRef.h"
#include "support/StringOStream.hpp"

namespace kest {
namespace KsAlarm {

// The text of a change kind in the "Change" column.
const char* changeToString(uint32_t kind);

// The output file: opened by init (numbering the name unless overwrite), written
// through a write buffer; flush closes it.
class ExportFile final : public Storage::IOutStream {
 public:
  static constexpr uint32_t MAX_NUMBER = 999;

  ExportFile(unsigned long bufferSize, bool overwrite) : file_(bufferSize), overwrite_(overwrite) {}
  ~ExportFile() override;

  // 0 when a file is open; else the file's error, or EV_EXPORT_OPEN_FAILED's status
  // when every numbered name is taken.
  Status init(const char* fileName, const char* deviceName);
  void write(const void* data, unsigned long length) override;
  void flush() override;

  const std::string& name() const { return name_; }
  // The file's failure (0 when none): set by an open, write or close that failed.
  Status error() const { return failure_; }

 private:
  bool exists_(const char* fileName, const char* deviceName);

  std::string name_;
  File file_;
  bool overwrite_;
  Status failure_ = 0;
};

// Writes one CSV line per change it is told.
class ChangeStreamWriter final : public IHistoryObserver {
 public:
  ChangeStreamWriter(Storage::IOutStream& out, TextSystem& texts, const char* timeStampPattern)
      : out_(out), texts_(texts), pattern_(timeStampPattern) {}

  void onNewTransaction(uint32_t transactionId, const SerializedChange& change, uint32_t oldestId) override;
  void onClearHistory() override {}

 private:
  void separator_();
  void field_(llvm::StringRef text);

  StringOStream out_;
  bool first_ = true;
  TextSystem& texts_;
  const char* pattern_;
  std::string message_;
};

class HistoryWriteProcess final : public IFunction {
 public:
  static constexpr unsigned long WRITE_BUFFER = 1024;

  // The patterns and the device are copied (a null text is empty); the registry and the
  // history are held by reference count, the text system must outlive the job.
  HistoryWriteProcess(IRegistry& registry, IAlarmHistoryService& history, TextSystem& texts, const char* device,
                      const char* fileNamePattern, const char* timeStampPattern, bool overwrite);

  // 0, or WRITE_EXPORT_FILE after its log event (0xC0901334 or 0xC0901335).
  int32_t execute() override;

 private:
  Tavik::Pointer<IRegistry> registry_;
  Tavik::Pointer<IAlarmHistoryService> history_;
  TextSystem& texts_;
  std::string device_;
  std::string fileNamePattern_;
  std::string timeStampPattern_;
  bool overwrite_;
};

}  // namespace KsAlarm
}  // namespace kest
