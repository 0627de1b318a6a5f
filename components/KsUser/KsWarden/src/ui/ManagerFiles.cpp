// The user-manager screen's export, file listing and import.
#include "ui/ManagerFiles.hpp"
#include "KsWardenInternal.hpp"
#include "kest/user/UserLog.hpp"
#include "ui/Dialog.hpp"
#include "ui/ScreenText.hpp"

namespace kest {
namespace User {
namespace UserIf {

namespace {

constexpr int32_t kBadFileSelection = static_cast<int32_t>(ksWARDEN_ERR_SAVE_EXPORT_FILE) - UserLog::OFFSET_PUBLIC;

template <class Dlg>
void showLayer(Dlg& dialog, UINT& defaultLayer) {
  dialog.LayerStatus &= static_cast<UINT>(~kLayerHidden);
  defaultLayer |= kLayerCovered;
}

template <class Dlg>
BOOL closeOn(Dlg& dialog, UINT& defaultLayer, BOOL answer) {
  if (!answer) return 0;
  dialog.LayerStatus |= kLayerHidden;
  defaultLayer &= static_cast<UINT>(~kLayerCovered);
  return 1;
}

std::vector<llvm::StringRef> refsOf(const std::vector<std::string>& names) {
  return std::vector<llvm::StringRef>(names.begin(), names.end());
}

}  // namespace

// ---- export ----

CommandExport::CommandExport(const LoginRef& login, KsWardenMgrUIConnectType* connection,
                             const KsWardenMgrUISetupType& setup)
    : CommandExportBase(login),
      dialog_(&connection->Export.Dialog),
      connection_(connection),
      device_(textOf(setup.FileDevice).str()),
      extension_(textOf(setup.FileExtension).str()),
      result_(SharedResult::create()) {
  dialog_->LayerStatus = kLayerHidden;
}

CommandExport::~CommandExport() { result_->release(); }

BOOL CommandExport::showDialog() {
  showLayer(*dialog_, connection_->DefaultLayerStatus);
  dialog_->Confirm = 0;
  dialog_->Cancel = 0;
  start_ = true;
  return 1;
}

BOOL CommandExport::dialogConfirm() { return closeOn(*dialog_, connection_->DefaultLayerStatus, dialog_->Confirm); }
BOOL CommandExport::dialogCancel() { return closeOn(*dialog_, connection_->DefaultLayerStatus, dialog_->Cancel); }

int32_t CommandExport::execute() {
  if (start_) {
    start_ = false;
    if (!export_) return kest::Code::SERVICE_NOT_FOUND;
    const std::string file = textOf(dialog_->FileName).str() + "." + extension_;
    result_->reset();
    export_->exportData(sessionOf(login_), device_, file, result_->handOut());
  }
  return result_->collect(kCommandBusy);
}

// ---- file list ----

CommandFileList::CommandFileList(KsWardenMgrUIImportListType* list, const KsWardenMgrUISetupType& setup,
                                 CommandImport* import)
    : list_(list),
      filter_("*." + textOf(setup.FileExtension).str()),
      device_(textOf(setup.FileDevice).str()),
      request_{nullptr, "", 0, kMaxFiles, FileKinds::kFiles, nullptr, FileSortMode::kNameAscending, 0},
      import_(import),
      result_(SharedResultOf<FileListing>::create()) {
  request_.device = device_.c_str();
  request_.filter = filter_.c_str();
  Tavik::Pointer<IFileCoreService> files = Warden::findService<IFileCoreService>("kest.FileMan.Core");
  if (files) fileManager_.assign(files.get());
}

CommandFileList::~CommandFileList() { result_->release(); }

BOOL CommandFileList::showDialog() {
  start_ = true;
  return 0;
}

void CommandFileList::fill_(const std::vector<IStorageItem*>& entries) {
  const size_t count = entries.size() < kMaxFiles ? entries.size() : kMaxFiles;
  for (size_t i = 0; i < kMaxFiles; ++i) {
    const char* name = i < count ? entries[i]->name() : nullptr;
    copyStringRef(list_->FileNames[i], name != nullptr ? llvm::StringRef(name) : llvm::StringRef());
  }
  list_->MaxSelection = static_cast<UINT>(count > 0 ? count - 1 : 0);
  list_->SelectedIndex = 0;
}

int32_t CommandFileList::execute() {
  if (start_) {
    start_ = false;
    Tavik::Pointer<IFileCoreService> files = fileManager_.lock();
    if (!files) return 0;  // no file manager: the list stays as it was
    result_->reset();
    result_->payload().clear();
    IAsyncResult* receiver = result_->handOut();
    receiver->started();
    const int32_t queued = files->list(&result_->payload().entries, &request_, receiver);
    if (queued < 0) receiver->failed(queued);  // refused at once: the record was not used
  }
  if (result_->running()) return kCommandBusy;
  FileListing& listing = result_->payload();
  if (result_->status() < 0) listing.clear();
  fill_(listing.entries);
  listing.clear();
  result_->reset();
  return 0;
}

// ---- import ----

CommandImport::CommandImport(const LoginRef& login, KsWardenMgrUIConnectType* connection,
                             const KsWardenMgrUISetupType& setup)
    : CommandExportBase(login),
      dialog_(&connection->Import.Dialog),
      question_(&connection->Import.ConfirmDialog),
      connection_(connection),
      device_(textOf(setup.FileDevice).str()),
      overwriteUser_(setup.Confirmation.OverwriteUser != 0),
      overwriteRole_(setup.Confirmation.OverwriteRole != 0),
      result_(SharedResultOf<ImportSkips>::create()) {
  dialog_->LayerStatus = kLayerHidden;
  question_->LayerStatus |= kLayerHidden;
}

CommandImport::~CommandImport() { result_->release(); }

BOOL CommandImport::showDialog() {
  phase_ = IDLE;
  // Nothing of the receiver is outstanding between two runs of the command.
  ImportSkips& skips = result_->payload();
  skips.roles.clear();
  skips.users.clear();
  rolePos_ = 0;
  userPos_ = 0;
  if (overwriteUser_ || overwriteRole_) {
    askingRoles_ = overwriteRole_;
    phase_ = CHECK;
  } else {
    phase_ = IMPORT;
  }
  showLayer(*dialog_, connection_->DefaultLayerStatus);
  clearText(dialog_->FileName);
  dialog_->Users = 1;
  dialog_->Roles = 1;
  dialog_->Confirm = 0;
  dialog_->Cancel = 0;
  return 1;
}

BOOL CommandImport::dialogConfirm() { return closeOn(*dialog_, connection_->DefaultLayerStatus, dialog_->Confirm); }
BOOL CommandImport::dialogCancel() { return closeOn(*dialog_, connection_->DefaultLayerStatus, dialog_->Cancel); }

bool CommandImport::file_(std::string& file, bool always) const {
  const llvm::StringRef typed = textOf(dialog_->FileName);
  const UINT index = dialog_->List.SelectedIndex;
  const bool badSelection = index >= CommandFileList::kMaxFiles || index > dialog_->List.MaxSelection;
  if (typed.empty() || always) {
    if (badSelection) return false;
  }
  file = typed.empty() ? textOf(dialog_->List.FileNames[index]).str() : typed.str();
  return true;
}

int32_t CommandImport::begin_(std::string& file, bool always) {
  int32_t refused = 0;
  if (!file_(file, always))
    refused = kBadFileSelection;
  else if (!export_)
    refused = kest::Code::SERVICE_NOT_FOUND;
  if (refused != 0) {
    phase_ = IDLE;
    return refused;
  }
  result_->reset();
  return 0;
}

void CommandImport::hideQuestion_() {
  question_->LayerStatus |= kLayerHidden;
  connection_->DefaultLayerStatus &= static_cast<UINT>(~kLayerCovered);
}

int32_t CommandImport::nextQuestion_() {
  if (askingRoles_ && rolesLeft_() == 0) {
    if (overwriteUser_)
      askingRoles_ = false;
    else
      phase_ = IMPORT;
  }
  const bool asking = (askingRoles_ && rolesLeft_() > 0) || usersLeft_() > 0;
  if (asking && phase_ != IMPORT) {
    showLayer(*question_, connection_->DefaultLayerStatus);
    if (overwriteRole_ && askingRoles_ && rolesLeft_() > 0) {
      question_->Type = ksWARDEN_CONFIRM_ROLE;
      question_->NumberOfConflicts = static_cast<UINT>(rolesLeft_());
      putWide(question_->Name, roles_[rolePos_]);
    } else {
      question_->Type = ksWARDEN_CONFIRM_USER;
      question_->NumberOfConflicts = static_cast<UINT>(usersLeft_());
      putWide(question_->Name, users_[userPos_]);
    }
    question_->ApplyForAll = 0;
    question_->Confirm = 0;
    question_->Cancel = 0;
    return kCommandBusy;
  }
  phase_ = IMPORT;
  hideQuestion_();
  return kCommandBusy;
}

int32_t CommandImport::answer_() {
  const bool all = question_->ApplyForAll != 0;
  std::vector<std::string>& names = askingRoles_ ? roles_ : users_;
  size_t& position = askingRoles_ ? rolePos_ : userPos_;
  if (question_->Confirm) {
    position = all ? names.size() : position + 1;
  } else if (question_->Cancel) {
    std::vector<std::string>& skip = askingRoles_ ? result_->payload().roles : result_->payload().users;
    const size_t end = all ? names.size() : position + 1;
    for (; position < end && position < names.size(); ++position) skip.push_back(names[position]);
  } else {
    return kCommandBusy;
  }
  question_->Confirm = 0;
  question_->Cancel = 0;
  return nextQuestion_();
}

int32_t CommandImport::execute() {
  switch (phase_) {
    case CHECK: {
      std::string file;
      const int32_t refused = begin_(file, false);
      if (refused != 0) return refused;
      export_->checkImport(device_, file, result_->handOut());
      phase_ = CHECKING;
      return kCommandBusy;
    }
    case CHECKING: {
      const int32_t s = result_->collect(kCommandBusy);
      if (s == kCommandBusy) return s;
      if (s != 0) {
        phase_ = IDLE;
        return s;
      }
      const IUserExportService::Names roles = export_->rolesToOverwrite();
      const IUserExportService::Names users = export_->usersToOverwrite();
      roles_.assign(roles.begin(), roles.end());
      users_.assign(users.begin(), users.end());
      phase_ = ASK;
      return nextQuestion_();
    }
    case ASK:
      return answer_();
    case IMPORT: {
      std::string file;
      const int32_t refused = begin_(file, true);
      if (refused != 0) return refused;
      ImportSkips& skips = result_->payload();
      skips.roleRefs = refsOf(skips.roles);
      skips.userRefs = refsOf(skips.users);
      export_->setRoleImportSkip(dialog_->Roles == 0, skips.roleRefs);
      export_->setUserImportSkip(dialog_->Users == 0, skips.userRefs);
      export_->importData(sessionOf(login_), device_, file, false, result_->handOut());
      phase_ = IMPORTING;
      return kCommandBusy;
    }
    case IMPORTING: {
      const int32_t s = result_->collect(kCommandBusy);
      if (s != kCommandBusy) phase_ = IDLE;
      return s;
    }
    case IDLE:
    default:
      return kCommandBusy;
  }
}

}  // namespace UserIf
}  // namespace User
}  // namespace kest
