// The export service "kest.User.Export" and its configuration proxy.
#include "kest/user/ExportService.hpp"
#include "kest/ComLookup.hpp"
#include "kest/user/JobPool.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/UserConfig.hpp"

namespace kest {
namespace User {

ExportService::ExportService(Manager& manager, const Tavik::Pointer<IDataService>& data)
    : ServiceBase<IUserExportService>("kest.User.Export"),
      manager_(manager),
      managerRef_(&manager),
      data_(data),
      export_(data),
      import_(manager, data),
      check_(manager, data) {}

ExportService::~ExportService() = default;

Status ExportService::checkOperator_(uint32_t handle, IAsyncResult* result) {
  // Level 0: every user's level is above it, so the session, the password-change and
  // the administrator steps of the rule decide.
  Status st = manager_.checkAdmin_(handle, 0);
  if (st < 0) failResult(result, st);
  return st;
}

Status ExportService::post_(IFunction& job, IAsyncResult* result) {
  IComService* com = kestCom::get();
  Status st = kest::Code::COM_NOT_AVAILABLE;
  if (com != nullptr) st = com->post(&job, result, 0, 0);
  if (st < 0) failResult(result, st);
  return st;
}

int32_t ExportService::exportData(uint32_t handle, llvm::StringRef device, llvm::StringRef file,
                                  IAsyncResult* result) {
  Status st = checkOperator_(handle, result);
  if (st < 0) return st;
  export_.setFile(device, file);
  return post_(export_, result);
}

int32_t ExportService::checkImport(llvm::StringRef device, llvm::StringRef file, IAsyncResult* result) {
  check_.setFile(device, file);
  uint32_t userMode = userMode_.load();
  uint32_t roleMode = roleMode_.load();
  usersToOverwrite_.clear();
  rolesToOverwrite_.clear();
  check_.init(userMode >= IMPORT_OVERWRITE ? &usersToOverwrite_ : nullptr,
              roleMode >= IMPORT_OVERWRITE ? &rolesToOverwrite_ : nullptr, userMode == IMPORT_OVERWRITE_NO_DEFAULT);
  return post_(check_, result);
}

void ExportService::skipImport() {
  usersToOverwrite_.clear();
  rolesToOverwrite_.clear();
  check_.releaseDocument();
}

void ExportService::setUserImportSkip(bool all, Names names) {
  skipAllUsers_ = all;
  userSkip_ = names;
}

void ExportService::setRoleImportSkip(bool all, Names names) {
  skipAllRoles_ = all;
  roleSkip_ = names;
}

int32_t ExportService::importData(uint32_t handle, llvm::StringRef device, llvm::StringRef file, bool resetRemanent,
                                  IAsyncResult* result) {
  Status st = checkOperator_(handle, result);
  if (st < 0) return st;
  import_.setFile(device, file);
  import_.setHandle(handle);
  uint32_t userMode = skipAllUsers_ ? IMPORT_SKIP : userMode_.load();
  uint32_t roleMode = skipAllRoles_ ? IMPORT_SKIP : roleMode_.load();
  import_.setModes(userMode, roleMode);
  import_.setSkipLists(roleSkip_, userSkip_);
  import_.setUnchecked(unchecked_.load());
  import_.setResetRemanent(resetRemanent || userMode == IMPORT_REMOVE_EXISTING);
  // The lists refer into the document, which goes to the import now.
  usersToOverwrite_.clear();
  rolesToOverwrite_.clear();
  import_.setDocument(check_.takeDocument());
  return post_(import_, result);
}

// ---- configuration proxy ----

ExportServiceConfigProxy::ExportServiceConfigProxy(ExportService* service, const char* objectName)
    : service_(service), objectName_(objectName != nullptr ? objectName : "") {}

ExportServiceConfigProxy::~ExportServiceConfigProxy() {
  auto config = kest::Internal::findComService<IConfigService>(kestCom::tryGetSafe(), "kest.Com.Config");
  if (config) config->unregisterCallback(objectName_.c_str(), "Mgr", this);
}

void ExportServiceConfigProxy::onData(const char*, const char*, IConfigReader& reader) {
  if (service_ == nullptr) return;
  service_->setUnchecked(reader.property("ImportUnchecked").getBool(false));
  service_->setRoleImportMode(importType_(reader.property(roleKey_).getUint32(0)));
  service_->setUserImportMode(importType_(reader.property("ImportUser").getUint32(0)));
}

Status ExportServiceConfigProxy::start() {
  auto config = kest::Internal::findComService<IConfigService>(kestCom::tryGetSafe(), "kest.Com.Config");
  if (!config) return kest::Code::SERVICE_NOT_FOUND;
  Status st = config->registerCallback(objectName_.c_str(), "Mgr", this);
  if (st < 0) return st;
  IConfigReader* reader = config->openForReading(objectName_.c_str(), "Mgr", 0);
  if (reader != nullptr) {
    onData(objectName_.c_str(), "Mgr", *reader);
    config->closeSection(reader);
  }
  return 0;
}

}  // namespace User
}  // namespace kest
