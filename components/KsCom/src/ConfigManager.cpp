// KsComConfigManager: exports a component's (or a branch's, or the whole)
// configuration into an XML file and imports such files back, as a job posted to the
// communication service's background context and polled by the block every cycle.
#include "ConfigManager.hpp"
#include <cstring>
#include "KsComInternal.hpp"
#include "kest/EventArgs.hpp"
#include "kest/Link.hpp"
#include "kest/Log.hpp"
#include "kest/String.hpp"
#include "kest/file/FileCall.hpp"
#include "zr/file.h"
#include "zr/race_marks.h"

namespace kest {
namespace ConfigManager {

namespace {

// Event status logged when the folder walk of an import cannot be opened or read; the block itself
// gets ksCOM_ERR_FILE_SYSTEM.
constexpr int32_t kDirRead = static_cast<int32_t>(0xC09005E6u);

// Exports each registry a walk reports, by its instance name.
class ConfigMgmtExportCB final : public IServiceCallback {
 public:
  ConfigMgmtExportCB(IConfigService& config, IDataWriter& writer) : config_(config), writer_(writer) {}
  void onService(KV::IAbstractService* service) override {
    // The first negative status sticks: onService cannot stop the walk, so the registries reported
    // after a failure are passed over without being exported.
    if (service != nullptr && status_ >= 0) status_ = config_.exportConfiguration(service->getInstanceName(), writer_);
  }
  int32_t status() const { return status_; }

