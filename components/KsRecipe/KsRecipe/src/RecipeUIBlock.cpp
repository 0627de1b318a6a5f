// The recipe screen block KsRecipeUI: its adapter's activation, cyclic step, commands,
// file list and page, and the exported entry.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include "KsRecipeInternal.hpp"
#include "RecipeUIAdapter.hpp"
#include "kest/ComponentRunner.hpp"
#include "kest/KsRecipe/RecipeCore.hpp"
#include "kest/Library.hpp"
#include "kest/Log.hpp"
#include "kest/TextCopy.hpp"
#include "kest/time/TimePrinter.hpp"

namespace ksrecipe {

using kest::Status;
using Result = kest::KsRecipe::Internal::AsyncResultImpl;

namespace {

// The text of a fixed-size field: up to its first NUL, never past the field (the HMI
// may fill every byte).
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
// The same into a string kept across cycles (no temporary).
template <std::size_t N>
void takeFieldText(std::string& to, const char (&field)[N]) {
  to.assign(field, strnlen(field, N));
}

// Adjacent BOOLs of the screen's record read as one word (not 0 when one is TRUE).
template <class Word, class Record>
Word boolWord(const Record& r, std::size_t at) {
  Word w;
  // memcpy reads the bytes without the alignment and aliasing rules that a cast to a Word pointer
  // would have to meet.
  std::memcpy(&w, reinterpret_cast<const unsigned char*>(&r) + at, sizeof w);
  return w;
}

// The command triggers: Load and Save, Refresh, UpdateNotification, Delete and Rename
// (two runs of adjacent BOOLs), and Create.
uint32_t commandTriggers(const KsRecipeUIConnectType& ui) {
  using R = KsRecipeUIRecipeType;
  // The word reads below depend on this layout. If a field were moved in the record, the build
  // stops here, where otherwise a trigger would silently be missed or a foreign byte taken for
  // one.
  static_assert(sizeof(BOOL) == 1 && offsetof(R, Save) == offsetof(R, Load) + 1, "Load, Save adjacent");
  static_assert(offsetof(R, UpdateNotification) == offsetof(R, Refresh) + 1 &&
                    offsetof(R, Delete) == offsetof(R, Refresh) + 2 && offsetof(R, Rename) == offsetof(R, Refresh) + 3,
                "Refresh, UpdateNotification, Delete, Rename adjacent");
  // Two bytes from Load and four from Refresh cover six triggers, and Create is added by itself.
  // The result only tells zero from not zero; which trigger is set is left to cycleCommands_().
  return boolWord<uint16_t>(ui.Recipe, offsetof(R, Load)) | boolWord<uint32_t>(ui.Recipe, offsetof(R, Refresh)) |
         ui.New.Create;
}

// PageUp, PageDown, StepUp, StepDown.
uint32_t pagingInputs(const KsRecipeUIRecipeListType& list) {
  using L = KsRecipeUIRecipeListType;
  static_assert(offsetof(L, PageDown) == offsetof(L, PageUp) + 1 && offsetof(L, StepUp) == offsetof(L, PageUp) + 2 &&
                    offsetof(L, StepDown) == offsetof(L, PageUp) + 3,
                "the paging BOOLs adjacent");
  return boolWord<uint32_t>(list, offsetof(L, PageUp));
}

// An operator's file name: not empty, and nothing that leaves the device's folder or
// names another device ("..", '/', '\', ':', control characters).
bool isOperatorFileName(const char* name) {
  return name != nullptr && name[0] != '\0' && kest::KsRecipe::isSafeRecipeFileName(name);
}
}  // namespace

// Members are built in declaration order, which puts filter_ before the commands that take it,
// dialogLayer_ before the boxes, and the save and create boxes before createConfirmation_. Keep
// that order in the class when adding members.
KsRecipeUIAdapter::KsRecipeUIAdapter()
    : filter_(*this),
      load_(filter_, *this, &KsRecipeUIAdapter::performLoad_, &KsRecipeUIAdapter::asyncCommandDone_),
      save_(filter_, *this, &KsRecipeUIAdapter::performSave_, &KsRecipeUIAdapter::asyncCommandDone_),
      create_(filter_, *this, &KsRecipeUIAdapter::performCreate_, &KsRecipeUIAdapter::asyncCommandDone_),
      refresh_(*this, *this, &KsRecipeUIAdapter::performRefresh_, &KsRecipeUIAdapter::asyncCommandDone_),
      remoteRefreshCmd_(*this, *this, &KsRecipeUIAdapter::performRemoteRefresh_,
                        &KsRecipeUIAdapter::asyncCommandDone_),
      delete_(*this, *this, &KsRecipeUIAdapter::performDelete_, &KsRecipeUIAdapter::asyncCommandDone_),
      notify_(*this, *this, &KsRecipeUIAdapter::performNotify_),
      rename_(*this, *this, &KsRecipeUIAdapter::performRename_, &KsRecipeUIAdapter::asyncCommandDone_),
      loadBox_(dialogLayer_, ksRECIPE_UI_MSG_CONFIRM_LOAD),
      saveBox_(dialogLayer_, ksRECIPE_UI_MSG_CONFIRM_SAVE),
      createBox_(dialogLayer_, ksRECIPE_UI_MSG_CONFIRM_CREATE),
      deleteBox_(dialogLayer_, ksRECIPE_UI_MSG_CONFIRM_DELETE),
      renameBox_(dialogLayer_, ksRECIPE_UI_MSG_CONFIRM_RENAME),
      createConfirmation_(saveBox_, createBox_) {
  kest::KsRecipe::UICommand* const order[] = {&load_,   &save_,   &create_, &refresh_, &remoteRefreshCmd_,
                                              &delete_, &rename_, &notify_};
  // run() takes a free group as proof that no command is in progress. A command left out of the
  // group would not show in group_.holder(), and run() could stop cycling it before its record has
  // ended.
  for (kest::KsRecipe::UICommand* c : order) c->assignGroup(&group_);
  dialogLayer_.setParent(&defaultLayer_);
  dialogLayer_.hide();
  defaultLayer_.show();
  defaultLayer_.unlock();
}

// Frees only what onCreated() allocated for the adapter itself; viewer_ belongs to the registry
// and is not deleted here. Both pointers are still null if onCreated() never ran, and deleting
// null does nothing.
KsRecipeUIAdapter::~KsRecipeUIAdapter() {
  delete startup_;
  delete previews_;
}

// Builds the viewer and the preview queue and turns the setup into row counts and dialogs. The
// setup is read here and not in the cycle, so a later change of UISetup has no effect on this
// adapter.
Status KsRecipeUIAdapter::onCreated() {
  viewer_ = new kest::KsRecipe::RecipeViewer(*this, header_);
  // The registry takes over the viewer; viewer_ stays behind as a plain pointer for the adapter's
  // calls.
  this->registry()->registerService(Tavik::Pointer<kest::IService>(viewer_), kest::KsLibrary::getHandle());
  startup_ = new StartupRefresh;
  setup_ = this->block()->UISetup;
  previews_ = new kest::KsRecipe::PreviewQueue(*viewer_);
  previews_->setEnabled(setup_.AutoLoadHeader != 0);
  Status status = 0;
  UINT rows = setup_.RecipeListSize;
  if (rows == 0 || rows > kMaxRows) {
    kest::Log::EventRef e =
        kest::Log::event(ksRECIPE_WRN_LIST_SIZE, Tavik::Pointer<kest::IRegistry>(this->registry()));
    if (e) e->attach(static_cast<unsigned long>(setup_.RecipeListSize));
    e.send();
    rows = kMaxRows;
    status = ksRECIPE_WRN_LIST_SIZE;
  }
  rows_ = static_cast<int32_t>(rows);
  // The window is held to at most rows_ - 1 so that lowerMargin_ cannot become negative. With 20
  // rows and a window of 5, lowerMargin_ is 14; with 10 rows and a window of 12, window_ becomes 9
  // and lowerMargin_ 0.
  window_ = setup_.RecipeListScrollWindow < rows_ ? setup_.RecipeListScrollWindow : rows_ - 1;
  lowerMargin_ = rows_ - window_ - 1;
  const KsRecipeUISetupConfirmType& c = setup_.Confirmation;
  if (c.RecipeLoad) load_.askConfirmation(&loadBox_);
  if (c.RecipeSave) save_.askConfirmation(&saveBox_);
  if (c.RecipeCreate) {
    create_.askConfirmation(&createConfirmation_);
    createConfirmation_.setCheck(c.RecipeSave != 0);
  }
  if (c.RecipeDelete) delete_.askConfirmation(&deleteBox_);
  if (c.RecipeRename) rename_.askConfirmation(&renameBox_);
  // Kept so that onBeforeActive() can put this status back after it has shown the waiting status
  // in its place.
  startup_->saved = status;
  return status;
}

// Works in steps over several calls and returns false until the first listing has ended. Step 0
// waits for the viewer and starts the listing, step 1 follows its record. A failed or aborted
// listing leaves its status on the block but does not keep it from becoming active.
bool KsRecipeUIAdapter::onBeforeActive(bool) {
  StartupRefresh& s = *startup_;
  if (s.step == 0) {
    if (!viewer_->isReady()) {
      setStatus(ksRECIPE_INF_WAIT_RECIPE_FB);
      s.waiting = true;
      return false;
    }
    if (s.waiting) {
      setStatus(s.saved);
      s.waiting = false;
    }
    kest::KsLibrary::incrementReferenceCount();
    viewer_->refreshAsync(&s.record);
    s.step = 1;
    return false;
  }
  if (s.step == 1) {
    // The viewer must be stepped here as well, because run(), which does it in normal operation,
    // belongs to the active block.
    viewer_->cyclic();
    const Result::State state = s.record.state();
    if (state == Result::Failed || state == Result::Aborted) setStatus(s.record.status());
    else if (state != Result::Completed) return false;
    s.record.setIdle();
    s.step = 2;
  }
  // Set before the first run(), which would otherwise see a change to ready and clear the status,
  // losing the list-size warning or the error of a failed listing.
  viewerReady_ = true;
  return true;
}

// Looks at the records of the seven asynchronous commands, the startup listing and the preview.
// notify_ is absent because it has no record. The null tests cover a call before onCreated() has
// allocated the two objects.
bool KsRecipeUIAdapter::anyRunning_() {
  kest::KsRecipe::AsyncUICommand* const commands[] = {&load_,   &save_,   &create_, &refresh_,
                                                      &remoteRefreshCmd_, &delete_, &rename_};
  for (kest::KsRecipe::AsyncUICommand* c : commands)
    if (c->record().state() == Result::Running) return true;
  if (startup_ != nullptr && startup_->record.state() == Result::Running) return true;
  // A preview that is finished but not yet collected still counts as busy in the queue, yet no
  // longer as running, so it does not hold up the shutdown.
  return previews_ != nullptr && previews_->busy() && !previews_->record().isFinished();
}

// Background context. The screen's list and header are cleared; the block goes once
// no file job of the viewer is still under way, since those jobs work on the viewer
// that goes with the registry.
bool KsRecipeUIAdapter::onBeforeShutdown() {
  KsRecipeUIConnectType* ui = this->block()->UIConnect;
  if (ui != nullptr) {
    KsRecipeUIRecipeListType& list = ui->Recipe.List;
    list.MaxSelection = 0;
    // Clears all 20 rows of the record, including those beyond the configured rows_.
    for (UINT j = 0; j < kMaxRows; ++j) {
      list.Names[j][0] = '\0';
      list.Sizes[j] = 0;
      list.LastModified[j][0] = '\0';
    }
    KsRecipeUIHeaderType& h = ui->Recipe.Header;
    h.Version[0] = h.Name[0] = h.Description[0] = '\0';
    h.DateTime = 0;
  }
  return !anyRunning_();
}

kest::FaceplateHandler KsRecipeUIAdapter::webHandler() { return &webServiceFBKsRecipeUI; }

// The order of the steps matters. Commands come before viewer_->cyclic(), so an operation started
// now is stepped in the same cycle. The list follows it, because the viewer delivers listRecipes()
// from that step, and the selection comes after the list, because a new page asks for a new
// preview.
inline void KsRecipeUIAdapter::run() {
  // While uiPresent_ is false the check is also entered with a valid pointer, so that the warning
  // is cleared when the pointer comes back.
  if (this->block()->UIConnect == nullptr || !uiPresent_) {
    if (!validateUIConnect_()) return;
  }
  if (viewer_->isReady() != viewerReady_) validateViewerReady_();
  KsRecipeUIConnectType& ui = *this->block()->UIConnect;
  // A command that awaits a dialog's answer or the end of its record holds the group,
  // and a dialog is open only while its command awaits the answer: with the group free
  // and no trigger set, no command and no dialog has anything to do.
  if ((group_.holder() | commandTriggers(ui) | remoteRefresh_) != 0) cycleCommands_(ui);
  ui.MessageBox.LayerStatus = dialogLayer_.status();
  ui.DefaultLayerStatus = defaultLayer_.status();
  const bool reset = this->block()->ErrorReset != 0;
  // Acts on the rising edge, so an ErrorReset held TRUE clears once and does not wipe statuses
  // that arise later.
  if (reset && !lastErrorReset_) {
    clearStatus();
    ui.Status = ksRECIPE_UI_STATUS_IDLE;
  }
  lastErrorReset_ = reset;
  viewer_->cyclic();
  // The list and its page stay as they are while the list, its length and the paging
  // BOOLs are unchanged (the paging writes nothing then).
  const KsRecipeUIRecipeListType& list = ui.Recipe.List;
  if (listChanged_ || static_cast<int32_t>(entries_.size()) != lastCount_ || pagingInputs(list) != 0)
    updateScrollList_();
  // lastPreviewed_ is -1 after writePage_(), so the file under an unchanged row number is
  // previewed again once the page has moved.
  if (static_cast<int32_t>(list.SelectedIndex) != lastPreviewed_) detectSelectionChange_();
  // The header is read only between a preview's end and the post of the next one: the
  // preview's job fills it on the background thread.
  if (previews_->collect()) updatePreviewHeader_();
  previews_->update();
}

// The commands, then the dialogs and the create dialog.
void KsRecipeUIAdapter::cycleCommands_(KsRecipeUIConnectType& ui) {
  load_.cycle(ui.Recipe.Load);
  save_.cycle(ui.Recipe.Save);
  create_.cycle(ui.New.Create);
  refresh_.cycle(ui.Recipe.Refresh);
  remoteRefreshCmd_.cycle(remoteRefresh_);
  delete_.cycle(ui.Recipe.Delete);
  rename_.cycle(ui.Recipe.Rename);
  notify_.cycle(ui.Recipe.UpdateNotification);
  loadBox_.cycle(ui.MessageBox);
  saveBox_.cycle(ui.MessageBox);
  createBox_.cycle(ui.MessageBox);
  deleteBox_.cycle(ui.MessageBox);
  renameBox_.cycle(ui.MessageBox);
  // The create dialog reads the new name only when it starts its check.
  const int32_t confirming = createConfirmation_.state();
  if (confirming == 1) takeFieldText(newFileName_, ui.New.FileName);
  if (confirming == 1 || confirming == 2) createConfirmation_.update(*viewer_, newFileName_.c_str());
}

// Sets the warning only on the change to a missing pointer, not in each cycle. When it returns
// false, run() ends at once: commands, paging and the viewer's step all rest until the pointer is
// back.
bool KsRecipeUIAdapter::validateUIConnect_() {
  if (this->block()->UIConnect == nullptr) {
    if (uiPresent_) setStatus(ksRECIPE_WRN_MISSING_UICONNECT);
    uiPresent_ = false;
    return false;
  }
  if (!uiPresent_) clearStatus();
  uiPresent_ = true;
  return true;
}

// run() calls this only when the viewer's readiness differs from viewerReady_, so the waiting
// status is set or cleared once per change.
void KsRecipeUIAdapter::validateViewerReady_() {
  if (!viewer_->isReady()) {
    if (viewerReady_) setStatus(ksRECIPE_INF_WAIT_RECIPE_FB);
    viewerReady_ = false;
  } else {
    if (!viewerReady_) clearStatus();
    viewerReady_ = true;
  }
}

// ---- listener ----

Status KsRecipeUIAdapter::listRecipes(const std::vector<kest::IStorageItem*>& items) {
  // Replaces the whole list and so invalidates the name pointers that nameFromSelection_() has
  // handed out.
  entries_.clear();
  for (const kest::IStorageItem* item : items) {
    const llvm::StringRef name(item->name());
    // Signatures, and the temporaries and backups of a save (also those a cut save
    // left), are no recipes.
    if (!kest::KsRecipe::isSafeRecipeFileName(item->name())) continue;
    RecipeName e;
    e.name = name;
    e.size = item->size();
    e.modified = item->modified();
    entries_.push_back(std::move(e));
  }
  // The view returns to the first file. listChanged_ is needed besides the count: after a rename
  // the list may have the same length with other names, and the page must still be rewritten.
  first_ = 0;
  selection_ = 0;
  listChanged_ = true;
  return 0;
}

// Moves the screen's 0 to 3 up to 1 to 4, which frees 0 to mean no valid order. A screen value of
// 2 gives 3; 4, -1 or a missing UIConnect gives 0, which startRefresh_() refuses.
DINT KsRecipeUIAdapter::sortOrder() {
  const KsRecipeUIConnectType* ui = this->block()->UIConnect;
  if (ui == nullptr) return 0;
  const int32_t order = ui->Recipe.SortOrder;
  return order >= 0 && order <= 3 ? order + 1 : 0;
}

const char* KsRecipeUIAdapter::fileFilter() {
  const KsRecipeUIConnectType* ui = this->block()->UIConnect;
  return ui != nullptr ? ui->Recipe.Filter : nullptr;
}

// ---- commands ----

template <class Start>
Status KsRecipeUIAdapter::startAsync_(Result& record, KsRecipeUIStatusEnum running, Start start) {
  // The library's count is raised before the start, so it already covers the operation when that
  // begins. Only a failed start takes it back here, and the screen then keeps its former status.
  kest::KsLibrary::incrementReferenceCount();
  const Status s = start(record);
  if (s.failed()) {
    kest::KsLibrary::decrementReferenceCount();
    return s;
  }
  this->block()->UIConnect->Status = running;
  return s;
}

Status KsRecipeUIAdapter::performLoad_() {
  const char* name = nameFromSelection_();
  if (name == nullptr) return ksRECIPE_ERR_INVALID_FILE_NAME;
  return startAsync_(load_.record(), ksRECIPE_UI_STATUS_LOAD,
                     [&](Result& r) { return viewer_->loadAsync(&r, name); });
}

Status KsRecipeUIAdapter::performSave_() {
  const char* name = nameFromSelection_();
  if (name == nullptr) return ksRECIPE_ERR_INVALID_FILE_NAME;
  return startAsync_(save_.record(), ksRECIPE_UI_STATUS_SAVE,
                     [&](Result& r) { return viewer_->saveAsync(&r, name); });
}

Status KsRecipeUIAdapter::performCreate_() {
  // The field is read into a member whose text outlives this call, and the reading stops at the
  // field's end even without a NUL.
  newFileName_ = fieldText(this->block()->UIConnect->New.FileName);
  const char* name = newFileName_.c_str();
  if (!isOperatorFileName(name)) return ksRECIPE_ERR_INVALID_FILE_NAME;
  return startAsync_(create_.record(), ksRECIPE_UI_STATUS_CREATE,
                     [&](Result& r) { return viewer_->createAsync(&r, name); });
}

Status KsRecipeUIAdapter::startRefresh_(Result& record) {
  // An invalid order is refused before anything starts, so neither the library's count nor the
  // screen's status changes.
  if (sortOrder() == 0) return ksRECIPE_ERR_INVALID_SORT_ORDER;
  return startAsync_(record, ksRECIPE_UI_STATUS_REFRESH, [&](Result& r) { return viewer_->refreshAsync(&r); });
}

Status KsRecipeUIAdapter::performRefresh_() { return startRefresh_(refresh_.record()); }
Status KsRecipeUIAdapter::performRemoteRefresh_() { return startRefresh_(remoteRefreshCmd_.record()); }

Status KsRecipeUIAdapter::performDelete_() {
  const char* name = nameFromSelection_();
  if (name == nullptr) return ksRECIPE_ERR_INVALID_FILE_NAME;
  return startAsync_(delete_.record(), ksRECIPE_UI_STATUS_DELETE,
                     [&](Result& r) { return viewer_->deleteAsync(&r, name); });
}

Status KsRecipeUIAdapter::performRename_() {
  const char* name = nameFromSelection_();
  if (name == nullptr) return ksRECIPE_ERR_INVALID_FILE_NAME;
  renameTo_ = fieldText(this->block()->UIConnect->Recipe.NewFileName);
  const char* to = renameTo_.c_str();
  // Unlike in performCreate_(), an empty name passes this check and is left to renameAsync(); any
  // other name must be a plain file name.
  if (to[0] != '\0' && !kest::KsRecipe::isSafeRecipeFileName(to)) return ksRECIPE_ERR_RENAMING_FILE;
  return startAsync_(rename_.record(), ksRECIPE_UI_STATUS_RENAME,
                     [&](Result& r) { return viewer_->renameAsync(&r, name, to); });
}

Status KsRecipeUIAdapter::performNotify_() { return viewer_->requestUpdate(); }

void KsRecipeUIAdapter::asyncCommandDone_(Status status) {
  KsRecipeUIConnectType* ui = this->block()->UIConnect;
  // UIConnect may have become null while the operation ran, so it is tested again before the
  // write.
  if (ui == nullptr) return;
  const int32_t s = status;
  ui->Status = (s == ksRECIPE_ERR_MISSING_RECIPE || s >= 0) ? ksRECIPE_UI_STATUS_IDLE : ksRECIPE_UI_STATUS_ERROR;
}

// ---- list and page ----

const char* KsRecipeUIAdapter::nameFromSelection_() {
  // SelectedIndex counts rows of the page, not files: with first_ at 20 and row 3 selected, the
  // file is entries_[23]. An index past the end, as with an empty list, gives null. The pointer
  // holds only until the next listRecipes().
  const size_t index = static_cast<size_t>(first_) + this->block()->UIConnect->Recipe.List.SelectedIndex;
  return index < entries_.size() ? entries_[index].name.c_str() : nullptr;
}

void KsRecipeUIAdapter::detectSelectionChange_() {
  const int32_t selected = this->block()->UIConnect->Recipe.List.SelectedIndex;
  if (selected == lastPreviewed_) return;
  const char* name = nameFromSelection_();
  // A row without a file is passed on as an empty name, not as null. Only the row number is
  // remembered afterwards, which is why writePage_() has to reset it.
  previews_->preview(name != nullptr ? name : "");
  lastPreviewed_ = selected;
}

void KsRecipeUIAdapter::updatePreviewHeader_() {
  // The preview count tells whether header_ has been filled since the last copy; if not, the
  // screen keeps the header it shows.
  if (header_.previewCount == headerCount_) return;
  KsRecipeUIHeaderType& h = this->block()->UIConnect->Recipe.Header;
  kest::copyStringRef(h.Name, header_.name.str());
  kest::copyStringRef(h.Description, header_.description.str());
  kest::copyStringRef(h.Version, header_.version.str());
  h.DateTime = header_.created;
  headerCount_ = header_.previewCount;
}

// Gives the visible part of the list in percent, measured from the list's end. With 50 files, 20
// rows and first_ at 10, 40 files are left: RangeStart is 100 * 20 / 50 = 40 and RangeEnd 100 * 40
// / 50 = 80. A list that fits the page gives 0 to 100, an empty one the reversed pair 100 and 0.
void KsRecipeUIAdapter::setRanges_(int32_t n) {
  KsRecipeUIRecipeListType& list = this->block()->UIConnect->Recipe.List;
  if (n == 0) {
    list.RangeStart = 100.0f;
    list.RangeEnd = 0.0f;
    return;
  }
  const int32_t left = n - first_;
  float start = left >= rows_ ? 100.0f * static_cast<float>(left - rows_) / static_cast<float>(n) : 0.0f;
  list.RangeStart = start > 100.0f ? 100.0f : start;
  list.RangeEnd = first_ == 0 ? 100.0f : 100.0f * static_cast<float>(left) / static_cast<float>(n);
}

void KsRecipeUIAdapter::updateScrollList_() {
  KsRecipeUIRecipeListType& list = this->block()->UIConnect->Recipe.List;
  const int32_t n = static_cast<int32_t>(entries_.size());
  // The last row that holds a file: 19 for 50 files on 20 rows, 4 for 5 files, and 0 for an empty
  // list. maxFirst is the first file of the last full page, 30 for 50 files.
  const int32_t lastRow = n == 0 ? 0 : (rows_ < n ? rows_ : n) - 1;
  const int32_t maxFirst = n - rows_ > 0 ? n - rows_ : 0;
  auto clamp = [maxFirst](int32_t f) { return f < 0 ? 0 : (f > maxFirst ? maxFirst : f); };

  if (n != lastCount_) {
    bool moved = false;
    if (first_ != 0 && first_ > maxFirst) {
      first_ = clamp(first_);
      moved = true;
    }
    setRanges_(n);
    lastCount_ = n;
    list.MaxSelection = static_cast<UINT>(lastRow);
    if (list.SelectedIndex > list.MaxSelection) list.SelectedIndex = list.MaxSelection;
    if (moved) return writePage_();
  }

  const int32_t s = list.SelectedIndex;
  int32_t f = first_;
  int32_t target = -1;
  // A page moves by fewer rows than it shows, so some stay visible. With 20 rows and a window of 5
  // the jump is 14, and 6 rows of the old page remain.
  const int32_t jump = rows_ - window_ - 1;
  // The selection first goes up to the window row, then the list moves beneath it, and at the
  // list's start the selection goes to row 0. With a window of 5, row 12 and first_ 10, three
  // presses give row 5, then first_ 10 - 14 = -4, clamped to 0, then row 0.
  if (list.PageUp) {
    if (s > window_) target = window_;
    else if (f > 0) f -= jump, target = s;
    else if (s != 0) target = 0;
  }
  if (list.StepUp) {
    if (s > window_) target = s - 1;
    else if (f > 0) f -= 1, target = s;
    else if (s != 0) target = 0;
  }
  if (list.PageDown) {
    if (s < lowerMargin_) target = lowerMargin_;
    else if (f < n - rows_) f += jump, target = s;
    else if (s < rows_ - 1) target = s + 1;
  }
  // Mirrors StepUp with lowerMargin_: above that row the selection moves, on it the list scrolls
  // by one file, and on the last page the selection walks down to the last row.
  if (list.StepDown) {
    if (s < lowerMargin_) target = s + 1;
    else if (f < n - rows_) f += 1, target = s;
    else if (s < rows_ - 1) target = s + 1;
  }
  // Clearing the BOOLs makes one press one move; left set, they would page again in the next
  // cycle. If several are set together, their shifts of f add up and the last target set wins.
  list.PageUp = list.StepUp = list.PageDown = list.StepDown = 0;
  // A short list caps the target: with 5 files, a PageDown aimed at row 14 ends on row 4.
  if (target >= 0) selection_ = target > lastRow ? lastRow : target;

  // f may lie outside the list after a jump and is clamped before use. selection_ is right in both
  // cases: paging has just set it, and listRecipes() has set it to 0.
  if (f != first_ || listChanged_) {
    first_ = clamp(f);
    setRanges_(n);
    listChanged_ = false;
    list.MaxSelection = static_cast<UINT>(lastRow);
    list.SelectedIndex = static_cast<UINT>(selection_);
    return writePage_();
  }
  // Only the selection moved, so the rows stay as written; run() then sees the changed index and
  // asks for the preview.
  if (target >= 0) list.SelectedIndex = static_cast<UINT>(selection_);
}

// Fills the rows_ configured rows from first_ on and blanks those past the end of the list, so no
// entry of a longer list stays visible.
void KsRecipeUIAdapter::writePage_() {
  KsRecipeUIRecipeListType& list = this->block()->UIConnect->Recipe.List;
  for (int32_t j = 0; j < rows_; ++j) {
    const size_t index = static_cast<size_t>(first_ + j);
    if (index < entries_.size()) {
      const RecipeName& e = entries_[index];
      kest::copyStringRef(list.Names[j], e.name.str());
      list.Sizes[j] = e.size;
      kest::TimePrinter(e.modified).print("%Y-%m-%d %H:%M:%S", list.LastModified[j], sizeof list.LastModified[j]);
    } else {
      list.Names[j][0] = '\0';
      list.Sizes[j] = 0;
      list.LastModified[j][0] = '\0';
    }
  }
  // The same row may now stand for another file: row 5 shows file 5 with first_ at 0 and file 19
  // with first_ at 14. No selected row equals -1, so run() requests a preview afresh.
  lastPreviewed_ = -1;
}

}  // namespace ksrecipe

extern "C" {

__attribute__((visibility("default"))) void KsRecipeUI(KsRecipeUI_typ* inst) {
  kest::runComponent<ksrecipe::KsRecipeUIAdapter>(inst);
}

}  // extern "C"
