// Test blocks and test adapters of component types 0, 1 and 2 (modelled on the alarm
// library's core, query and list-screen blocks), a configuration block, and the
// fixture that boots the platform with the registry "Line1" and a link to it.
#pragma once
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>
#include "block_records.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/ComLookup.hpp"
#include "kest/ComponentConfig.hpp"
#include "kest/ComponentRunner.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace cmptest {

using namespace kest;
using zrtest::linkTo;

// What the tests make the adapters do and what they saw.
struct Control {
  int32_t createdStatus = 0;         // onCreated's answer
  int shutdownRefusals = 0;          // onBeforeShutdown answers FALSE this often
  int activeRefusals = 0;            // onBeforeActive(FALSE) answers FALSE this often
  int32_t waitStatus = 0x4092E008;   // shown while onBeforeActive answers FALSE
  bool faceplate = true;             // webHandler non-null
  // Counted from both contexts (adapters are made in the background context).
  std::atomic<int> alive{0};
  std::atomic<int> created{0};
  std::atomic<int> destroyed{0};
  std::atomic<int> runs{0};
  std::atomic<int> shutdownAsked{0};
  std::atomic<int> servicesSeen{0};
  std::vector<bool> beforeActiveArgs;  // cyclic task only
  void* lastBlockSeen = nullptr;       // cyclic task only
  void reset() {
    createdStatus = 0;
    shutdownRefusals = 0;
    activeRefusals = 0;
    waitStatus = 0x4092E008;
    faceplate = true;
    alive = created = destroyed = runs = shutdownAsked = servicesSeen = 0;
    beforeActiveArgs.clear();
    lastBlockSeen = nullptr;
  }
};
Control& control();

void testHandler(IDataReader*, IDataWriter&, IDataReader&, uint32_t);

template <class Block, template <class, class> class Command, class Reset>
class TestAdapter : public ComponentBase<Block, Command, ComponentPolicies::NoParameters,
                                         ComponentPolicies::DiagnosticsLite, Reset> {
 public:
  TestAdapter() {
    ++control().alive;
    ++control().created;
  }
  ~TestAdapter() override {
    --control().alive;
    ++control().destroyed;
  }
  void run() override {
    ++control().runs;
    control().lastBlockSeen = this->block();
  }
  void onService(KV::IAbstractService*) override { ++control().servicesSeen; }
  Status onCreated() override { return control().createdStatus; }
  bool onBeforeActive(bool enableFell) override {
    control().beforeActiveArgs.push_back(enableFell);
    if (!enableFell && control().activeRefusals > 0) {
      --control().activeRefusals;
      this->setStatus(control().waitStatus);
      waiting_ = true;
      return false;
    }
    if (waiting_) this->clearStatus();
    waiting_ = false;
    return true;
  }
  bool onBeforeShutdown() override {
    ++control().shutdownAsked;
    if (control().shutdownRefusals > 0) {
      --control().shutdownRefusals;
      return false;
    }
    return true;
  }
  FaceplateHandler webHandler() override { return control().faceplate ? &testHandler : nullptr; }

 private:
  bool waiting_ = false;
};

// Type 0, like the core block.
class CoreAdapter final
    : public TestAdapter<CoreBlock, ComponentPolicies::NoCommands, ResetPolicies::AutoReset> {
 public:
  const char* componentName() const override { return "ksvigilcore"; }
  ComponentType::Enum componentType() const override { return ComponentType::OWNER; }
};

// Type 2, like the alarm-list screen block.
class ListAdapter final
    : public TestAdapter<CoreBlock, ComponentPolicies::NoCommands, ResetPolicies::AutoReset> {
 public:
  const char* componentName() const override { return "KsVigilListUI"; }
  ComponentType::Enum componentType() const override { return ComponentType::CHILD; }
};

