// The export service "kest.User.Export" and its configuration proxy.
#include "kest/user/ExportService.hpp"
#include "kest/ComLookup.hpp"
#include "kest/Log.hpp"
#include "kest/user/JobPool.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/UserConfig.hpp"
#include "kest/user/UserLog.hpp"
#include "llvm/ADT/Twine.h"

namespace kest {
namespace User {

// The three jobs are members over the same data service; a call arms one with its file and options
// and posts it. The document a check holds goes on to importData or is dropped by skipImport.
ExportService::ExportService(Manager& manager, const Tavik::Pointer<IDataService>& data)
    : ServiceBase<IUserExportService>("kest.User.Export"),
      manager_(manager),
      managerRef_(&manager),
      data_(data),
      export_(data),
      import_(manager, data),
      check_(manager, data) {}

ExportService::~ExportService() = default;

// Accepts a bare name such as users.xml. Separators, colons, control characters and a pair of dots
// are refused, so a..b fails as well as ../b. The cast to unsigned matters where char is signed:
// byte 0xC3 of a UTF-8 name would be -61 there, below 0x20, and would be refused.
bool isDeviceFileName(llvm::StringRef name) {
  if (name.empty() || name.contains("..")) return false;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

namespace {
// The refusal of a file name, logged as a failing file of the export or import is.
Status refuseName(IAsyncResult* result, Status status, llvm::StringRef device, llvm::StringRef file,
                  const char* source) {
  Log::EventRef ev = Log::event(static_cast<int32_t>(status) + UserLog::OFFSET_PUBLIC, source);
  if (ev) {
    // The attached texts are C strings and a StringRef need not end in a zero byte, hence the
    // copies.
    const std::string f(file), d(device);
    ev->attach(f.c_str());
    ev->attach(d.c_str());
    ev.send();
  }
  failResult(result, status);
  return status;
}
}  // namespace

Status ExportService::checkOperator_(uint32_t handle, IAsyncResult* result, llvm::SmallString<130>* name) {
  // Level 0: every user's level is above it, so the session, the password-change and
  // the administrator steps of the rule decide.
  LockPointer<UserAccount> admin;
  // The account pointer stays in scope while the identifier is copied out. A failure is reported
  // to result here, so callers just return the status and must not report it again.
  Status st = manager_.checkAdmin_(handle, 0, &admin);
  if (st < 0) failResult(result, st);
  else if (name != nullptr) *name = admin->user()->identifier();
  return st;
}

void ExportService::audit_(UserEvent::ActionEnum action, llvm::StringRef admin, llvm::StringRef device,
                           llvm::StringRef file, uint32_t userMode, uint32_t roleMode) {
  // An export to usb gives for example "usb:users.xml users 0 roles 0". The Twine joins refer to
  // temporaries, so the sum has to be flattened within the one statement that builds it.
  llvm::SmallString<256> what;
  (llvm::Twine(device) + ":" + file + " users " + llvm::Twine(userMode) + " roles " + llvm::Twine(roleMode))
      .toVector(what);
  llvm::SmallString<130> op(admin);
  UserEventSender::sendEvent(Tavik::Pointer<IRegistry>(), action, op.c_str(), what.c_str());
}

// A status of 0 or more means the job was accepted, and its outcome comes later through result. A
// missing COM service or a refused post is reported both to result and by the return value.
Status ExportService::post_(IFunction& job, IAsyncResult* result) {
  IComService* com = kestCom::get();
  Status st = kest::Code::COM_NOT_AVAILABLE;
  if (com != nullptr) st = com->post(&job, result, 0, 0);
  if (st < 0) failResult(result, st);
  return st;
}

int32_t ExportService::exportData(uint32_t handle, llvm::StringRef device, llvm::StringRef file,
                                  IAsyncResult* result) {
  llvm::SmallString<130> admin;
  Status st = checkOperator_(handle, result, &admin);
  if (st < 0) return st;
  if (!isDeviceFileName(file)) return refuseName(result, Code::ERR_SAVE_EXPORT_FILE, device, file, "kest.User.Export");
  export_.setFile(device, file);
  st = post_(export_, result);
  // Recorded when the job is accepted, not when it ends, so a job that fails later still leaves
  // this entry. An export has no import modes, hence the zeros.
  if (st >= 0) audit_(UserEvent::DATABASE_EXPORTED, admin, device, file, 0, 0);
  return st;
}

int32_t ExportService::checkImport(llvm::StringRef device, llvm::StringRef file, IAsyncResult* result) {
  if (!isDeviceFileName(file)) return refuseName(result, Code::ERR_LOAD_IMPORT_FILE, device, file, "kest.User.Import");
  check_.setFile(device, file);
  // Each mode is read once, so the arguments of init agree even if the configuration changes
  // meanwhile. A mode below IMPORT_OVERWRITE passes null, and that overwrite list stays empty.
  uint32_t userMode = userMode_.load();
  uint32_t roleMode = roleMode_.load();
  usersToOverwrite_.clear();
  rolesToOverwrite_.clear();
  check_.init(userMode >= IMPORT_OVERWRITE ? &usersToOverwrite_ : nullptr,
              roleMode >= IMPORT_OVERWRITE ? &rolesToOverwrite_ : nullptr, userMode == IMPORT_OVERWRITE_NO_DEFAULT);
  return post_(check_, result);
}

// The lists refer into the checked document, so they are emptied before it is released.
void ExportService::skipImport() {
  usersToOverwrite_.clear();
  rolesToOverwrite_.clear();
  check_.releaseDocument();
}

// With all set, importData uses IMPORT_SKIP instead of the configured user mode. An import does
// not reset these values; they hold for the next one too.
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
  llvm::SmallString<130> admin;
  Status st = checkOperator_(handle, result, &admin);
  if (st < 0) return st;
  if (!isDeviceFileName(file)) return refuseName(result, Code::ERR_LOAD_IMPORT_FILE, device, file, "kest.User.Import");
  import_.setFile(device, file);
  import_.setHandle(handle);
  // Kept in locals so that the job and the audit entry get the same modes, with a skip of all
  // users or roles already worked in.
  uint32_t userMode = skipAllUsers_ ? IMPORT_SKIP : userMode_.load();
  uint32_t roleMode = skipAllRoles_ ? IMPORT_SKIP : roleMode_.load();
  import_.setModes(userMode, roleMode);
  import_.setSkipLists(roleSkip_, userSkip_);
  import_.setUnchecked(unchecked_.load());
  // The account state of the users that the document keeps stays (also in mode 5,
  // which frees the records of the users it removes); only the caller clears it all.
  import_.setResetRemanent(resetRemanent);
  // The lists refer into the document, which goes to the import now.
  usersToOverwrite_.clear();
  rolesToOverwrite_.clear();
  import_.setDocument(check_.takeDocument());
  st = post_(import_, result);
  if (st >= 0) audit_(UserEvent::DATABASE_IMPORTED, admin, device, file, userMode, roleMode);
  return st;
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
  // Registered before the first read, so a change arriving in between is not lost. If the section
  // cannot be opened, start still succeeds and the modes stay as they are until onData is called.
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
