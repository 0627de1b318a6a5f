// A running core block takes up what the configuration blocks save on its registry:
// the module's KsVigilCore on "Line1", a KsVigilConfigAlarm that adds the definition
// "Pump" and a KsVigilConfigMapping that maps it to the reaction "Cool", all cycled as
// an application's task calls them. The core's configured alarms, read through a
// KsVigilQuery over its source "ConfiguredAlarms", show the new definition with its code
// and severity; the alarm raises the mapped reaction only once the mapping is saved.
#include <cstring>
#include <string>
#include "vigil_module_fixture.hpp"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"

namespace vigilblocks {
namespace {

constexpr unsigned kRows = 5;

class CoreReload : public vigilmodule::VigilModule {
 protected:
  void SetUp() override {
    VigilModule::SetUp();
    if (HasFatalFailure()) return;
    alarmFn_ = sym<void (*)(KsVigilConfigAlarm_typ*)>("KsVigilConfigAlarm");
    mappingFn_ = sym<void (*)(KsVigilConfigMapping_typ*)>("KsVigilConfigMapping");
    queryFn_ = sym<void (*)(KsVigilQuery_typ*)>("KsVigilQuery");
    ASSERT_TRUE(alarmFn_ && mappingFn_ && queryFn_);
    ASSERT_EQ(zr_pv_declare("names", names_, zr_pv_array(zr_pv_string(20), 0, kRows - 1)), 0u);
    ASSERT_EQ(zr_pv_declare("codes", codes_, zr_pv_array(zr_pv_basic(ZR_IEC_UDINT), 0, kRows - 1)), 0u);
    ASSERT_EQ(zr_pv_declare("severities", severities_, zr_pv_array(zr_pv_basic(ZR_IEC_UDINT), 0, kRows - 1)), 0u);
    ASSERT_EQ(zr_pv_declare("AlarmConfig", &alarm_, zr_pv_struct("KsVigilAlarmConfigType", sizeof alarm_)), 0u);
    ASSERT_EQ(zr_pv_declare("MappingConfig", &mapping_, zr_pv_struct("KsVigilMappingConfigType", sizeof mapping_)),
              0u);
    ASSERT_EQ(zr_config_load_text("[Line1/kest.Vigil.Core.Queries]\n"
                                  "Defined/Name : STRING = Defined\n"
                                  "Defined/Source : STRING = ConfiguredAlarms\n"
                                  "Defined/SELECT/C1/Column : STRING = Name\n"
                                  "Defined/SELECT/C1/PV : STRING = names[]\n"
                                  "Defined/SELECT/C2/Column : STRING = Code\n"
                                  "Defined/SELECT/C2/PV : STRING = codes[]\n"
                                  "Defined/SELECT/C3/Column : STRING = Severity\n"
                                  "Defined/SELECT/C3/PV : STRING = severities[]\n"),
              0);
    startCore("[0]/Name : STRING = Temp\n[0]/Code : UDINT = 7\n[0]/Severity : UDINT = 1\n");
    if (HasFatalFailure()) return;
    a_.KsLink = m_.KsLink = q_.KsLink = &link_;
    a_.Name = m_.Name = alarmName_;
    a_.Configuration = &alarm_;
    m_.Configuration = &mapping_;
    m_.Type = ksVIGIL_MAPPING_TYPE_ALARM_NAME;
    q_.Name = queryName_;
    a_.Enable = m_.Enable = q_.Enable = 1;
    for (int i = 0; i < 10 && !(a_.Active && m_.Active && q_.Active); ++i) cycle();
    ASSERT_TRUE(a_.Active && m_.Active && q_.Active) << a_.StatusID << " " << m_.StatusID << " " << q_.StatusID;
  }
  void TearDown() override {
    a_.Enable = m_.Enable = q_.Enable = 0;
    for (int i = 0; i < 10 && (a_.Internal[1] | m_.Internal[1] | q_.Internal[1]) != 0; ++i) cycle();
    VigilModule::TearDown();
  }
  // One task cycle of the four blocks, then the background.
  void cycle() {
    if (coreBlock_ != nullptr) coreBlock_(&coreFb_);
    alarmFn_(&a_);
    mappingFn_(&m_);
    queryFn_(&q_);
    zr_com_pump_all(100);
  }
  // Raises the block's command input, runs until the command ends and lets it fall;
  // answers the StatusID the command ended with.
  template <class Block>
  int32_t command(Block& b, BOOL Block::*input) {
    b.*input = 1;
    for (int i = 0; i < 10; ++i) {
      cycle();
      if (!b.CommandBusy && (b.CommandDone || b.Error)) break;
    }
    const int32_t status = b.StatusID;
    EXPECT_TRUE(b.CommandDone) << status;
    b.*input = 0;
    cycle();
    return status;
  }
  // The configured alarms as the core's query gives them: "name code severity" each.
  std::string defined() {
    const int32_t st = command(q_, &KsVigilQuery_typ::Execute);
    EXPECT_TRUE(st == 0 || st == ksVIGIL_INF_QUERY_NO_DATA) << st;
    std::string out;
    for (unsigned i = 0; i < q_.Info.RowsRead; ++i)
      out += std::string(names_[i]) + " " + std::to_string(codes_[i]) + " " + std::to_string(severities_[i]) + ";";
    return out;
  }

