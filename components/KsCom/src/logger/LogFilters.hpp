// The two uses of the filter language in the logger block:
//  - LogEventFilter, the entry filter: decides in the event delivery context which log
//    events enter the ring, by the component's registry (the component alone, or with
//    the branch flag every registry below it) and by the five filter elements;
//  - LogEntryVisitor, the search filter: parsed in the background context whenever the
//    screen's filter text changes, applied in the cyclic task while the visitor fills
//    the rows of the screen's list from the ring.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include "EventLogger.hpp"
#include "FilterLanguage.hpp"
#include "KsComLogger.h"
#include "kest/AsyncResult.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/PlatformHeap.hpp"
#include "kest/Service.hpp"
#include "llvm/ADT/SmallString.h"

namespace kest {

class LogEventFilter final : public Logg::IEventFilter {
 public:
  // Parses `text` at once; its status is parseStatus().
  LogEventFilter(const Tavik::Pointer<IRegistry>& registry, llvm::StringRef text, bool branch);
  bool checkEvent(Event& event) override;
  int32_t parseStatus() const { return parseStatus_; }
  const FilterElements& elements() const { return elements_; }

 private:
  bool inScope_(IRegistry& filterRegistry, IRegistry& eventRegistry);

  WeakServiceRef<IRegistry> registry_;
  bool branch_;
  int32_t parseStatus_ = 0;
  FilterElements elements_;
};

// Reports whether a registry of the event registry's name lies below the filter's.
class CallbackScan final : public IServiceCallback {
 public:
  explicit CallbackScan(const char* eventRegistryName) : name_(eventRegistryName) {}
  void onService(KV::IAbstractService* service) override;
  bool found() const { return found_; }

 private:
  const char* name_;
  bool found_ = false;
};

class LogEntryVisitor final : public Logg::ILogEntryVisitor {
 public:
  explicit LogEntryVisitor(KsComLoggerUILoggerListType* list) : list_(list) {}

  // Background context: parses the search filter and reports through `result`.
  void parseSearchFilter(const std::string& text, IAsyncResult& result);
  void onEntry(const Logg::ILogEntry& entry) override { take(entry); }
  // The row of one entry when it passes the search filter; called with the ring's own
  // entries, the entry's fields are read without a virtual call.
  template <class Entry>
  void take(const Entry& entry);
  // The status part of the search filter alone: an entry whose status fails is not taken.
  bool passesStatus(int32_t status) const {
    if (((severities_ >> (static_cast<uint32_t>(status) >> 30)) & 1u) == 0) return false;
    return severityOnly_ || elements_.matchStatus(status);
  }

  void setPageSize(int32_t size) { pageSize_ = size; }
  int32_t pageSize() const { return pageSize_; }
  // Before each walk: the rows start again, and the status part of the filter is put in
  // the form the walk asks (the severities that pass, and whether more than the
  // severity is tested).
  void startRefresh();
  int32_t rows() const { return rows_; }
  // No further entry can fill a row in this refresh.
  bool pageFull() const { return pageSize_ < 1 || rows_ >= pageSize_ || rows_ >= KSCOM_LOGGERUI_ROWS; }
  const FilterElements& elements() const { return elements_; }

  // The search filter's state, read and written by the logger's cyclic work.
  std::string parseText;                    // the text handed to the running parse
  AsyncResultSource<> result;               // the running parse's end
  llvm::SmallString<256> appliedText;       // the text parsed last
  int32_t searchError = 0;
  bool filterApplied = false;
  bool filterFailed = false;
  bool parseRunning = false;

 private:
  void fillRow_(int32_t status, const char* origin, const char* message, uint32_t epoch, int32_t microseconds);

  int32_t pageSize_ = -1;
  int32_t rows_ = 0;
  uint8_t severities_ = 0xF;   // bit s: severity s passes the filter's severity element
  bool severityOnly_ = false;  // no element but the severity tests a status
  KsComLoggerUILoggerListType* list_;
  FilterElements elements_;
};

template <class Entry>
void LogEntryVisitor::take(const Entry& entry) {
  if (pageSize_ < 1 || rows_ >= pageSize_ || rows_ >= KSCOM_LOGGERUI_ROWS || list_ == nullptr) return;
  const int32_t status = entry.errorCode();
  if (!elements_.matchStatus(status)) return;
  const char* origin = entry.origin();
  if (!elements_.component.matches(origin)) return;
  fillRow_(status, origin, entry.message(), entry.epoch(), entry.timeMicroSec());
}

namespace AsyncCaller {

// A background job calling a member operation of an object with a text and a result
// token. Owned by the communication service, which deletes it after it ran; a job
// dropped unrun tells its result aborted, so the poster learns that it has ended.
template <class T>
class InstanceWithParamObj final : public IFunction, public Internal::PlatformHeapObject {
 public:
  using Operation = void (T::*)(const std::string&, IAsyncResult&);
  InstanceWithParamObj(T* object, Operation op, std::string text, AsyncResultSource<>* source)
      : object_(object), op_(op), text_(static_cast<std::string&&>(text)), token_(source) {}
  ~InstanceWithParamObj() override {
    if (!ran_) token_.aborted();
  }
  int32_t execute() override {
    ran_ = true;
    (object_->*op_)(text_, token_);
    return 0;
  }

 private:
  T* object_;
  Operation op_;
  std::string text_;
  AsyncResultToken<> token_;
  bool ran_ = false;
};

}  // namespace AsyncCaller
}  // namespace kest