// Type 1 with a single command that runs as a job of its own (like the query block):
// Execute rising starts the job, which takes `jobPasses` background passes.
class QueryAdapter final
    : public TestAdapter<CommandBlock, ComponentPolicies::SingleCommand, ResetPolicies::NoAutoReset> {
 public:
  QueryAdapter() : token_(&result_) {}
  const char* componentName() const override { return "KsVigilQuery"; }
  ComponentType::Enum componentType() const override { return ComponentType::PART; }
  void run() override;
  // With `needsAlarmService`: FALSE with 0x4092E008 until "kest.Vigil.Service" is
  // reported in the registry, then the status is cleared and the answer is TRUE.
  bool onBeforeActive(bool enableFell) override;
  void onService(KV::IAbstractService* service) override;
  static bool needsAlarmService;

  struct Job final : IFunction {
    QueryAdapter* owner = nullptr;
    int passes = 0;
    int32_t outcome = 0;
    int32_t execute() override;
  };
  static int jobPasses;
  static int32_t jobOutcome;

 private:
  bool lastExecute_ = false;
  bool posted_ = false;
  std::atomic<bool> bound_{false};
  bool waitingForService_ = false;
  Job job_;
  AsyncResultSource<DummyStruct> result_;
  AsyncResultToken<DummyStruct> token_;
};

// A configuration adapter on the section "Limits" (the default read and write).
class LimitsConfigAdapter final : public ComponentConfigBase<ConfigBlock> {
 public:
  LimitsConfigAdapter() { ++control().alive; }
  ~LimitsConfigAdapter() override { --control().alive; }
  const char* sectionName() const override { return section; }
  static const char* section;
};

// Stand-ins for "kest.Com.PVName" and "kest.Com.PvConfig" that know one variable
// (the platform's own services are tested with the table of named variables).
class FakePvName final : public ServiceBase<IPVNameService> {
 public:
  FakePvName() : ServiceBase("kest.Com.PVName") {}
  int32_t remove() override { return referenceCount(); }  // static: never destroyed
  int32_t getName(char* buffer, uint32_t size, uint32_t address, uint32_t, uint32_t) override;
  uintptr_t known = 0;
  const char* name = "a:b";
};
class FakePvConfig final : public ServiceBase<IPVConfigService> {
 public:
  FakePvConfig() : ServiceBase("kest.Com.PvConfig") {}
  int32_t remove() override { return referenceCount(); }
  int32_t write(IConfigAccessor* accessor, uint32_t address, const char*, uint32_t) override;
  int32_t read(IConfigReader* reader, uint32_t address, const char*, uint32_t) override;
  bool force = false;  // answer `forced` instead
  int32_t forced = 0;
};
FakePvName& fakePvName();
FakePvConfig& fakePvConfig();
// Replaces the platform's two services with the stand-ins.
void installFakePvServices();

// Boots the platform with the registry "Line1" below the main registry and a link to it.
class CmpFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Tavik::Pointer<IRegistry> makeRegistry(const char* name, IRegistry* parent = nullptr);
  static bool holds(IRegistry* registry, const char* service);
  static Tavik::Pointer<IRegistry> childOf(IRegistry* registry, const char* name);
  // Diagnostic records with that status, oldest first.
  static std::vector<zr_diag_record> logged(uint32_t status);
  static void pump(uint32_t passes = 1) {
    for (uint32_t i = 0; i < passes; ++i) zr_com_pump_background();
  }

  // Enable TRUE and an activation's two cycles: the first posts the factory, a
  // background pass runs it, the second takes its answer.
  template <class Adapter, class Block>
  static void startUp(Block& b) {
    b.Enable = 1;
    runComponent<Adapter>(&b);
    pump();
    runComponent<Adapter>(&b);
  }

  // Enable FALSE and cycles with background passes until the block is idle again.
  template <class Adapter, class Block>
  static void shutDown(Block& b) {
    b.Enable = 0;
    for (int i = 0; i < 50 && (b.Internal[0] != 0 || b.Internal[1] != 0); ++i) {
      runComponent<Adapter>(&b);
      pump();
    }
    runComponent<Adapter>(&b);
  }

  Tavik::Pointer<IRegistry> line1_;
  KsComIdentType link_{};
};

template <class Block>
Block makeBlock(KsComIdentType* link) {
  Block b;
  std::memset(&b, 0, sizeof b);
  b.KsLink = link;
  return b;
}

}  // namespace cmptest
