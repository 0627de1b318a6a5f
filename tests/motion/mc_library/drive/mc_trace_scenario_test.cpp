// The trace blocks through the NC manager and the motion library loaded as the controller
// loads them (the blocks called through the module's exported symbols, once per NC
// cycle): the network trace started, read and saved as a data module; the refusals of
// the network trace, the parameter trace and its configurations; a failed save with the
// manager's error record; names cut to the save record's 31 characters; a start-and-save
// whose trace ends before its data is saved.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include "mc_fixture.hpp"
#include "mc_drive_fields.h"
#include "mc_records.h"
#include "mc_trace_obj.h"
#include "orv10/mc/mc_drive.h"
#include "zr/module.h"
#include "zr/sim/file.h"

namespace {

using mctest::McFixture;

class McTraceScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    boot(1, Library::Module);
    if (HasFatalFailure()) return;
    lst = static_cast<MC_LIST*>(mcListWord());
    ASSERT_NE(lst, nullptr);
    ng = static_cast<uint8_t*>(lst->pNetGlobal);
    mt = static_cast<uint8_t*>(lst->pMultiAxTrace);
    ASSERT_NE(ng, nullptr);
    ASSERT_NE(mt, nullptr);
    net = block<MC_KV_NetTrace_typ>("MC_KV_NetTrace");
    netStatus = block<MC_KV_ReadNetTraceStatus_typ>("MC_KV_ReadNetTraceStatus");
    par = block<MC_KV_ParTrace_typ>("MC_KV_ParTrace");
    parCfg = block<MC_KV_ParTraceConfig_typ>("MC_KV_ParTraceConfig");
    ASSERT_TRUE(net && netStatus && par && parCfg);
  }
  template <class T>
  void (*block(const char* name))(T*) {
    return reinterpret_cast<void (*)(T*)>(zr_module_symbol(mc, name));
  }
  template <class T>
  void execute(T& b, void (*fn)(T*), int cycles = 3000) {
    b.Execute = 1;
    for (int i = 0; i < cycles; ++i) {
      fn(&b);
      if (b.Done || b.Error) break;
      cycle();
    }
  }
  uint8_t netLock() const { return lst->pServiceArea[MC_SVC_NET_TRACE_LOCK]; }
  uint8_t parLock() const { return lst->pServiceArea[MC_SVC_PAR_TRACE_LOCK]; }
  static void setName(char (&dst)[34], const std::string& s) {
    std::memset(dst, 0, sizeof dst);
    std::memcpy(dst, s.data(), std::min(s.size(), sizeof dst));
  }
  MC_LIST* lst = nullptr;
  uint8_t* ng = nullptr;
  uint8_t* mt = nullptr;
  void (*net)(MC_KV_NetTrace_typ*) = nullptr;
  void (*netStatus)(MC_KV_ReadNetTraceStatus_typ*) = nullptr;
  void (*par)(MC_KV_ParTrace_typ*) = nullptr;
  void (*parCfg)(MC_KV_ParTraceConfig_typ*) = nullptr;
};

TEST_F(McTraceScenario, NetTraceStartsReadsAndSavesToADataModule) {
  MC_KV_NetTrace_typ b{};
  b.Command = 258;
  execute(b, net);
  ASSERT_TRUE(b.Done) << b.ErrorID << " state " << int(b.state) << ": " << logText();
  EXPECT_EQ(ng[MC_NG_TRACE_ON], 1u) << "404/258 reached the network-global object";
  EXPECT_EQ(netLock(), 0u) << "the lock is released at the end";
  b.Execute = 0;
  net(&b);
  EXPECT_FALSE(b.Done);

  MC_KV_ReadNetTraceStatus_typ s{};
  s.Enable = 1;
  netStatus(&s);
  EXPECT_TRUE(s.Valid);
  EXPECT_EQ(s.Running, 1u);

  b.Command = 341;
  setName(b.Configuration.File.Name, "trc1");
  b.Configuration.File.Type = 0;
  execute(b, net);
  ASSERT_TRUE(b.Done) << b.ErrorID << " " << b.ErrorRecord.Number << ": " << logText();
  EXPECT_EQ(ng[MC_NG_SAVE + MC_TS_DONE], 1u) << "done on the save record's done byte";
  EXPECT_EQ(netLock(), 0u);
  UDINT handle = 0;
  ASSERT_EQ(_moFindByName("trc1", &handle), 0u) << "the data module trc1 exists";
  uint32_t ident = 0;
  std::memcpy(&ident, ng + MC_NG_SAVE, 4);
  EXPECT_NE(ident, 0u) << "the save record names the module";
}

