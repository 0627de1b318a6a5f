// The adapter of the alarm-list screen block KsVigilListUI (component type 2: a child
// registry of its link's registry, the core block's). It keeps a ProjectedUIList of its
// own, filled from the core's list handler when the core's alarm service is reported and
// then kept current by the session-change events, and every cycle it draws the page of
// UIConnect.AlarmList from that list (paging and selection: ListUIPaging.cpp), renders
// the selected entry into UIConnect.Details and carries out the acknowledge commands.
// While its core is gone (the core block stopped) the page is empty and commands fail;
// a core that comes again fills the list anew.
//
// The cyclic task never waits for the list: it reads it only through the list's
// CyclicAccess (one try of the list lock); when the lock is busy or the list is being
// modified the page, the commands and the details wait for a later cycle. Sessions to
// acknowledge are picked under that access and acknowledged once it has ended.
// Acknowledging by id takes only a session that the screen's list holds with the right
// to acknowledge it.
//
// A cycle in which nothing can have changed takes no lock at all: when the list's change
// count and rows' version stand as last read, no button or command is set, the selection
// is the one whose details show, no fill is to be rendered and Language holds the
// setting applied last (and settled), the page stands as it is (unchangedCycle_).
//
// The re-rendering job of the list (a change of Language, and once after the first fill)
// is posted as the component's own job, so the screen is not recycled while it is
// queued or running.
#pragma once
#include <atomic>
#include <cstdint>
#include "Binding.hpp"
#include "KsVigil.h"
#include "kest/alarm/VigilService.hpp"
#include "kest/text/TextSystem.hpp"
#include "lists/DisplaySettings.hpp"
#include "lists/ProjectedUIList.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

class ListUIAdapter final : public ksvigil::VigilComponent<KsVigilListUI_typ, ksvigil::Bindings::ListUI> {
 public:
  static constexpr uint32_t MAX_ROWS = 50;

  ListUIAdapter();
  ~ListUIAdapter() override;

  Status onCreated() override;
  void onService(KV::IAbstractService* service) override;
  bool onBeforeActive(bool enableFell) override;
  void run() override;
  bool onBeforeShutdown() override;
  FaceplateHandler webHandler() override;

  // For tests.
  ProjectedUIList& list() { return list_; }
  int32_t topIndex() const { return topIndex_; }

 private:
  // What the commands of one cycle picked under the list's access, acknowledged after it.
  struct Picked {
    Ref<AlarmSession> one;     // Acknowledge
    Status oneStatus;
    bool oneSet = false;
    Ref<AlarmSession> byId;    // AcknowledgeID
    Status byIdStatus;
    bool byIdSet = false;
    bool byIdNoCore = false;
    bool allSet = false;       // AcknowledgeAll, its sessions in all_
  };

  void validateParentConnection_();
  void showNoCore_(KsVigilListUIConnectType& ui);
  void showPage_(KsVigilListUIConnectType& ui);
  void updateLanguageCode_(const KsVigilListUIConnectType& ui);
  bool unchangedCycle_(const KsVigilListUIConnectType& ui) const;
  // The page (ListUIPaging.cpp): false when nothing was read.
  bool renderAlarmList_(const ProjectedUIList::CyclicAccess& access, KsVigilListUIConnectType& ui);
  void renderRows_(const ProjectedUIList::CyclicAccess& access, KsVigilListUIConnectType& ui);
  void checkAcknowledgeCommands_(const ProjectedUIList::CyclicAccess& access, KsVigilListUIConnectType& ui,
                                 uint32_t absoluteIndex, Picked& picked);
  void acknowledgePicked_(KsVigilListUIConnectType& ui, Picked& picked);
  void commandFinished_(KsVigilListUIConnectType& ui, Status status);
  void renderDetails_(const ProjectedUIList::CyclicAccess& access, KsVigilListUIDetailsType& details,
                      uint32_t index);
  Status postRefresh_(IFunction* job, IAsyncResult* result);

  TextSystem texts_;
  WeakServiceRef<IVigilService> core_;
  ProjectedUIList list_{texts_};
  int32_t topIndex_ = 0;
  uint32_t selectedRow_ = 0;
  uint32_t rowCount_ = 0;
  bool refreshPending_ = true;
  uint32_t scrollWindow_ = 0;
  uint32_t lowerScrollRow_ = 0;
  uint32_t knownEntryCount_ = 0;
  bool uiConnectBound_ = false;
  uint32_t detailIndex_ = 0xFFFFFFFFu;
  uint32_t renderedChangeCount_ = 0xFFFFFFFFu;
  bool coreBound_ = false;
  bool pageCleared_ = false;  // the page was emptied since the core went
  const void* lastCore_ = nullptr;  // the core alarm service last bound, as identity only
  bool lastErrorReset_ = false;
  DisplaySettings display_{texts_};
  llvm::SmallString<32> timeStampPattern_;
  uint32_t seenRowsVersion_ = 0xFFFFFFFFu;  // the list's rows version at the last read of the rows
  char appliedLanguage_[sizeof(KsVigilListUIConnectType::Language)] = {};  // Language as applied last
  // Set by the first fill (background), taken by the cyclic task, which asks for the
  // filled rows to be rendered.
  std::atomic<bool> filled_{false};
  llvm::SmallVector<Ref<AlarmSession>, 16> all_;  // kept between cycles: no allocation once grown
};

}  // namespace KsAlarm
}  // namespace kest
