// kest::LoggerUIFunc: the logger object behind one enabled KsComLoggerUI block. It owns
// the entry filter, the ring and the search-filter visitor, does the block's setup in
// the background context (own registry below the component, faceplate connection,
// subscription of the ring), and pages the ring onto the screen's list each cycle.
//
// Lifetime: the block destroys the logger only after exit() answered TRUE, and exit()
// answers FALSE while the posted setup or a posted search-filter parse has not ended
// (run, or dropped by the communication service), so no background work outlives it.
// The view (position, refresh flag) is shared with the ring's listener call and is
// read and written only under the ring's critical section.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include "EventLogger.hpp"
#include "KsComLogger.h"
#include "LogFilters.hpp"
#include "kest/AsyncResult.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/PlatformHeap.hpp"

namespace kest {

class LoggerUIFunc final : public Logg::ILogEventListener, public IFunction, public Internal::PlatformHeapObject {
 public:
  static constexpr uint32_t kMaxPage = KSCOM_LOGGERUI_ROWS;

  LoggerUIFunc(KsComLoggerUI_typ* instance, uint32_t capacity, bool branch);
  ~LoggerUIFunc() override;
  LoggerUIFunc(const LoggerUIFunc&) = delete;
  LoggerUIFunc& operator=(const LoggerUIFunc&) = delete;

  bool init(const Tavik::Pointer<IRegistry>& registry, uint32_t pageSize, uint32_t window);
  int32_t execute() override;
  void cyclic();
  void reset();
  void clear();
  void onNewLogEvent() override;
  bool exit();

  int32_t status() const { return status_; }
  const char* instanceName() const { return name_.c_str(); }
  uint32_t entries();

  // Kept for the block between calls.
  bool prevClear = false;
  bool prevClearUI = false;
  bool prevErrorReset = false;
  bool started = false;
  uint32_t requestedPage = 0;
  uint32_t requestedWindow = 0;
  uint32_t maxPage = kMaxPage;
  KsComIdentType* linkAtStart = nullptr;

 private:
  void refreshList_();
  // The ring's entry count, read under the same lock as the paging.
  uint32_t paging_(KsComLoggerUIConnectType& ui);
  void computeRange_(KsComLoggerUIConnectType& ui, int32_t n, int32_t p, int32_t s);
  void postSearchFilter_(KsComLoggerUIConnectType& ui);
  bool setupInFlight_() const;

  [[maybe_unused]] bool branch_;
  Tavik::Pointer<IRegistry> registry_;
  bool ownRegistry_ = false;
  [[maybe_unused]] uint32_t capacity_;
  uint32_t initPage_ = 0;
  uint32_t initWindow_ = 0;
  int32_t status_ = 0;
  std::string name_;
  KsComLoggerUI_typ* instance_;
  LogEventFilter filter_;
  Logg::EventLogger ring_;
  LogEntryVisitor visitor_;
  // The view; guarded by the ring's critical section.
  int32_t pos_ = 0;
  int32_t page_ = 0;
  bool refresh_ = true;
  int32_t window_ = 0;
  int32_t seen_ = 0;
  // The setup.
  int32_t startState_ = 0;
  bool initCalled_ = false;
  bool setupPosted_ = false;
  std::atomic<bool> setupDone_{false};
  AsyncResultSource<> setupResult_;
  AsyncResultToken<> setupToken_{&setupResult_};
  Tavik::Pointer<IEventService> events_;  // the service the ring is subscribed to
  bool setupRan_ = false;
  bool faceplateRemoved_ = false;
};

// The faceplate connection of a logger's instance (see LoggerFaceplate.cpp).
void addFaceplateConnection(const char* instanceName, KsComLoggerUI_typ* instance);
void removeFaceplateConnection(const char* instanceName);

}  // namespace kest