// Refusals at the start, each with its number and without a command.
TEST_F(McTraceScenario, RefusalsAtTheStart) {
  {
    MC_KV_NetTrace_typ b{};
    b.Command = 258;
    b.Configuration.Reserved = 1;
    execute(b, net);
    EXPECT_TRUE(b.Error);
    EXPECT_EQ(b.ErrorID, 29217u);
    EXPECT_EQ(ng[MC_NG_TRACE_ON], 0u) << "no command went out";
    EXPECT_EQ(netLock(), 0u);
    MC_KV_ReadNetTraceStatus_typ s{};
    s.Configuration.Reserved = 7;
    s.Enable = 1;
    netStatus(&s);
    EXPECT_TRUE(s.Error);
    EXPECT_EQ(s.ErrorID, 29217u);
  }
  {
    MC_KV_ParTrace_typ b{};
    b.Command = 260;
    b.Configuration.Reserved = 1;
    execute(b, par);
    EXPECT_EQ(b.ErrorID, 29217u);
  }
  {
    MC_KV_ParTrace_typ b{};
    b.Command = 262;
    execute(b, par);
    EXPECT_EQ(b.ErrorID, 29217u) << "not a parameter-trace command";
  }
  for (uint8_t running : {2, 5, 19}) {
    mt[MC_MT_STATE] = running;  // the drives record, as the manager last read them
    for (uint16_t cmd : {260, 601}) {
      MC_KV_ParTrace_typ b{};
      b.Command = cmd;
      execute(b, par);
      EXPECT_EQ(b.ErrorID, 29282u) << "start " << cmd << " while the trace state is " << int(running);
      EXPECT_EQ(parLock(), 0u);
    }
  }
  mt[MC_MT_STATE] = 0;
  {
    MC_KV_ParTraceConfig_typ b{};
    b.Command = 276;
    b.DataAddress = 0;
    execute(b, parCfg);
    EXPECT_EQ(b.ErrorID, 29257u);
    b.Execute = 0;
    parCfg(&b);
    MC_TRACE_CONFIG_RECORD_typ rec{};
    b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&rec));
    b.Command = 300;
    execute(b, parCfg);
    EXPECT_EQ(b.ErrorID, 29217u);
  }
}

// A save the manager cannot write ends in 29295, the manager's number in ErrorRecord with
// its class (1 from 32768 on, else 0): a file (Type 1) on a device that does not exist,
// and a storage type the manager does not know.
TEST_F(McTraceScenario, AFailedSaveCarriesTheManagersErrorRecord) {
  for (uint16_t type : {1, 7}) {
    MC_KV_NetTrace_typ b{};
    b.Command = 341;
    setName(b.Configuration.File.Name, "trcbad");
    setName(b.Configuration.File.Device, "NODEV");
    b.Configuration.File.Type = type;
    execute(b, net);
    ASSERT_TRUE(b.Error) << "Type " << type << " state " << int(b.state);
    EXPECT_EQ(b.ErrorID, 29295u);
    EXPECT_NE(b.ErrorRecord.Number, 0u);
    EXPECT_EQ(b.ErrorRecord.Type, b.ErrorRecord.Number >= 32768u ? 1u : 0u) << b.ErrorRecord.Number;
    EXPECT_EQ(netLock(), 0u) << "the lock is released with the error";
    b.Execute = 0;
    net(&b);
    EXPECT_FALSE(b.Error);
    EXPECT_EQ(b.ErrorID, 0u);
  }
}

// Names and devices of 33 characters reach the save record as their first 31.
TEST_F(McTraceScenario, LongNamesAreCutTo31Characters) {
  const std::string name33(33, 'n'), dev33(33, 'd');
  MC_KV_NetTrace_typ b{};
  b.Command = 341;
  setName(b.Configuration.File.Name, name33);
  setName(b.Configuration.File.Device, dev33);
  b.Configuration.File.Type = 0;
  b.Execute = 1;
  net(&b);
  const char* rn = reinterpret_cast<const char*>(ng + MC_NG_SAVE + MC_TS_NAME);
  const char* rd = reinterpret_cast<const char*>(ng + MC_NG_SAVE + MC_TS_DEVICE);
  EXPECT_EQ(std::string(rn, 32), std::string(31, 'n') + '\0');
  EXPECT_EQ(std::string(rd, 32), std::string(31, 'd') + '\0');
  execute(b, net);
  EXPECT_TRUE(b.Done || b.Error);
}

// A start-and-save whose trace ends before its data is saved: state 40, Busy without Done
// until Execute falls, and the lock free for the next start.
TEST_F(McTraceScenario, StartAndSaveStoppedEarlyEndsWithoutDone) {
  MC_KV_ParTrace_typ b{};
  b.Command = 601;
  setName(b.Configuration.File.Name, "ptrc");
  b.Execute = 1;
  for (int i = 0; i < 20 && b.state != 30; ++i) par(&b);
  ASSERT_EQ(b.state, 30u) << b.ErrorID;
  EXPECT_EQ(parLock(), 1u) << "held while the command runs";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mt + MC_MT_SAVE + MC_TS_NAME)), "ptrc");
  mt[MC_MT_STATE] = 5;  // the drives record
  par(&b);
  EXPECT_TRUE(b.Busy);
  mt[MC_MT_STATE] = 0;  // stopped before the data was saved
  par(&b);
  EXPECT_EQ(b.state, 40u);
  EXPECT_TRUE(b.Busy);
  EXPECT_FALSE(b.Done);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(parLock(), 0u) << "a following start is not held up";
  par(&b);
  EXPECT_TRUE(b.Busy);
  b.Execute = 0;
  par(&b);
  EXPECT_FALSE(b.Busy);
  EXPECT_EQ(b.state, 0u);
}