 private:
  IConfigService& config_;
  IDataWriter& writer_;
  int32_t status_ = 0;
};

using FileCall::addr;
using FileCall::poll;

}  // namespace

// ---- the job ----

bool ConfigMgmtFunc::init(const Tavik::Pointer<IRegistry>& registry, bool branch, bool exportFlag,
                          const char* fileName, const char* deviceName) {
  // Must not be called while a run is posted, since it overwrites life_ unconditionally. The two
  // names are copied into the job, so the caller's strings may change during the run.
  life_.store(kIdle, std::memory_order_release);
  branch_ = branch;
  exportFlag_ = exportFlag;
  fileName_ = fileName;
  deviceName_ = deviceName;
  registry_ = registry;
  return true;
}

int32_t ConfigMgmtFunc::execute() {
  status_ = exportFlag_ ? exportConfig_() : importConfig_();
  // Has to happen before the run's end is signalled: from then on the block may call init on this
  // job again or delete it.
  registry_.reset();
  // Always 0, even after a failed export or import; the outcome travels in status_, which the
  // block reads through status().
  return 0;
}

bool ConfigMgmtFunc::completed() { return end_(); }

bool ConfigMgmtFunc::failed(int32_t status) {
  status_ = status;
  return end_();
}

// Here execute has not run, so the registry reference is still held and is dropped now.
bool ConfigMgmtFunc::aborted() {
  status_ = Code::ASYNC_ABORTED;
  registry_.reset();
  return end_();
}

// Whichever of the job's end and its owner's release comes second deletes the job; the
// exchange on life_ orders the other side's accesses before it (marked for the race
// checker, which does not see the atomic).
bool ConfigMgmtFunc::end_() {
  uint32_t expected = kPosted;
  zr_race_before(&life_);
  // Once this exchange succeeds the block may reuse or delete the job, so no member may be touched
  // after it, and status_ must be written before it. It fails when release has already put
  // kAbandoned in place of kPosted.
  if (life_.compare_exchange_strong(expected, kDone, std::memory_order_acq_rel)) return true;
  zr_race_after(&life_);
  delete this;  // abandoned: nobody waits for it any more
  return true;
}

// The caller gives up its pointer either way. A job that is idle or done fails the exchange and is
// deleted at once; a posted one is left to end_.
void ConfigMgmtFunc::release(ConfigMgmtFunc* job) {
  if (job == nullptr) return;
  uint32_t expected = kPosted;
  zr_race_before(&job->life_);
  if (job->life_.compare_exchange_strong(expected, kAbandoned, std::memory_order_acq_rel)) return;
  zr_race_after(&job->life_);
  delete job;
}

// Three scopes: a registry alone, a registry followed by those its walk reports (branch), or, with
// no registry, the whole configuration.
int32_t ConfigMgmtFunc::exportConfig_() {
  Tavik::Pointer<IDataService> xml = kscom::findService<IDataService>("kest.Com.XML");
  Tavik::Pointer<IConfigService> config = kscom::configService();
  if (!xml || !config) return Code::SERVICE_NOT_FOUND;
  Tavik::Pointer<IData> document;
  int32_t st = xml->create(document, "Configuration");
  if (st < 0) return st;
  if (!document) return ZR_XML_ERR_REFUSED;
  document->init();
  IDataNodeWriter& writer = document->writer();
  // An ID above 0 keeps the import from treating the exported file as a legacy file.
  writer.beginElement("Version");
  writer.addAttributeInt("ID", 1);
  writer.endElement();
  if (registry_) {
    st = config->exportConfiguration(registry_->getInstanceName(), writer);
    if (st >= 0 && branch_) {
      ConfigMgmtExportCB cb(*config, writer);
      registry_->walk(IRegistry::id_, &cb, 1);
      st = cb.status();
    }
  } else {
    st = config->exportConfiguration(nullptr, writer);
  }
  // A failed export returns before the save, so no partial document is written over an existing
  // file.
  if (st < 0) return st;
  st = document->save(fileName_.c_str(), deviceName_.c_str());
  if (st < 0) {
    kest::Internal::sendWith(Log::event(st, ksCOM_ERR_FILE_SYSTEM, "kest.Com.Config.Export"), fileName_.c_str(),
                       deviceName_.c_str());
    return ksCOM_ERR_FILE_SYSTEM;
  }
  return st;
}

// A name without '*' is loaded directly; one with '*' is a pattern matched against the device's
// directory entries. A file holding nothing for the component is no error in either case.
int32_t ConfigMgmtFunc::importConfig_() {
  FileVisitor visitor(registry_, deviceName_.c_str(), branch_);
  if (std::strchr(fileName_.c_str(), '*') == nullptr) {
    visitor.onFile(fileName_.c_str());
    return visitor.lastError();
  }
  DirReader reader(deviceName_.c_str(), fileName_.c_str(), visitor);
  const int32_t st = reader.read();
  // A failed walk takes precedence over errors of single files; what was imported before it stays.
  if (st < 0) {
    Tavik::Pointer<IConfigService> config = kscom::configService();
    kest::Internal::sendWith(Log::event(st, kDirRead, config ? config->getInstanceName() : "kest.Com.Config"),
                       deviceName_.c_str());
    return ksCOM_ERR_FILE_SYSTEM;
  }
  return visitor.lastError();
}

// ---- files ----

bool FileVisitor::onFile(const char* name) {
  const int32_t st = loadConfig(name, device_, registry_, branch_);
  if (st >= 0 || st == ksCOM_ERR_NO_CONFIG_IMPORT) return true;
  // A later failure replaces an earlier one, while a later success leaves it: if the second of
  // three files fails, its status is the result.
  lastError_ = st;
  return false;
}

DirReader::DirReader(const char* device, const char* pattern, IFileVisitor& visitor)
    : pattern_(pattern), visitor_(visitor) {
  DirOpen_typ open{};
  open.pDevice = addr(device);
  open.pName = addr("");
  const UINT st = poll(DirOpen, open);
  if (st != 0) {
    // Setting the top two bits turns the unsigned file status into a negative error status: 20708
    // (0x50E4) becomes 0xC00050E4. The constructor cannot return it, so read does.
    error_ = static_cast<int32_t>(0xC0000000u | st);
    return;
  }
  ident_ = open.ident;
  open_ = true;
}

DirReader::~DirReader() {
  if (!open_) return;
  DirClose_typ close{};
  close.ident = ident_;
  poll(DirClose, close);
}

int32_t DirReader::read() {
  if (error_ != 0) return error_;
  fiDIR_READ_EX_DATA entry;
  static_assert(sizeof entry == 272, "a directory entry is 272 bytes");
  for (;;) {
    std::memset(&entry, 0, sizeof entry);
    DirReadEx_typ rd{};
    rd.ident = ident_;
    rd.pData = addr(&entry);
    rd.data_len = sizeof entry;
    const UINT st = poll(DirReadEx, rd);
    // Running out of entries is the regular end of the walk, also when no file matched.
    if (st == FILE_ERR_NO_MORE_ENTRIES) return 0;
    if (st != 0) return static_cast<int32_t>(0xC0000000u | st);
    // Terminates the name within its field, so the comparison cannot run past it.
    entry.Filename[sizeof entry.Filename - 1] = '\0';
    // Every matching file is imported; a failed one is remembered and the walk goes on.
    if (compareString(entry.Filename, pattern_, true, '\0')) visitor_.onFile(entry.Filename);
  }
}

}  // namespace ConfigManager
}  // namespace kest

// ---- the block ----

