// The receivers of every status that the recipe engine reports while it saves, loads
// or walks a variable. The caller attaches its texts to the returned log event and
// sends it; an empty event takes nothing and sends nothing.
//
// LoggingStatusListener logs on behalf of its registry (or its source name without
// one) and keeps the outcome: the last status reported, or the first error once one
// was reported. VoidStatusListener discards everything.
#pragma once
#include "kest/platform/IRegistry.hpp"
#include "kest/Log.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/Status.hpp"
#include "llvm/ADT/SmallString.h"

namespace kest {
namespace KsRecipe {

class StatusListener {
 public:
  StatusListener() = default;
  virtual ~StatusListener() {}
  StatusListener(const StatusListener&) = delete;
  StatusListener& operator=(const StatusListener&) = delete;

  virtual Log::EventRef handleStatus(Status origin, Status status) = 0;

  Log::EventRef event(Status origin, Status status) { return handleStatus(origin, status); }
  Log::EventRef event(Status status) { return handleStatus(0, status); }

  // The item being processed (set by the value writer of a load).
  llvm::SmallString<256> itemName;
};

class LoggingStatusListener : public StatusListener {
 public:
  explicit LoggingStatusListener(const char* source) : source(source) {}
  Log::EventRef handleStatus(Status origin, Status status) override;

  const char* source;                   // not owned
  Tavik::Pointer<IRegistry> registry;   // empty unless the owner sets it
  Status keptStatus = 0;

 private:
  friend class ReportBound;
  bool bounded_ = false;
  uint32_t reportLimit_ = 0;
  uint32_t reported_ = 0;
  uint32_t withheld_ = 0;
};

// Bounds the events of a listener while it lives: at most `limit` are logged; the
// others still decide the outcome. Its end logs WRN_LOAD_WITH_WARN with the number of
// faults withheld and the file's name, when there were any.
class ReportBound {
 public:
  static constexpr uint32_t kFaultsReported = 10;
  ReportBound(LoggingStatusListener& listener, const char* fileName, uint32_t limit = kFaultsReported);
  ~ReportBound();
  ReportBound(const ReportBound&) = delete;
  ReportBound& operator=(const ReportBound&) = delete;

 private:
  LoggingStatusListener& listener_;
  const char* fileName_;
};

class VoidStatusListener : public StatusListener {
 public:
  Log::EventRef handleStatus(Status, Status) override { return Log::EventRef(); }
};

}  // namespace KsRecipe
}  // namespace kest
