// The logger object of KsComLoggerUI: background setup, paging of the ring onto the
// screen's list, the search filter's parse jobs, and the orderly end (see
// LoggerUIFunc.hpp).
#include "LoggerUIFunc.hpp"
#include <algorithm>
#include <cstring>
#include <new>
#include "KsComInternal.hpp"
#include "kest/ComLookup.hpp"
#include "kest/EventArgs.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/Link.hpp"
#include "kest/Log.hpp"
#include "kest/Service.hpp"
#include "zr/pvconfig.h"

namespace kest {

namespace {

// Brings a logger up in the background, keeps its screen list current and takes it down again.
// init() posts the object itself as a job; execute() does the setup and publishes its end through
// setupDone_. After that, cyclic() either carries a changed search text through a posted parse or
// lets paging_() move the position and refill the rows. onNewLogEvent() changes the same position
// and refresh flag from the event side, which is why both sides work under the ring's critical
// section. exit() has to be repeated until it answers true before the object may be destroyed.
constexpr int32_t kPvNameFailed = statusWord(0xC0900641u);
constexpr const char* kSource = "kest.LoggerUI";
constexpr const char* kActivate = "kest.Component.Activate";

// A null link gives an empty pointer, so the constructor can build the entry filter before any
// link has been checked.
Tavik::Pointer<IRegistry> ksLinkRegistry(const KsComIdentType* link) {
  return link != nullptr ? ksLinkCast(*link) : Tavik::Pointer<IRegistry>();
}

}  // namespace

// The entry filter is parsed right here, but a constructor cannot return its status, so init()
// reports it. Without UIConnect the visitor gets a null list and take() fills no row.
LoggerUIFunc::LoggerUIFunc(KsComLoggerUI_typ* instance, uint32_t capacity, bool branch)
    : branch_(branch),
      capacity_(capacity),
      instance_(instance),
      // STRING[255]: at most 255 characters, whatever the application left in the field.
      filter_(ksLinkRegistry(instance->KsLink),
              llvm::StringRef(instance->EntryFilter, strnlen(instance->EntryFilter, sizeof instance->EntryFilter - 1)),
              branch),
      ring_(capacity),
      visitor_(instance->UIConnect != nullptr ? &instance->UIConnect->List : nullptr) {}

LoggerUIFunc::~LoggerUIFunc() {
  // The service the ring was subscribed to, even if it has left the registry since.
  if (events_) events_->unsubscribe(&ring_);
}

uint32_t LoggerUIFunc::entries() {
  Logg::RingLock guard(ring_);
  return ring_.count();
}

// Called again until it answers true. The first call stores the sizes, which execute() reads in
// the other context, and then posts the job. A faulty entry filter leaves initCalled_ set, so
// nothing is posted and later calls keep answering false, with the reason in status().
bool LoggerUIFunc::init(const Tavik::Pointer<IRegistry>& registry, uint32_t pageSize, uint32_t window) {
  if (!initCalled_) {
    initCalled_ = true;
    startState_ = Code::JOB_PENDING;
    if (filter_.parseStatus() != 0) {
      status_ = filter_.parseStatus();
      return false;
    }
    registry_ = registry;
    initPage_ = pageSize;
    initWindow_ = window;
    IComService* com = kscom::getCom();
    // Running before the post, so that a job dropped unrun is seen as ended.
    setupResult_.reset();
    setupResult_.markRunning();
    if (com != nullptr && com->post(this, &setupToken_, 0, 0) >= 0) {
      setupPosted_ = true;
    } else {
      setupResult_.reset();
      initCalled_ = false;  // refused: posted again on the next call
      startState_ = 0;
    }
  }
  // The acquire pairs with the release at the end of execute(). Once true is read here, the name,
  // registry and page size written there are visible too.
  if (setupDone_.load(std::memory_order_acquire)) {
    startState_ = 0;
    return true;
  }
  return false;
}

// setupPosted_ keeps exit() from waiting for a job that was never accepted, for example after a
// faulty entry filter.
bool LoggerUIFunc::setupInFlight_() const { return setupPosted_ && !setupResult_.hasEnded(); }

// Problems with the name, registry or event service do not stop the setup: every path reaches
// setupDone_. A true from init() therefore means that the setup has ended, not that each step
// succeeded.
int32_t LoggerUIFunc::execute() {
  setupRan_ = true;
  Tavik::Pointer<IRegistry> main = kscom::findRootRegistry("kest.Com.Main");

  // The instance name: the process variable's name, ':' replaced by '_'.
  auto names = kscom::findService<IPVNameService>("kest.Com.PVName");
  if (!names) {
    name_ = "KsComLoggerUI";
    Internal::sendWith(Log::event(Code::SERVICE_NOT_FOUND, kSource), "kest.Com.PVName");
  } else {
    char buffer[256] = {};
    const int32_t st = names->getName(buffer, sizeof buffer, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance_)), 0, 1);
    if (st >= 0) {
      buffer[sizeof buffer - 1] = '\0';
      name_ = buffer;
      // For example, "Visu:Logger" becomes "Visu_Logger".
      std::replace(name_.begin(), name_.end(), ':', '_');
    } else {
      name_ = "KsComLoggerUI";
      Log::event(st, kPvNameFailed, kSource).send();
    }
  }
  if (name_.empty()) name_ = "KsComLoggerUI";

  // The parent: the linked registry when the link is sound, else the main registry.
  Tavik::Pointer<IRegistry> parent;
  if (instance_->KsLink == nullptr || Internal::ensureKsLinkIsValid(instance_->KsLink, parent) != 0 || !parent)
    parent = main;

  auto factory = kscom::findService<IRegistryFactory>("kest.Com.Factory");
  if (!factory) {
    Internal::sendWith(Log::event(Code::SERVICE_NOT_FOUND, kActivate), "kest.Com.Factory");
  } else if (parent) {
    Tavik::Pointer<IRegistry> taken;
    // A name already taken below the parent is reported, and the logger then runs without a
    // registry of its own.
    parent->child(taken, name_.c_str());
    if (taken) {
      Internal::sendWith(Log::event(Code::CHILD_NAME_IN_USE, parent), name_.c_str(), Internal::nameOf(parent.get()));
    } else {
      Tavik::Pointer<IRegistry> own;
      // An existing registry of this name is reused. created stays false for it, so a failed
      // registration does not give back something that was not made here.
      factory->find(own, name_.c_str());
      bool created = false;
      if (!own) {
        factory->create(own, name_.c_str(), 1);
        created = static_cast<bool>(own);
      }
      if (!own) {
        Internal::sendWith(Log::event(Code::REGISTRY_CREATE, parent), name_.c_str());
      } else {
        const int32_t st = parent->registerService(Tavik::Pointer<IService>(own.get()), nullptr);
        if (st < 0) {
          Internal::sendWith(Log::event(st, Code::REGISTER_FAILED, kActivate), Internal::nameOf(own.get()),
                             Internal::nameOf(parent.get()));
          // A registry made here and never registered goes back, so its name stays free.
          if (created) factory->takeBack(own);
        } else {
          registry_ = own;
          ownRegistry_ = true;
        }
      }
    }
  }

  addFaceplateConnection(name_.c_str(), instance_);

  // Filter and listener first: no event reaches the ring unfiltered.
  ring_.setFilter(&filter_);
  ring_.setListener(this);
  if (auto events = kscom::findService<IEventService>("kest.Com.Event")) {
    // Kept only after a successful subscription, so the destructor undoes nothing that was not
    // done.
    if (events->subscribe(&ring_) >= 0) events_ = events;
  }

  {
    // The ring is already subscribed, so onNewLogEvent() may be using page_ at this moment.
    Logg::RingLock guard(ring_);
    page_ = static_cast<int32_t>(initPage_);
    window_ = static_cast<int32_t>(initWindow_);
    visitor_.setPageSize(page_);
  }
  setupDone_.store(true, std::memory_order_release);
  return 0;
}