namespace {

using kest::ConfigManager::ConfigMgmtFunc;

// Error, StatusID and the diagnostic record to 0.
void clearStatus(KsComConfigManager_typ* inst) {
  inst->Error = 0;
  inst->StatusID = 0;
  std::memset(&inst->Info, 0, sizeof inst->Info);
}

void clearOutputs(KsComConfigManager_typ* inst) {
  inst->Active = 0;
  clearStatus(inst);
}

// For 0xC0910106 the record shows severity 3, facility 145 (0x091) and code 262 (0x0106).
void showError(KsComConfigManager_typ* inst, int32_t status) {
  inst->Error = 1;
  inst->StatusID = status;
  kscom::fillStatusRecord(inst->Info.Diag.StatusID, status);
}

// The block's fields are cleared first because release may delete the job. A run still going
// finishes on its own and its result is shown nowhere; the next enabled call creates a new job.
void dropJob(KsComConfigManager_typ* inst) {
  auto* job = static_cast<ConfigMgmtFunc*>(inst->Job);
  inst->Job = nullptr;
  inst->State = 0;
  ConfigMgmtFunc::release(job);
}

// A rising Export or Import with no job running: check and post.
void startCommand(KsComConfigManager_typ* inst, ConfigMgmtFunc* job) {
  // Each refusal here leaves the job unposted, and a retry needs a new rising edge because the
  // caller records the inputs afterwards.
  if (inst->FileName == nullptr) return showError(inst, ksCOM_ERR_INVALID_FILE_NAME);
  if (inst->DeviceName == nullptr) return showError(inst, ksCOM_ERR_INVALID_FILE_DEV);
  Tavik::Pointer<kest::IRegistry> registry;
  // Without a link the registry stays empty, which selects the whole configuration.
  if (inst->KsLink != nullptr) {
    kest::Status st = kest::isLinkValid(inst->KsLink);
    if (st.failed()) return showError(inst, st);
    registry = kest::ksLinkCast(*inst->KsLink);
    // A link to a registry that is gone must not widen the command to everything.
    if (!registry) return showError(inst, kest::Code::ERR_ACTIVATION);
  }
  kest::IComService* com = kscom::getCom();
  if (com == nullptr) return showError(inst, kest::Code::ERR_ACTIVATION);
  job->init(registry, inst->Scope == ksCOM_CONFIG_SCOPE_BRANCH, inst->Export != 0, inst->FileName,
            inst->DeviceName);
  // Must follow init, which sets kIdle, and precede post: the run can end before post returns, and
  // end_ would take a job that is not kPosted for an abandoned one and delete it.
  job->markPosted();
  const int32_t st = com->post(job, job, 0, 0);
  if (st < 0) {
    // No end will come for a refused job; left as posted, a later release would wait for one.
    job->markIdle();
    return showError(inst, st);
  }
  clearStatus(inst);
  inst->CommandDone = 0;
  inst->CommandBusy = 1;
  job->running = true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void KsComConfigManager(KsComConfigManager_typ* inst) {
  if (inst == nullptr) return;
  // State is 0 without a job and 3 with one; anything else starts over from 0 within this call.
  if ((inst->State != 0 && inst->State != 3) || (inst->State == 3 && inst->Job == nullptr)) {
    clearOutputs(inst);
    inst->Job = nullptr;
    inst->State = 0;
  }
  if (inst->State == 0) {
    clearOutputs(inst);
    if (!inst->Enable) return;
    inst->CommandBusy = 0;
    inst->CommandDone = 0;
    inst->Job = new ConfigMgmtFunc;
    if (inst->Job == nullptr) return showError(inst, kest::Code::ERR_ACTIVATION);  // tried again next call
    inst->Active = 1;
    // The same call goes on with the new job, whose prevExport and prevImport are false, so an
    // input already TRUE when the block is enabled counts as a rising edge.
    inst->State = 3;
  }
  auto* job = static_cast<ConfigMgmtFunc*>(inst->Job);
  if (!inst->Enable) {
    dropJob(inst);
    clearOutputs(inst);
    inst->CommandBusy = 0;
    return;
  }
  // Taken before the end is handled, so the call that reports CommandDone neither starts a command
  // nor clears it again, even if both inputs have already fallen.
  const bool wasRunning = job->running;
  if (wasRunning && job->done()) {
    inst->CommandBusy = 0;
    // Set after a failed command too; Error tells the two apart.
    inst->CommandDone = 1;
    if (job->status() != 0) showError(inst, job->status());
    else clearStatus(inst);
    job->running = false;
  }
  if (!wasRunning) {
    const bool exportEdge = inst->Export && !job->prevExport;
    const bool importEdge = inst->Import && !job->prevImport;
    if (exportEdge || importEdge) startCommand(inst, job);
    if (inst->ErrorReset) clearStatus(inst);
    if (!inst->Export && !inst->Import) inst->CommandDone = 0;
  }
  // Recorded during a running command as well: an edge that arrives then is not queued, and the
  // input must fall and rise again.
  job->prevExport = inst->Export != 0;
  job->prevImport = inst->Import != 0;
}
