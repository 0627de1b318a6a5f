// The user-manager screen's file commands: the export of the user database to a file
// of the screen's device, the listing of the device's export files that opens the
// import dialog, and the import, which first checks the file and asks the operator
// about every user or role that exists already (where the screen's setup asks for
// that). The export service and the file manager work in the background; each gets a
// counted receiver that also holds what the service fills or reads while it works
// (the listing's entries, the names to skip), so an answer after the screen went
// reaches nothing freed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "KsWarden.h"
#include "kest/Service.hpp"
#include "kest/platform/IFileCoreService.hpp"
#include "llvm/ADT/StringRef.h"
#include "ui/Command.hpp"
#include "ui/SharedResult.hpp"

namespace kest {
namespace User {
namespace UserIf {

class CommandExport final : public CommandExportBase {
 public:
  CommandExport(const LoginRef& login, KsWardenMgrUIConnectType* connection, const KsWardenMgrUISetupType& setup);
  ~CommandExport() override;
  BOOL showDialog() override;
  BOOL dialogConfirm() override;
  BOOL dialogCancel() override;
  int32_t execute() override;
  ICommand* cmdOk() override { return nullptr; }
  ICommand* cmdFail() override { return nullptr; }

 private:
  KsWardenMgrUIExportDlgType* dialog_;
  KsWardenMgrUIConnectType* connection_;
  std::string device_;
  std::string extension_;
  bool start_ = false;
  SharedResult* result_;
};

// The names an import skips: the export service reads them until the import has run.
struct ImportSkips {
  std::vector<std::string> roles;
  std::vector<std::string> users;
  std::vector<llvm::StringRef> roleRefs;
  std::vector<llvm::StringRef> userRefs;
};

class CommandImport final : public CommandExportBase {
 public:
  CommandImport(const LoginRef& login, KsWardenMgrUIConnectType* connection, const KsWardenMgrUISetupType& setup);
  ~CommandImport() override;
  BOOL showDialog() override;
  BOOL dialogConfirm() override;
  BOOL dialogCancel() override;
  int32_t execute() override;
  ICommand* cmdOk() override { return nullptr; }
  ICommand* cmdFail() override { return nullptr; }

 private:
  enum Phase { IDLE = 0, CHECK = 1, CHECKING = 2, ASK = 3, IMPORT = 4, IMPORTING = 5 };
  // The file chosen in the dialog; false for a selection outside the list. With
  // `always` the selection is tested even when a name was typed.
  bool file_(std::string& file, bool always) const;
  // Before the check or the import: the file, the service there and the receiver idle;
  // else the status that ends the command.
  int32_t begin_(std::string& file, bool always);
  int32_t answer_();
  int32_t nextQuestion_();
  void hideQuestion_();
  size_t rolesLeft_() const { return rolePos_ < roles_.size() ? roles_.size() - rolePos_ : 0; }
  size_t usersLeft_() const { return userPos_ < users_.size() ? users_.size() - userPos_ : 0; }

  Phase phase_ = IDLE;
  KsWardenMgrUIImportDlgType* dialog_;
  KsWardenMgrUIImportConfirmType* question_;
  KsWardenMgrUIConnectType* connection_;
  std::vector<std::string> roles_;  // the file's roles and users that exist already
  std::vector<std::string> users_;
  size_t rolePos_ = 0;
  size_t userPos_ = 0;
  std::string device_;
  bool overwriteUser_;
  bool overwriteRole_;
  bool askingRoles_ = false;
  SharedResultOf<ImportSkips>* result_;
};

// The entries a listing hands out, given back when the receiver goes.
struct FileListing {
  ~FileListing() { clear(); }
  void clear() {
    for (IStorageItem* e : entries) e->release();
    entries.clear();
  }
  std::vector<IStorageItem*> entries;
};

class CommandFileList final : public ICommand {
 public:
  CommandFileList(KsWardenMgrUIImportListType* list, const KsWardenMgrUISetupType& setup, CommandImport* import);
  ~CommandFileList() override;
  BOOL showDialog() override;
  BOOL dialogConfirm() override { return 0; }
  BOOL dialogCancel() override { return 0; }
  int32_t execute() override;
  ICommand* cmdOk() override { return import_; }
  ICommand* cmdFail() override { return import_; }

  static constexpr uint32_t kMaxFiles = 5;

 private:
  void fill_(const std::vector<IStorageItem*>& entries);

  KsWardenMgrUIImportListType* list_;
  std::string filter_;
  std::string device_;
  FileListRequest request_;
  CommandImport* import_;
  WeakServiceRef<IFileCoreService> fileManager_;
  SharedResultOf<FileListing>* result_;
  bool start_ = false;
};

}  // namespace UserIf
}  // namespace User
}  // namespace kest
