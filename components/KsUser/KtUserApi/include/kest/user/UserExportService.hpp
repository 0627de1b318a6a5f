// The export service "kest.User.Export" (kind 0x300001, number 0xD26D59E6): exports the
// user database to a document file, checks an import file for users and roles that
// exist already, takes the names to skip and imports the file, each run posted to the
// communication service's background context and followed through the caller's result.
// Statuses of the runs (internal form; the blocks show them plus 0x1000): 0xC092601C an
// entry could not be imported, 0xC092601D the file cannot be loaded, 0xC092601E the
// export file cannot be saved, 0xC0926029 wrong document type, version or header check.
//
// Slot order after the IService operations: exportData, checkImport, skipImport,
// usersToOverwrite, rolesToOverwrite, setUserImportSkip, setRoleImportSkip, importData.
#pragma once
#include <cstdint>
#include "kest/platform/IFunction.hpp"
#include "kest/platform/IService.hpp"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

class IUserExportService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xD26D59E6u};

  using Names = llvm::ArrayRef<llvm::StringRef>;

  // An administrator's session (`handle`) exports to `file` on `device`. A refused
  // session is answered at once (and through `result`): 0xC0926004 no confirmed session,
  // 0xC0926009 a password change is due, 0xC092600B not an administrator. Else the
  // status of the post.
  virtual int32_t exportData(uint32_t handle, llvm::StringRef device, llvm::StringRef file,
                             IAsyncResult* result) = 0;
  // Loads the file and lists the users and roles of it that exist already (for the
  // import modes 2 to 5); the document is kept for the following importData.
  virtual int32_t checkImport(llvm::StringRef device, llvm::StringRef file, IAsyncResult* result) = 0;
  // Drops the document of the last check (no import follows).
  virtual void skipImport() = 0;
  // The names found by the last check; valid until the next checkImport, importData or
  // skipImport.
  virtual Names usersToOverwrite() = 0;
  virtual Names rolesToOverwrite() = 0;
  // `all`: no user (role) is imported; `names` are skipped. The caller keeps the names
  // alive until the import has run.
  virtual void setUserImportSkip(bool all, Names names) = 0;
  virtual void setRoleImportSkip(bool all, Names names) = 0;
  // Imports the document of the last check, or else the file; the session is checked as
  // for exportData. `resetRemanent` also clears the accounts' remanent data.
  virtual int32_t importData(uint32_t handle, llvm::StringRef device, llvm::StringRef file, bool resetRemanent,
                             IAsyncResult* result) = 0;
};

}  // namespace kest