  void (*alarmFn_)(KsVigilConfigAlarm_typ*) = nullptr;
  void (*mappingFn_)(KsVigilConfigMapping_typ*) = nullptr;
  void (*queryFn_)(KsVigilQuery_typ*) = nullptr;
  KsVigilConfigAlarm_typ a_{};
  KsVigilConfigMapping_typ m_{};
  KsVigilQuery_typ q_{};
  KsVigilAlarmConfigType alarm_{};
  KsVigilMappingConfigType mapping_{};
  char alarmName_[32] = "Pump";
  char queryName_[32] = "Defined";
  char names_[kRows][21]{};
  UDINT codes_[kRows]{};
  UDINT severities_[kRows]{};
};

TEST_F(CoreReload, ARunningCoreTakesUpWhatTheConfigurationBlocksSave) {
  EXPECT_EQ(defined(), "Temp 7 1;");

  std::strcpy(alarm_.Message, "Pump overload");
  alarm_.Code = 42;
  alarm_.Severity = 3;
  alarm_.Behavior.Acknowledge = ksVIGIL_ACK_REQ;
  EXPECT_EQ(command(a_, &KsVigilConfigAlarm_typ::Save), 0);
  EXPECT_TRUE(coreFb_.Active);
  EXPECT_EQ(coreFb_.StatusID, 0);
  EXPECT_EQ(defined(), "Pump 42 3;Temp 7 1;");  // the configuration map is in name order

  // Not mapped yet: the alarm raises no reaction.
  ASSERT_NE(c_.set(&link_, "Pump"), 0u);
  cycle();
  EXPECT_TRUE(c_.checkState(&link_, "Pump", ksVIGIL_STATE_ACTIVE));
  EXPECT_FALSE(c_.checkReaction(&link_, "Cool"));
  EXPECT_EQ(c_.acknowledge(&link_, "Pump"), 0);
  EXPECT_EQ(c_.reset(&link_, "Pump"), 0);
  cycle();
  EXPECT_EQ(coreFb_.PendingAlarms, 0u);

  mapping_.Action[0].Type = ksVIGIL_ACT_REACTION;
  std::strcpy(mapping_.Action[0].Name, "Cool");
  EXPECT_EQ(command(m_, &KsVigilConfigMapping_typ::Save), 0);
  ASSERT_NE(c_.set(&link_, "Pump"), 0u);
  cycle();
  EXPECT_TRUE(c_.checkReaction(&link_, "Cool"));
  EXPECT_EQ(coreFb_.ActiveAlarms, 1u);
  EXPECT_TRUE(c_.checkState(&link_, "Pump", ksVIGIL_STATE_UNACKNOWLEDGED));
  EXPECT_EQ(c_.reset(&link_, "Pump"), 0);
  cycle();
  EXPECT_FALSE(c_.checkReaction(&link_, "Cool"));
  // Nothing left pending: no list holds a session of the module when it is unloaded.
  EXPECT_EQ(c_.acknowledge(&link_, "Pump"), 0);
  cycle();
  EXPECT_EQ(coreFb_.PendingAlarms, 0u);
  EXPECT_TRUE(list_.rows().empty());
}

}  // namespace
}  // namespace vigilblocks
