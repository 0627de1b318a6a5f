// The configuration storage: reads by path with defaults and a sticky status, the shared
// cursor that returns to a group's depth, arrays of element groups, and the refusals of
// writing steps (after a failure, and on a read-only storage).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/ConfigStorage.hpp"
#include "support/VigilStatus.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace {

using kest::KsAlarm::ConfigDefinition;
using kest::KsAlarm::ConfigGroup;
using kest::KsAlarm::ConfigStorage;
namespace Tag = kest::KsAlarm::Internal;
namespace St = kest::KsAlarm::VigilStatus;

// The buffer starts zero-filled and the string ends at the first zero byte, so a dump shorter than
// 64 KiB comes back without padding.
std::string dump() {
  std::vector<char> buf(1 << 16);
  zr_config_dump_text(buf.data(), static_cast<uint32_t>(buf.size()));
  return std::string(buf.data());
}

class ConfigStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    // A failed load is fatal here, and googletest then skips the test body, so no test runs
    // against a half-loaded configuration.
    ASSERT_EQ(zr_config_load_text("[Hist/kest.Vigil.History]\n"
                                  "Export/Device : STRING = USER\n"
                                  "Export/Size : UDINT = 100\n"
                                  "Memory/Device : STRING = RAM\n"
                                  "Memory/Size : UDINT = 7\n"
                                  "Memory/Ratio : LREAL = 0.25\n"
                                  "Memory/Signed : DINT = -3\n"
                                  "Memory/On : BOOL = TRUE\n"),
              0);
  }
};

TEST_F(ConfigStorageTest, MissingKeyGivesTheDefaultAndLaterReadsStillWork) {
  ConfigStorage s(ConfigDefinition{"Hist", "kest.Vigil.History", nullptr}, Tag::OpenReadOnlyConfigTag{});
  ASSERT_EQ(s.status(), 0);
  ConfigGroup memory = s.root().findGroup("Memory");
  ASSERT_TRUE(memory.valid());
  // The fallback 42 is returned and the miss shows up in the status alone. The reads after it use
  // fallbacks that differ from the stored values (0 against 7, false against TRUE, "none" against
  // "RAM"), so a read that wrongly fell back would be noticed.
  EXPECT_EQ(memory.readUnsigned_("Missing", 42u), 42u);
  EXPECT_EQ(s.status(), St::PROPERTY_NOT_FOUND);
  EXPECT_EQ(memory.readUnsigned_("Size", 0u), 7u);
  EXPECT_EQ(memory.readSigned_("Signed", 0), -3);
  EXPECT_DOUBLE_EQ(memory.read("Ratio", 0.0), 0.25);
  EXPECT_TRUE(memory.read("On", false));
  EXPECT_STREQ(memory.read("Device", "none"), "RAM");
}

TEST_F(ConfigStorageTest, SiblingGroupsShareTheCursorByDepth) {
  ConfigStorage s(ConfigDefinition{"Hist", "kest.Vigil.History", nullptr}, Tag::OpenReadOnlyConfigTag{});
  ConfigGroup exportGroup = s.root().findGroup("Export");
  EXPECT_EQ(exportGroup.readUnsigned_("Size", 0u), 100u);
  ConfigGroup memory = s.root().findGroup("Memory");  // leaves Export first
  EXPECT_EQ(memory.depth(), 1);
  EXPECT_STREQ(memory.read("Device", ""), "RAM");
  // Both stand at depth 1: the earlier group now reads from Memory.
  EXPECT_STREQ(exportGroup.read("Device", ""), "RAM");
  // A group that is not there is invalid and leaves the cursor usable.
  ConfigGroup none = s.root().findGroup("Nothing");
  EXPECT_FALSE(none.valid());
  EXPECT_LT(s.status(), 0);
  // Starting again from the root after the failed lookups still reaches Export and reads its 100,
  // not the 7 of Memory where the cursor stood before.
  EXPECT_EQ(s.root().findGroup("Export").readUnsigned_("Size", 0u), 100u);
  EXPECT_FALSE(s.root().findGroup(nullptr).valid());
  EXPECT_EQ(s.status(), kest::Code::NULL_ARGUMENT);
}

TEST_F(ConfigStorageTest, OpenFailuresAndTheRefusedClose) {
  {
    ConfigStorage s(ConfigDefinition{"Hist", "NoSuchSection", nullptr}, Tag::OpenReadOnlyConfigTag{});
    EXPECT_EQ(s.status(), St::NOT_OPEN_FOR_READING);
    // A storage that did not open can still be used for lookups: groups come back invalid and
    // reads return the caller's default, here 5.
    EXPECT_FALSE(s.root().findGroup("Export").valid());
    EXPECT_EQ(s.root().readUnsigned_("Size", 5u), 5u);
  }
  {
    // Opening with permission to create needs a type name. The read-only opens in these tests pass
    // null for it and succeed.
    ConfigStorage s(ConfigDefinition{"New", "Sec", nullptr}, Tag::OpenOrCreateNewConfigTag{});
    EXPECT_EQ(s.status(), St::NO_TYPE_NAME);
  }
  {
    ConfigStorage s(ConfigDefinition{"Hist", "kest.Vigil.History", nullptr}, Tag::OpenReadOnlyConfigTag{});
    ASSERT_TRUE(s.isOpen());
    // Moves the cursor into a group first, so that the release starts below the root.
    s.root().findGroup("Memory");
    zr_fault_arm("config.closeSection", 1);
    s.release();
    // A refused close is reported through the status, yet the storage counts as closed afterwards,
    // so callers cannot use isOpen() to detect the refusal.
    EXPECT_EQ(s.status(), St::CLOSE_REFUSED);
    EXPECT_FALSE(s.isOpen());
  }
  zr_com_withdraw("kest.Com.Config");
  ConfigStorage s(ConfigDefinition{"Hist", "kest.Vigil.History", nullptr}, Tag::OpenReadOnlyConfigTag{});
  EXPECT_EQ(s.status(), St::NO_CONFIG_SERVICE);
  // EXPECT does not leave the test on failure, so the service is published again even if the check
  // above fails. The storage, declared in the outer scope, is destroyed after this line, with the
  // service back in place.
  zr_com_republish("kest.Com.Config");
}