// The result is marked running before the post, because the job may end before post() returns. The
// job holds its own copy of the text, so the screen may change the field meanwhile. After an
// accepted post the communication service owns the job; otherwise it is deleted here.
void LoggerUIFunc::postSearchFilter_(KsComLoggerUIConnectType& ui) {
  visitor_.searchError = 0;
  visitor_.result.markRunning();
  visitor_.parseText.assign(ui.SearchFilter, strnlen(ui.SearchFilter, sizeof ui.SearchFilter - 1));
  using Job = AsyncCaller::InstanceWithParamObj<LogEntryVisitor>;
  IComService* com = kestCom::get();
  Job* job = new Job(&visitor_, &LogEntryVisitor::parseSearchFilter, visitor_.parseText, &visitor_.result);
  if (job == nullptr || com == nullptr || com->post(job, nullptr, 1, 0) < 0) {
    delete job;               // unrun: tells the result aborted
    visitor_.result.reset();  // tried again on the next call
    return;
  }
  visitor_.parseRunning = true;
}

// A new search text takes several calls. One posts the parse and shows REFRESH, a later one finds
// it completed and sets filterApplied, and the next empties the list, shows IDLE and pages with
// the new filter. Without UIConnect only the entry count is updated.
void LoggerUIFunc::cyclic() {
  KsComLoggerUIConnectType* ui = instance_->UIConnect;
  bool counted = false;  // the paging read the entry count already
  uint32_t count = 0;
  if (ui != nullptr) {
    LogEntryVisitor& v = visitor_;
    if (v.filterApplied) {
      ui->Status = ksCOM_LOGGERUI_IDLE;
      std::memset(&ui->List, 0, sizeof ui->List);
      Logg::RingLock guard(ring_);
      refresh_ = true;
    }
    if (v.filterFailed) {
      ui->Status = ksCOM_LOGGERUI_ERROR;
      std::memset(&ui->List, 0, sizeof ui->List);
    }
    switch (v.result.state()) {
      case AsyncState::COMPLETED:
        v.appliedText = v.parseText;
        v.result.reset();
        v.parseRunning = false;
        v.filterApplied = true;
        break;
      case AsyncState::FAILED:
      case AsyncState::ABORTED:
        // The failed text counts as applied too; otherwise it would differ from the screen's text
        // and be posted again and again.
        v.appliedText = v.parseText;
        v.searchError = v.result.status();
        v.result.reset();
        v.parseRunning = false;
        v.filterFailed = true;
        break;
      case AsyncState::IDLE: {
        const llvm::StringRef screen(ui->SearchFilter, strnlen(ui->SearchFilter, sizeof ui->SearchFilter - 1));
        if (screen != v.appliedText.str()) {
          postSearchFilter_(*ui);
        } else {
          v.filterApplied = false;
          v.filterFailed = false;
          if (v.searchError == 0) {
            count = paging_(*ui);
            counted = true;
          }
        }
        break;
      }
      default:
        break;
    }
    // Comes after the switch, so a parse posted in this very call already shows as REFRESH.
    if (v.parseRunning) ui->Status = ksCOM_LOGGERUI_REFRESH;
  }
  instance_->Info.CurrentBufferEntries = static_cast<UINT>(counted ? count : entries());
}

