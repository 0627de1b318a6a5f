// The test adapters' behaviour and the fixture (see test_blocks.hpp).
#include "test_blocks.hpp"
#include <cstdio>

namespace cmptest {

// Gives the component tests steerable adapters, fake process variable services and a platform
// booted afresh for each test. Tests steer the adapters through statics and the one shared Control
// object, which also gathers what the adapters saw; SetUp puts all of these back to their
// defaults, so no test inherits another's settings. A QueryAdapter command travels from a rising
// Execute through a background job to a result that a later cyclic run() picks up.
Control& control() {
  static Control c;
  return c;
}

void testHandler(IDataReader*, IDataWriter&, IDataReader&, uint32_t) {}

int QueryAdapter::jobPasses = 1;
int32_t QueryAdapter::jobOutcome = 0;
const char* LimitsConfigAdapter::section = "Limits";

bool QueryAdapter::needsAlarmService = false;

bool QueryAdapter::onBeforeActive(bool enableFell) {
  // A fallen Enable skips the service wait, so a block that is switched off is never held up by a
  // missing service.
  if (needsAlarmService && !enableFell) {
    if (!bound_) {
      setStatus(statusWord(0x4092E008u));
      waitingForService_ = true;
      return false;
    }
    // Clears only after a wait of its own, so a status set for another reason stays.
    if (waitingForService_) clearStatus();
    waitingForService_ = false;
  }
  return TestAdapter::onBeforeActive(enableFell);
}

void QueryAdapter::onService(KV::IAbstractService* service) {
  TestAdapter::onService(service);
  if (std::strcmp(service->getInstanceName(), "kest.Vigil.Service") == 0) bound_ = true;
}

int32_t QueryAdapter::Job::execute() {
  // With passes = 2 the first call counts down to 1 and stays pending, and the second reaches 0
  // and returns the outcome.
  if (--passes > 0) return Code::JOB_PENDING;
  return outcome;
}

void QueryAdapter::run() {
  TestAdapter::run();
  CommandBlock* b = block();
  const bool execute = b->Execute != 0;
  // The job's fields are the background context's while it runs: a new one starts
  // only once the last has ended.
  if (execute && !lastExecute_ && !posted_) {
    command().commandStarted();
    job_.owner = this;
    job_.passes = jobPasses;
    job_.outcome = jobOutcome;
    result_.reset();
    // A refused post fails the command at once and leaves posted_ false, so the next rising edge
    // can try again.
    if (postJob(&job_, &token_, false) < 0) command().commandFailed(Code::ERR_ACTIVATION);
    else posted_ = true;
  } else if (!execute && lastExecute_) {
    // A job still posted runs on after Execute falls; its end is reported below all the same.
    command().commandReset();
  }
  if (posted_ && result_.hasEnded()) {
    posted_ = false;
    if (result_.state() == AsyncState::COMPLETED) command().commandCompleted();
    else command().commandFailed(result_.status());
    result_.reset();
  }
  // Updated even while a job is posted, so a rising edge during a job is dropped, not kept for
  // later.
  lastExecute_ = execute;
}

int32_t FakePvName::getName(char* buffer, uint32_t size, uint32_t address, uint32_t, uint32_t) {
  // Zero is refused separately because `known` is zero until a test sets it.
  if (address == 0 || address != known) return statusWord(0xC0902710u);
  std::snprintf(buffer, size, "%s", name);
  return 0;
}

int32_t FakePvConfig::write(IConfigAccessor* accessor, uint32_t address, const char*, uint32_t) {
  if (force) return forced;
  const auto* cfg = reinterpret_cast<const ConfigType*>(static_cast<uintptr_t>(address));
  return accessor->setProperty("Limit", std::to_string(cfg->Limit).c_str(), IConfigReader::DINT);
}

int32_t FakePvConfig::read(IConfigReader* reader, uint32_t address, const char*, uint32_t) {
  if (force) return forced;
  auto* cfg = reinterpret_cast<ConfigType*>(static_cast<uintptr_t>(address));
  IConfigProperty& p = reader->property("Limit");
  // A missing property returns before the assignment, so the variable keeps its value.
  if (!p.exists()) return statusWord(0x80902713u);
  cfg->Limit = p.getInt32(cfg->Limit);
  return 0;
}

FakePvName& fakePvName() {
  static FakePvName s;
  return s;
}
FakePvConfig& fakePvConfig() {
  static FakePvConfig s;
  return s;
}

void installFakePvServices() {
  IComService* com = kestCom::get();
  zr_com_withdraw("kest.Com.PVName");
  zr_com_withdraw("kest.Com.PvConfig");
  fakePvName().known = 0;
  fakePvName().name = "a:b";
  fakePvConfig().force = false;
  com->registerService(Tavik::Pointer<IService>(&fakePvName()), nullptr);
  com->registerService(Tavik::Pointer<IService>(&fakePvConfig()), nullptr);
}

void CmpFixture::SetUp() {
  zr_platform_reset();
  control().reset();
  QueryAdapter::jobPasses = 1;
  QueryAdapter::jobOutcome = 0;
  QueryAdapter::needsAlarmService = false;
  LimitsConfigAdapter::section = "Limits";
  line1_ = makeRegistry("Line1");
  // Ends SetUp on failure, so linkTo never gets a null registry.
  ASSERT_TRUE(line1_);
  link_ = linkTo(line1_.get());
}

void CmpFixture::TearDown() {
  // The fixture lets go of its registry while the platform that made it still stands.
  line1_.reset();
  zr_platform_reset();
}

Tavik::Pointer<IRegistry> CmpFixture::makeRegistry(const char* name, IRegistry* parent) {
  Tavik::Pointer<IRegistryFactory> factory = Internal::findComService<IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<IRegistry> r;
  if (!factory) return r;
  factory->create(r, name, 0);
  if (!r) return r;
  IRegistry* p = parent != nullptr ? parent : GetServiceRegistry();
  // A refused registration empties the pointer too, so callers test for null whichever step
  // failed.
  if (p->registerService(Tavik::Pointer<IService>(r.get()), nullptr) < 0) r.reset();
  return r;
}

bool CmpFixture::holds(IRegistry* registry, const char* service) {
  Tavik::Pointer<KV::IAbstractService> found;
  registry->find(found, service, 1);
  return static_cast<bool>(found);
}

Tavik::Pointer<IRegistry> CmpFixture::childOf(IRegistry* registry, const char* name) {
  Tavik::Pointer<IRegistry> child;
  registry->child(child, name);
  return child;
}

std::vector<zr_diag_record> CmpFixture::logged(uint32_t status) {
  std::vector<zr_diag_record> out;
  for (uint32_t i = 0; i < zr_diag_count(); ++i) {
    zr_diag_record r;
    if (zr_diag_get(i, &r) && static_cast<uint32_t>(r.status) == status) out.push_back(r);
  }
  return out;
}

}  // namespace cmptest