TEST_F(ConfigStorageTest, ArraysNumberTheirElementGroups) {
  {
    // The inner block destroys the storage before dump() runs, so the text is checked after the
    // writer has let go of the configuration.
    ConfigStorage s(ConfigDefinition{"Line1", "kest.Vigil.Core", "ksvigilcore"}, Tag::OpenOrCreateNewConfigTag{});
    ASSERT_EQ(s.status(), 0);
    ASSERT_TRUE(s.isWritable());
    kest::KsAlarm::ConfigArray alarms = s.root().createArray("Mapping", "Alarm");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(alarms.newGroup().valid());
    // An array made from a group has no element name of its own, so its first element is written
    // as "[0]" below Default, whereas the named array gives "Alarm[0]" below Mapping.
    kest::KsAlarm::ConfigArray plain = s.root().enterGroup("Default").asArray();
    EXPECT_TRUE(plain.newGroup().valid());
    // The array keeps its own count: it is still 3 although another array has added an element
    // elsewhere in between.
    EXPECT_EQ(alarms.count(), 3u);
  }
  const std::string text = dump();
  for (const char* path : {"Mapping/Alarm[0]/", "Mapping/Alarm[1]/", "Mapping/Alarm[2]/", "Default/[0]/"})
    EXPECT_NE(text.find(path), std::string::npos) << path << "\n" << text;
  EXPECT_STREQ(zr_config_type("Line1"), "ksvigilcore");
}

TEST_F(ConfigStorageTest, WritingStopsAfterAFailureAndOnAReadOnlyStorage) {
  {
    ConfigStorage s(ConfigDefinition{"Line2", "Sec", "t"}, Tag::OpenOrCreateNewConfigTag{});
    ASSERT_EQ(s.status(), 0);
    // The null name puts the storage into a failed state. The three steps after it have valid
    // arguments and are refused because of that earlier failure.
    EXPECT_FALSE(s.root().enterGroup(nullptr).valid());
    EXPECT_EQ(s.status(), kest::Code::NULL_ARGUMENT);
    EXPECT_FALSE(s.root().enterGroup("After").valid());
    EXPECT_FALSE(s.root().createArray("List", "X").valid());
    EXPECT_FALSE(s.root().asArray().newGroup().valid());
  }
  // Invalid return values alone would not prove that nothing was written, so the dump is searched
  // for the names of the refused groups.
  EXPECT_EQ(dump().find("After"), std::string::npos);
  EXPECT_EQ(dump().find("List"), std::string::npos);

  ConfigStorage s(ConfigDefinition{"Hist", "kest.Vigil.History", nullptr}, Tag::OpenReadOnlyConfigTag{});
  ASSERT_EQ(s.status(), 0);
  // Export exists, but entering a group is a writing step and is refused even so; findGroup is the
  // way to reach it for reading.
  EXPECT_FALSE(s.root().enterGroup("Export").valid());
  EXPECT_EQ(s.status(), St::NOT_OPEN_FOR_WRITING);
  EXPECT_FALSE(s.root().createArray("List", "X").valid());
  EXPECT_FALSE(s.root().asArray().newGroup().valid());
  // Reads still work.
  EXPECT_EQ(s.root().findGroup("Export").readUnsigned_("Size", 0u), 100u);
}

TEST_F(ConfigStorageTest, CreatingOpenDeletesTheConfigurationFirst) {
  {
    // The section opened here is "Other", while the text loaded in SetUp lies in
    // "kest.Vigil.History". Its disappearance shows that the whole configuration is deleted, not
    // just the section being opened.
    ConfigStorage s(ConfigDefinition{"Hist", "Other", "t2"}, Tag::CreateNewConfigTag{});
    EXPECT_EQ(s.status(), 0);
  }
  EXPECT_EQ(dump().find("Memory/Device"), std::string::npos);  // the old sections are gone
  // Having nothing to delete is no error: a configuration that never existed is created with
  // status 0.
  ConfigStorage fresh(ConfigDefinition{"NeverSeen", "Sec", "t3"}, Tag::CreateNewConfigTag{});
  EXPECT_EQ(fresh.status(), 0);
  zr_fault_arm("config.createSection", 1);
  ConfigStorage refused(ConfigDefinition{"Third", "Sec", "t"}, Tag::OpenOrCreateNewConfigTag{});
  EXPECT_LT(refused.status(), 0);
  EXPECT_FALSE(refused.isOpen());
}

}  // namespace
