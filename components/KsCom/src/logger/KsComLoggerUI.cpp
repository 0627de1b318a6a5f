// The exported block KsComLoggerUI: a small state machine of its own (0 idle, 3 logger
// exists, 4 shutting down) around the logger object, which it creates when Enable
// rises, starts once the logger's background setup has run, drives once per cycle,
// and destroys only after the logger's exit has finished (its posted work ended).
#include <cstring>
#include <exception>
#include <new>
#include "KsComInternal.hpp"
#include "KsComLogger.h"
#include "LoggerUIFunc.hpp"
#include "kest/Link.hpp"
#include "kest/Status.hpp"

namespace kest {

namespace {

constexpr UDINT kIdle = 0;
constexpr UDINT kActive = 3;
constexpr UDINT kShuttingDown = 4;

class KsComLoggerUIFB {
 public:
  explicit KsComLoggerUIFB(KsComLoggerUI_typ* inst) : fb_(inst) {}
  void operator()();

 private:
  LoggerUIFunc* logger() const {
    return reinterpret_cast<LoggerUIFunc*>(static_cast<uintptr_t>(__atomic_load_n(&fb_->Internal[0], __ATOMIC_ACQUIRE)));
  }
  void setLogger(LoggerUIFunc* l, UDINT state) {
    __atomic_store_n(&fb_->Internal[0], static_cast<UDINT>(reinterpret_cast<uintptr_t>(l)), __ATOMIC_RELEASE);
    __atomic_store_n(&fb_->Internal[1], state, __ATOMIC_RELEASE);
  }
  void resetOutputs() {
    fb_->Active = 0;
    fb_->Error = 0;
    fb_->StatusID = 0;
    fb_->Info.CurrentBufferEntries = 0;
    std::memset(&fb_->Info.Diag, 0, sizeof fb_->Info.Diag);
  }
  void setError(int32_t status) {
    fb_->Error = 1;
    fb_->StatusID = status;
    kscom::fillStatusRecord(fb_->Info.Diag.StatusID, status);
  }
  // UIConnect and, when connected, KsLink: 0 or the status to show. A sound link to a
  // registry that is gone is refused too: the logger must not widen to the whole tree.
  int32_t checkInputs() const {
    if (fb_->UIConnect == nullptr) return ksCOM_ERR_MISSING_UICONNECT;
    if (fb_->KsLink != nullptr) {
      const Status st = isLinkValid(fb_->KsLink);
      if (st != 0) return st;
      if (!ksLinkCast(*fb_->KsLink)) return Code::ERR_ACTIVATION;
    }
    return 0;
  }
  void start(LoggerUIFunc& l);
  void run(LoggerUIFunc& l);

  KsComLoggerUI_typ* fb_;
};

void KsComLoggerUIFB::operator()() {
  UDINT state = __atomic_load_n(&fb_->Internal[1], __ATOMIC_ACQUIRE);
  LoggerUIFunc* l = logger();
  if (state == kShuttingDown) {
    if (l != nullptr && !l->exit()) return;
    if (fb_->UIConnect != nullptr) std::memset(fb_->UIConnect, 0, sizeof *fb_->UIConnect);
    setLogger(nullptr, kIdle);
    resetOutputs();
    delete l;
    return;
  }
  if (state != kIdle && (state != kActive || l == nullptr)) {
    resetOutputs();
    setLogger(nullptr, kIdle);
    state = kIdle;
  }
  if (state == kIdle) {
    if (!fb_->Enable) {
      resetOutputs();
      return;
    }
    if (const int32_t st = checkInputs()) {
      setError(st);
      return;
    }
    resetOutputs();
    std::memset(fb_->UIConnect, 0, sizeof *fb_->UIConnect);
    try {
      l = new LoggerUIFunc(fb_, fb_->BufferSize == 0 ? 100u : fb_->BufferSize,
                           fb_->Scope == ksCOM_CONFIG_SCOPE_BRANCH);
    } catch (const std::exception&) {
      l = nullptr;  // the kernel refused the ring's lock or the heap its entries
    }
    if (l == nullptr) {
      setError(Code::ERR_ACTIVATION);
      return;
    }
    l->prevClear = fb_->Clear != 0;
    l->prevClearUI = fb_->UIConnect->Clear != 0;
    l->prevErrorReset = fb_->ErrorReset != 0;
    l->started = false;
    l->requestedPage = fb_->UISetup.LoggerListSize;
    l->requestedWindow = fb_->UISetup.LoggerScrollWindow;
    l->maxPage = LoggerUIFunc::kMaxPage;
    l->linkAtStart = fb_->KsLink;
    setLogger(l, kActive);
  }
  if (!fb_->Enable) {
    __atomic_store_n(&fb_->Internal[1], kShuttingDown, __ATOMIC_RELEASE);
    return;
  }
  if (!l->started) start(*l);
  else run(*l);
}

void KsComLoggerUIFB::start(LoggerUIFunc& l) {
  if (l.status() != 0) {
    setError(l.status());
    return;
  }
  if (const int32_t st = checkInputs()) {
    setError(st);
    return;
  }
  const uint32_t page = l.requestedPage < l.maxPage ? l.requestedPage : l.maxPage;
  uint32_t window = l.requestedWindow;
  if (page != 0 && window > page - 1) window = page - 1;
  Tavik::Pointer<IRegistry> linked = fb_->KsLink != nullptr ? ksLinkCast(*fb_->KsLink) : Tavik::Pointer<IRegistry>();
  if (l.init(linked, page, window)) {
    l.started = true;
    fb_->Active = 1;
    fb_->Error = 0;
    fb_->StatusID = 0;
  } else if (l.status() != 0) {
    setError(l.status());
  }
}

void KsComLoggerUIFB::run(LoggerUIFunc& l) {
  if (fb_->KsLink != l.linkAtStart) setError(Code::ERR_KSLINK_CHANGED);
  l.cyclic();
  if (l.status() != 0) setError(l.status());
  const bool errorReset = fb_->ErrorReset != 0;
  if (errorReset && !l.prevErrorReset) {
    l.reset();
    fb_->Error = 0;
    fb_->StatusID = 0;
    std::memset(&fb_->Info.Diag, 0, sizeof fb_->Info.Diag);
  }
  l.prevErrorReset = errorReset;
  const bool clear = fb_->Clear != 0;
  const bool clearUI = fb_->UIConnect != nullptr && fb_->UIConnect->Clear != 0;
  if ((clear && !l.prevClear) || (clearUI && !l.prevClearUI)) l.clear();
  l.prevClear = clear;
  l.prevClearUI = clearUI;
}

}  // namespace
}  // namespace kest

extern "C" void KsComLoggerUI(KsComLoggerUI_typ* inst) {
  if (inst == nullptr) return;
  kest::KsComLoggerUIFB fb(inst);
  fb();
}
