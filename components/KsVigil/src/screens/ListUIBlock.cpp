// The alarm-list screen block: creation, the services it takes up, its cycle with the
// acknowledge commands and the details, the tear-down, and the block's export.
#include <cstring>
#include "KsVigilInternal.hpp"
#include "kest/ComLookup.hpp"
#include "kest/platform/IEventService.hpp"
#include "lists/ListHandlerService.hpp"
#include "screens/Backtrace.hpp"
#include "screens/ListUIAdapter.hpp"
#include "screens/ListUIFaceplate.hpp"
#include "screens/ListUIRows.hpp"
#include "ScreenText.hpp"
#include "time/TimeText.hpp"

namespace kest {
namespace KsAlarm {

ListUIAdapter::ListUIAdapter() : timeStampPattern_(TIME_FORMAT) {}

ListUIAdapter::~ListUIAdapter() = default;

FaceplateHandler ListUIAdapter::webHandler() { return ksvigil::webServiceFBKsVigilListUI; }

Status ListUIAdapter::onCreated() {
  KsVigilListUI_typ* b = block();
  KsVigilListUISetupType& setup = b->UISetup;
  if (setup.AlarmListSize == 0 || setup.AlarmListSize > MAX_ROWS) setup.AlarmListSize = MAX_ROWS;
  rowCount_ = setup.AlarmListSize;
  scrollWindow_ = setup.AlarmListScrollWindow;
  lowerScrollRow_ = rowCount_ - scrollWindow_ - 1u;
  const size_t n = strnlen(setup.TimeStampPattern, sizeof setup.TimeStampPattern);
  if (n != 0) timeStampPattern_.assign(llvm::StringRef(setup.TimeStampPattern, n));
  // The sessions shown are those of the core's registry, our registry's parent: known
  // before the list is attached, so that no delivery meets the filter while it changes.
  Tavik::Pointer<IRegistry> core;
  registry()->parent(core);
  list_.filter().setRegistry(core);
  // The event service lives at the communication service, not in a registry.
  if (IComService* com = kestCom::get())
    if (auto events = kest::Internal::findComService<IEventService>(com, "kest.Com.Event")) onService(events.get());
  return 0;
}

void ListUIAdapter::onService(KV::IAbstractService* service) {
  if (service == nullptr) return;
  Tavik::Pointer<KV::IAbstractService> found(service);
  if (Tavik::Pointer<IEventService> events = serviceCast<IEventService>(found)) {
    list_.filter().attachTo(*events);
    return;
  }
  if (!serviceCast<IVigilService>(found)) return;
  Tavik::Pointer<IRegistry> core;
  registry()->parent(core);
  if (core.get() != list_.filter().registry().get()) list_.filter().setRegistry(core);
  list_.filter().alarmService().assign(service);
  if (core) {
    // Another core than the one shown (the core block started again) starts from its
    // own list: nothing of the one that left. The same service back keeps the rows.
    if (service != lastCore_) list_.clear();
    lastCore_ = service;
    Tavik::Pointer<KV::IAbstractService> handler;
    core->find(handler, StdListHandlerService::NAME, 1);
    if (Tavik::Pointer<IAlarmListService> pending = serviceCast<IAlarmListService>(handler)) {
      pending->iterate(list_);
      filled_.store(true, std::memory_order_release);
    }
  }
  // Last: the block goes active once the core reference holds the service, and by then
  // the list is filled.
  core_.assign(service);
}

bool ListUIAdapter::onBeforeActive(bool) {
  if (!core_.empty()) {
    clearStatus();
    return true;
  }
  setStatus(ksVIGIL_INF_WAIT_CORE_FB);
  return false;
}

void ListUIAdapter::validateParentConnection_() {
  const bool bound = !core_.empty();
  if (coreBound_ && !bound) {
    setStatus(ksVIGIL_INF_WAIT_CORE_FB);
    coreBound_ = false;
  } else if (!coreBound_ && bound) {
    clearStatus();
    coreBound_ = true;
  }
}

Status ListUIAdapter::postRefresh_(IFunction* job, IAsyncResult* result) { return postJob(job, result, false); }

// The display settings change the text system that the list's updates format with, so
// they change only under the list's access; a re-rendering under way finishes first.
// The rows of the first fill are rendered once as well.
void ListUIAdapter::updateLanguageCode_(const KsVigilListUIConnectType& ui) {
  if (list_.refreshBusy()) return;
  const size_t n = strnlen(ui.Language, sizeof ui.Language);
  const llvm::StringRef setting(ui.Language, n);
  bool changed = display_.update(setting);
  std::memcpy(appliedLanguage_, ui.Language, sizeof appliedLanguage_);
  if (filled_.exchange(false, std::memory_order_acq_rel)) changed = true;
  if (changed)
    list_.refreshPresentation([this](IFunction* job, IAsyncResult* result) { return postRefresh_(job, result); });
}

void ListUIAdapter::commandFinished_(KsVigilListUIConnectType& ui, Status status) {
  if (status.failed()) {
    setStatus(status);
    ui.Status = ksVIGIL_LIST_UI_STATUS_ERROR;
  } else {
    clearStatus();
    ui.Status = ksVIGIL_LIST_UI_STATUS_IDLE;
  }
}

namespace {
Status screenStatus(Status listStatus) {
  if (listStatus == ProjectedUIList::INDEX_OUT_OF_RANGE) return ksVIGIL_ERR_ALARM_NOT_SELECTED;
  if (listStatus == ProjectedUIList::ACK_NOT_ALLOWED) return ksVIGIL_ERR_ACK_NOT_ALLOWED;
  return listStatus;
}
}  // namespace

void ListUIAdapter::checkAcknowledgeCommands_(const ProjectedUIList::CyclicAccess& access,
                                              KsVigilListUIConnectType& ui, uint32_t absoluteIndex, Picked& picked) {
  if (ui.Acknowledge) {
    ui.Acknowledge = 0;
    picked.oneSet = true;
    picked.oneStatus = screenStatus(access.pick(absoluteIndex, picked.one));
  }
  if (ui.AcknowledgeID != 0) {
    const uint32_t id = ui.AcknowledgeID;
    ui.AcknowledgeID = 0;
    picked.byIdSet = true;
    if (core_.empty()) {
      picked.byIdNoCore = true;
    } else {
      const Status st = access.pickById(id, picked.byId);
      picked.byIdStatus = st == ProjectedUIList::INDEX_OUT_OF_RANGE ? Status(ksVIGIL_ERR_ALARM_NOT_ACTIVE)
                                                                     : screenStatus(st);
    }
  }
  if (ui.AcknowledgeAll) {
    ui.AcknowledgeAll = 0;
    picked.allSet = true;
    all_.clear();
    access.pickAll(all_);
  }
}

// Outside the list's access: an acknowledgement's change may come back into the list
// at once.
void ListUIAdapter::acknowledgePicked_(KsVigilListUIConnectType& ui, Picked& picked) {
  if (picked.oneSet) {
    if (picked.one) picked.one->acknowledge();
    commandFinished_(ui, picked.oneStatus);
  }
  if (picked.byIdSet) {
    if (picked.byIdNoCore) {
      ui.Status = ksVIGIL_LIST_UI_STATUS_ERROR;  // nothing acknowledged; the block's status stays
    } else {
      if (picked.byId) picked.byId->acknowledge();
      commandFinished_(ui, picked.byIdStatus);
    }
  }
  if (picked.allSet) {
    for (const Ref<AlarmSession>& s : all_) s->acknowledge();
    all_.clear();
    commandFinished_(ui, 0);
  }
}

void ListUIAdapter::renderDetails_(const ProjectedUIList::CyclicAccess& access, KsVigilListUIDetailsType& details,
                                   uint32_t index) {
  auto renderer = [&](const ProjectionRenderState* entry) {
    renderDetails(details, entry, timeStampPattern_.c_str());
    if (entry == nullptr) return;
    startBacktrace(entry->values.get(), details.Backtrace,
                   [this](IFunction* job) { return postJob(job, nullptr, true); });
  };
  access.copyAtIndex(renderer, index);
}

// Nothing that the page, the details or the commands depend on moved since the last
// cycle that read the list: such a cycle would write nothing.
__attribute__((always_inline)) inline bool ListUIAdapter::unchangedCycle_(const KsVigilListUIConnectType& ui) const {
  const KsVigilListUIAlarmListType& rows = ui.AlarmList;
  return !refreshPending_ && list_.changeCount() == renderedChangeCount_ &&
         list_.rowsVersion() == seenRowsVersion_ && !rows.PageUp && !rows.PageDown && !rows.StepUp &&
         !rows.StepDown && !ui.Acknowledge && ui.AcknowledgeID == 0 && !ui.AcknowledgeAll &&
         static_cast<uint32_t>(rows.SelectedIndex) + static_cast<uint32_t>(topIndex_) == detailIndex_ &&
         !filled_.load(std::memory_order_acquire) && display_.settled() &&
         ksvigil::ScreenText::sameBytes(ui.Language, appliedLanguage_);
}

void ListUIAdapter::run() {
  KsVigilListUI_typ* b = block();
  KsVigilListUIConnectType* ui = b->UIConnect;
  if (ui == nullptr) {
    if (uiConnectBound_) {
      setStatus(ksVIGIL_WRN_MISSING_UICONNECT);
      uiConnectBound_ = false;
    }
    return;
  }
  if (!uiConnectBound_) {
    clearStatus();
    uiConnectBound_ = true;
  }
  if (coreBound_ == core_.empty()) validateParentConnection_();  // the core came or went
  if (!coreBound_) {
    showNoCore_(*ui);
  } else {
    pageCleared_ = false;
    if (!unchangedCycle_(*ui)) showPage_(*ui);
  }
  const bool errorReset = b->ErrorReset != 0;
  if (errorReset && !lastErrorReset_) commandFinished_(*ui, 0);
  lastErrorReset_ = errorReset;
}

// The core has gone: its rows leave the page once, and a command finds nothing to
// acknowledge.
void ListUIAdapter::showNoCore_(KsVigilListUIConnectType& ui) {
  if (!pageCleared_) {
    clearPage(ui);
    pageCleared_ = true;
    renderedChangeCount_ = 0xFFFFFFFFu;
    seenRowsVersion_ = 0xFFFFFFFFu;
    detailIndex_ = 0xFFFFFFFFu;
  }
  if (ui.Acknowledge || ui.AcknowledgeID != 0 || ui.AcknowledgeAll) {
    ui.Acknowledge = 0;
    ui.AcknowledgeID = 0;
    ui.AcknowledgeAll = 0;
    ui.Status = ksVIGIL_LIST_UI_STATUS_ERROR;
  }
}

// The page, the commands and the details from the list.
void ListUIAdapter::showPage_(KsVigilListUIConnectType& connect) {
  KsVigilListUIConnectType* ui = &connect;
  Picked picked;
  {
    // One try of the list's lock for the language, the page, the commands and the details.
    ProjectedUIList::CyclicAccess access(list_);
    if (access.ok()) updateLanguageCode_(*ui);
    if (access.ok() && renderAlarmList_(access, *ui)) {
      const uint32_t absolute = static_cast<uint32_t>(ui->AlarmList.SelectedIndex) + static_cast<uint32_t>(topIndex_);
      checkAcknowledgeCommands_(access, *ui, absolute, picked);
      if (absolute != detailIndex_) {
        renderDetails_(access, ui->Details, absolute);
        detailIndex_ = absolute;
      }
    }
  }
  acknowledgePicked_(*ui, picked);
}

bool ListUIAdapter::onBeforeShutdown() {
  list_.filter().detach();
  KsVigilListUI_typ* b = block();
  if (b == nullptr || b->UIConnect == nullptr) return true;
  clearPage(*b->UIConnect);
  return true;
}

}  // namespace KsAlarm
}  // namespace kest

extern "C" __attribute__((visibility("default"))) void KsVigilListUI(KsVigilListUI_typ* inst) {
  kest::runComponent<kest::KsAlarm::ListUIAdapter>(inst);
}