// Gives the visible part of the ring in percent, with the newest entry at 100. With n = 100, p =
// 10 and s = 20 the range is 70 to 90. Five entries on a page of 20 give 0 to 100, and an empty
// ring gets the same without a division by zero.
void LoggerUIFunc::computeRange_(KsComLoggerUIConnectType& ui, int32_t n, int32_t p, int32_t s) {
  if (n == 0) {
    ui.List.RangeStart = 0.0f;
    ui.List.RangeEnd = 100.0f;
    return;
  }
  const double total = n;
  double start = (n - p < s) ? 0.0 : (n - p - s) * 100.0 / total;
  if (start > 100.0) start = 100.0;
  ui.List.RangeStart = static_cast<REAL>(start);
  ui.List.RangeEnd = p == 0 ? 100.0f : static_cast<REAL>((n - p) * 100.0 / total);
}

uint32_t LoggerUIFunc::paging_(KsComLoggerUIConnectType& ui) {
  Logg::RingLock guard(ring_);
  const int32_t n = static_cast<int32_t>(ring_.count());
  const int32_t s = page_;
  const int32_t w = window_;
  // The highest position that still fills a page: 80 for 100 entries and a page of 20, and 0 when
  // all entries fit.
  const int32_t last = std::max(n - s, 0);
  int32_t p = pos_;
  if (n != seen_) {
    bool lowered = false;
    if (p > 0) {
      const int32_t q = std::min(p, last);
      lowered = q < p;
      p = q;
      pos_ = p;
    }
    computeRange_(ui, n, p, s);
    seen_ = n;
    // The position had to come down, as after clear(). The list is refilled at once, and buttons
    // pressed meanwhile stay set for the next call.
    if (lowered) {
      refreshList_();
      return static_cast<uint32_t>(n);
    }
  }
  KsComLoggerUILoggerListType& list = ui.List;
  // Up moves towards newer entries. A page step keeps w rows in view: with s = 20 and w = 2 it
  // moves by 18. It may overshoot, as from 75 to 93 with 100 entries, and the clamp below brings
  // it back to 80.
  if (list.PageUp && p > 0) p -= (s - w);
  if (list.StepUp && p > 0) p -= 1;
  if (list.PageDown && p < n - s) p += (s - w);
  if (list.StepDown && p < n - s) p += 1;
  // Cleared even when no move was possible, so one press acts once.
  list.PageUp = list.PageDown = list.StepUp = list.StepDown = 0;
  if (p != pos_ || refresh_) {
    p = std::max(0, std::min(p, last));
    pos_ = p;
    computeRange_(ui, n, p, s);
    refresh_ = false;
    refreshList_();
  }
  return static_cast<uint32_t>(n);
}

