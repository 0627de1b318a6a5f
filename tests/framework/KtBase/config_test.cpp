// Configuration reader and writer: a missing section is created and opened, the
// writer's type handling, save closing before saving, and refused openings.
#include <gtest/gtest.h>
#include <string>
#include "kest/Config.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

// Reader and writer open their section while being constructed and report the outcome through
// status(); the pointer from reader() or accessor() is null when opening failed. Failures are
// produced by arming a named fault point, where the number says how many calls are refused. Each
// test starts from a reset platform, so configurations of one test are not seen by the next.
class Config : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

TEST_F(Config, ReadingAMissingSectionCreatesItEmpty) {
  kest::ConfigReader r("Line1", "kest.Vigil.Core");
  EXPECT_EQ(r.status().word(), 0);
  ASSERT_NE(r.reader(), nullptr);
  EXPECT_FALSE(r.reader()->property("Anything").exists());
  EXPECT_EQ(r.accessSection("other").word(), 0);  // a section is open already: kept
}

TEST_F(Config, WrittenValuesAreReadBack) {
  {
    kest::ConfigWriter w("Line1", "kest.Vigil.History", "VigilType");
    ASSERT_EQ(w.status().word(), 0);
    ASSERT_NE(w.accessor(), nullptr);
    // Creating the group also enters it: Size is found inside Settings below, and leaveGroup
    // balances this call.
    EXPECT_GE(w.accessor()->createGroup("Settings"), 0);
    // The value is handed over as text together with its type, and comes back as the number 42.
    EXPECT_GE(w.accessor()->setProperty("Size", "42", kest::IConfigReader::UDINT), 0);
    w.accessor()->leaveGroup();
  }  // closed by the destructor
  EXPECT_STREQ(zr_config_type("Line1"), "VigilType");
  kest::ConfigReader r("Line1", "kest.Vigil.History");
  ASSERT_NE(r.reader(), nullptr);
  ASSERT_GE(r.reader()->enterGroup("Settings"), 0);
  EXPECT_EQ(r.reader()->property("Size").getUint32(0), 42u);
  r.reader()->leaveGroup();
}

TEST_F(Config, WriterWithoutTypeDoesNotCreateTheConfigurationType) {
  kest::ConfigWriter w("Line2", "S", nullptr);
  EXPECT_EQ(w.status().word(), 0);
  EXPECT_STREQ(zr_config_type("Line2"), "");  // created untyped with its section
}

TEST_F(Config, RefusedCreationLeavesNoSectionOpen) {
  zr_fault_arm("config.createConfiguration", 1);
  kest::ConfigWriter w("Line3", "S", "T");
  EXPECT_LT(w.status().word(), 0);
  EXPECT_EQ(w.accessor(), nullptr);
  // Null means that the configuration does not exist, whereas the empty string in the test above
  // means that it exists without a type.
  EXPECT_EQ(zr_config_type("Line3"), nullptr);
}

TEST_F(Config, RefusedOpeningGivesInvalidState) {
  zr_fault_arm("config.openForReading", 1);
  kest::ConfigReader r("Line4", "S");
  EXPECT_EQ(r.status().word(), kest::Code::INVALID_STATE);
  EXPECT_EQ(r.reader(), nullptr);
  // The first fault was used up by the reader above. S2 does not exist yet, so this reader has to
  // create it and meets the second one.
  zr_fault_arm("config.createSection", 1);
  kest::ConfigReader r2("Line4", "S2");
  EXPECT_LT(r2.status().word(), 0);
  EXPECT_EQ(r2.reader(), nullptr);
}

TEST_F(Config, SaveClosesFirstAndTheDestructorDoesNotCloseAgain) {
  // The counter tells how often the closing call was reached; comparing with the earlier value
  // isolates what this test adds.
  uint32_t closesBefore = zr_fault_checks("config.closeSection");
  {
    kest::ConfigWriter w("Line5", "S", "T");
    ASSERT_NE(w.accessor(), nullptr);
    EXPECT_EQ(w.save().word(), 0);
    // After save the accessor is gone, so values must be set before saving.
    EXPECT_EQ(w.accessor(), nullptr);
    EXPECT_EQ(zr_config_save_count("Line5"), 1u);
  }
  // One more close in total: the one made by save, none by the destructor.
  EXPECT_EQ(zr_fault_checks("config.closeSection"), closesBefore + 1);
}

TEST_F(Config, ReaderWithoutServiceReportsFailure) {
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Config"));
  kest::ConfigReader r("Line6", "S");
  EXPECT_EQ(r.status().word(), kest::Code::SERVICE_NOT_FOUND);
  EXPECT_EQ(r.reader(), nullptr);
  // The writer's constructor failure is kept, and save returns it.
  kest::ConfigWriter w("Line6");
  EXPECT_EQ(w.save().word(), kest::Code::SERVICE_NOT_FOUND);
}
