// The export service "kest.User.Export" and its configuration proxy. The service holds
// the three jobs of the user database (the export writer, the check pass and the
// import), sets them up from its settings and the caller's arguments and posts them to
// the communication service's background context (the service keeps them; a caller
// starts one run of a kind at a time). Export and import are for an administrator's
// session only. The proxy keeps the import settings of the section "Mgr" of the
// user-management configuration ("ImportUser", "ImportRole", "ImportUnchecked") in the
// service.
#pragma once
#include <atomic>
#include <string>
#include "kest/Service.hpp"
#include "kest/platform/IConfig.hpp"
#include "kest/user/URS/UrsExport.hpp"
#include "kest/user/URS/UrsImport.hpp"
#include "kest/user/UserEvent.hpp"
#include "kest/user/UserExportService.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace User {

class Manager;

// TRUE for a file name inside its device: not empty, no "..", '/', '\', ':' nor a
// control character. Exports, their check pass and imports refuse others before any
// file call (0xC092601E for an export, 0xC092601D for the others).
bool isDeviceFileName(llvm::StringRef name);

class ExportService : public ServiceBase<IUserExportService> {
 public:
  // Holds a count of the manager and of the data service "kest.Com.XML" until it goes.
  ExportService(Manager& manager, const Tavik::Pointer<IDataService>& data);
  ~ExportService() override;

  int32_t exportData(uint32_t handle, llvm::StringRef device, llvm::StringRef file, IAsyncResult* result) override;
  int32_t checkImport(llvm::StringRef device, llvm::StringRef file, IAsyncResult* result) override;
  void skipImport() override;
  Names usersToOverwrite() override { return usersToOverwrite_; }
  Names rolesToOverwrite() override { return rolesToOverwrite_; }
  void setUserImportSkip(bool all, Names names) override;
  void setRoleImportSkip(bool all, Names names) override;
  int32_t importData(uint32_t handle, llvm::StringRef device, llvm::StringRef file, bool resetRemanent,
                     IAsyncResult* result) override;

  // The settings of the configuration proxy (modes 0 to 5).
  void setUserImportMode(uint32_t mode) { userMode_.store(mode); }
  void setRoleImportMode(uint32_t mode) { roleMode_.store(mode); }
  void setUnchecked(bool unchecked) { unchecked_.store(unchecked); }
  uint32_t userImportMode() const { return userMode_.load(); }
  uint32_t roleImportMode() const { return roleMode_.load(); }
  bool unchecked() const { return unchecked_.load(); }

 private:
  // The operator check: 0, or the refusal, which `result` was told.
  // The session's administrator (its name to `name`), else the refusal, also to `result`.
  Status checkOperator_(uint32_t handle, IAsyncResult* result, llvm::SmallString<130>* name = nullptr);
  // The audit event of an export or import: the administrator as operator, the device,
  // file and modes as its user text.
  void audit_(UserEvent::ActionEnum action, llvm::StringRef admin, llvm::StringRef device, llvm::StringRef file,
              uint32_t userMode, uint32_t roleMode);
  Status post_(IFunction& job, IAsyncResult* result);

  Manager& manager_;
  Tavik::Pointer<IService> managerRef_;
  Tavik::Pointer<IDataService> data_;
  UrsExport export_;
  UrsImport import_;
  CheckImport check_;
  std::atomic<uint32_t> userMode_{IMPORT_OVERWRITE};
  std::atomic<uint32_t> roleMode_{IMPORT_OVERWRITE};
  bool skipAllUsers_ = false;
  bool skipAllRoles_ = false;
  std::atomic<bool> unchecked_{false};
  Names userSkip_;
  Names roleSkip_;
  llvm::SmallVector<llvm::StringRef, 10> usersToOverwrite_;
  llvm::SmallVector<llvm::StringRef, 10> rolesToOverwrite_;
};

// The configuration callback of the section "Mgr" that keeps the export service's import
// settings: "ImportUnchecked" (BOOL, false when absent), "ImportRole" and "ImportUser"
// (unsigned, 0 when absent; a value above 5 is read as 0).
class ExportServiceConfigProxy : public IConfigCallback {
 public:
  // The service is not counted: the proxy goes before it.
  ExportServiceConfigProxy(ExportService* service, const char* objectName);
  // Removes its callback for the section "Mgr" of the object at "kest.Com.Config".
  ~ExportServiceConfigProxy() override;
  ExportServiceConfigProxy(const ExportServiceConfigProxy&) = delete;
  ExportServiceConfigProxy& operator=(const ExportServiceConfigProxy&) = delete;

  void onData(const char* name, const char* section, IConfigReader& reader) override;
  // Registers the callback for the section "Mgr" of the object and reads the keys once
  // (as the library start does): 0, or the configuration service's refusal (0xC09003E9
  // when there is none).
  Status start();
  static uint32_t importType_(uint32_t value) { return value <= IMPORT_REMOVE_EXISTING ? value : IMPORT_SKIP; }

 private:
  ExportService* service_;
  std::string objectName_;
  const char* roleKey_ = "ImportRole";
};

}  // namespace User
}  // namespace kest