// The caller holds the ring's critical section. The walk ends as soon as the page is full, so the
// rest of the ring is not visited.
void LoggerUIFunc::refreshList_() {
  visitor_.startRefresh();
  ring_.iterEntriesUntil(static_cast<uint32_t>(pos_), visitor_, [this] { return visitor_.pageFull(); });
}

void LoggerUIFunc::onNewLogEvent() {
  // Called by the ring with its critical section held.
  if (pos_ > 0) pos_ += 1;
  else refresh_ = true;
  const int32_t n = static_cast<int32_t>(ring_.count());
  pos_ = std::min(std::max(pos_, 0), std::max(n - page_, 0));
}

// Clearing searchError lets cyclic() page again after a failed search filter.
void LoggerUIFunc::reset() {
  visitor_.searchError = 0;
  status_ = 0;
}

// One lock covers the ring, the list and the flag, so no new event falls between them. The next
// paging_() brings the position back to 0.
void LoggerUIFunc::clear() {
  Logg::RingLock guard(ring_);
  ring_.clear();
  if (instance_->UIConnect != nullptr) std::memset(&instance_->UIConnect->List, 0, sizeof instance_->UIConnect->List);
  refresh_ = true;
}

// Waiting comes first because the setup job writes the name and registry used below. The two flags
// make each later step run once, however often exit() is called.
bool LoggerUIFunc::exit() {
  // Posted work still holds this object: wait until it has run or was dropped.
  if (setupInFlight_() || visitor_.result.isRunning()) return false;
  if (!faceplateRemoved_) {
    faceplateRemoved_ = true;
    if (setupRan_) removeFaceplateConnection(name_.c_str());
  }
  if (ownRegistry_) {
    // The factory removes the registry; 0x9000FFFF: not finished yet, answered once
    // (the next call finds no registry of its own). Without the factory it stays.
    ownRegistry_ = false;
    Tavik::Pointer<IRegistry> own = static_cast<Tavik::Pointer<IRegistry>&&>(registry_);
    auto factory = kscom::findService<IRegistryFactory>("kest.Com.Factory");
    const int32_t st = factory ? factory->remove(own) : 0;
    // The reference is dropped before either answer, so this object does not keep the removed
    // registry alive.
    own.reset();
    if (st == IRegistryFactory::kRemovePending) return false;
  }
  return true;
}

}  // namespace kest