// Every network-trace command ends once the network-global object shows it.
TEST_F(McTraceScenario, NetTraceCommandsEndOnTheirFlags) {
  struct Row {
    uint16_t command;
    unsigned flag;
    uint8_t value;
  };
  for (const Row& r : {Row{258, MC_NG_TRACE_ON, 1}, Row{4437, MC_NG_MARK, 1}, Row{4416, MC_NG_MARK, 0},
                       Row{320, MC_NG_RESET, 0}, Row{259, MC_NG_TRACE_ON, 0}}) {
    MC_KV_NetTrace_typ b{};
    b.Command = r.command;
    execute(b, net);
    EXPECT_TRUE(b.Done) << r.command << ": " << b.ErrorID;
    EXPECT_EQ(ng[r.flag], r.value) << r.command;
    EXPECT_EQ(netLock(), 0u) << r.command;
  }
  MC_KV_NetTrace_typ b{};
  b.Command = 1;  // a command the manager refuses
  execute(b, net);
  EXPECT_EQ(b.ErrorID, 29217u);
  EXPECT_EQ(netLock(), 0u);
}

// A ".mtc" configuration loaded from a file lands behind the record's first 8 bytes with
// its first word 0; saved again as a data module, and the trace's state read.
TEST_F(McTraceScenario, ConfigurationLoadedFromAFileAndSaved) {
  char templ[] = "/tmp/mc_trace_sc_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string dir = templ;
  ASSERT_EQ(zr_file_device_set("DEV", dir.c_str()), 0u);
  std::ofstream(dir + "/cfg.mtc", std::ios::binary)
      << "<Trace>\n<Configuration Type=\"PARID\" Active=\"true\">\n"
         "<Sampling SamplingTime=\"0.001\" TracingTime=\"0.01\">\n"
         "<Trigger Delay=\"0\" Threshold=\"5\" Window=\"1\" Condition=\"ncABOVE_WINDOW+ncENTRY\" "
         "NetTriggerDelay=\"0\" NcObject=\"X1\" ID=\"111\" />\n</Sampling>\n<Channels>\n"
         "<Channel Traced=\"True\" NcObject=\"X1\" ID=\"112\" />\n</Channels>\n</Configuration>\n</Trace>";
  MC_TRACE_CONFIG_RECORD_typ rec{};
  rec.Status = 0xABCD;
  MC_KV_ParTraceConfig_typ b{};
  b.Command = 276;
  b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&rec));
  setName(b.FileParameters.Name, "cfg");
  setName(b.FileParameters.Device, "DEV");
  b.FileParameters.Type = 1;
  execute(b, parCfg);
  ASSERT_TRUE(b.Done) << b.ErrorID << " " << b.ErrorRecord.Number << ": " << logText();
  EXPECT_EQ(rec.Status, 0u);
  EXPECT_EQ(rec.Trace.ID, 111u);
  EXPECT_EQ(rec.Trace.Condition & 0xFFu, 44u);
  EXPECT_EQ(rec.Trace.NcObject, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(axis(1))));
  EXPECT_EQ(rec.Trace.Channel[0].ID, 112u);
  EXPECT_FLOAT_EQ(rec.Trace.SamplingTime, 0.001f);
  EXPECT_EQ(parLock(), 0u);
  b.Execute = 0;
  parCfg(&b);

  b.Command = 341;
  rec.Trace.Channel[0].ID = 113;
  setName(b.FileParameters.Name, "cfg2");
  execute(b, parCfg);
  ASSERT_TRUE(b.Done) << b.ErrorID << " " << b.ErrorRecord.Number << ": " << logText();
  EXPECT_EQ(parLock(), 0u);
  std::ifstream saved(dir + "/cfg2.mtc");
  EXPECT_TRUE(saved.good()) << "the configuration file was written";

  auto status = block<MC_KV_ReadParTraceStatus_typ>("MC_KV_ReadParTraceStatus");
  ASSERT_NE(status, nullptr);
  MC_KV_ReadParTraceStatus_typ s{};
  s.Enable = 1;
  status(&s);
  EXPECT_TRUE(s.Valid);
  EXPECT_EQ(s.TraceState, mt[MC_MT_STATE]);
  s.Enable = 0;
  status(&s);
  EXPECT_FALSE(s.Valid);
  EXPECT_FALSE(s.Busy);
  std::filesystem::remove_all(dir);
}

}  // namespace
