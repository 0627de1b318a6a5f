// Configuration access: group numbering, additional data checks, right texts, and the
// role entry (rights names, one write for a burst of changes, index bounds).
#include "kest/user/Role.hpp"
#include "user_fixture.hpp"

using namespace kest::User;

namespace {

class Config : public usertest::UserCore {};

TEST_F(Config, NewGroupsTakeTheNumberAboveTheHighestOfTheSection) {
  struct Case {
    const char* fixture;
    const char* expected;
  } cases[] = {
      {"User#1/id : STRING = a\nUser#4/id : STRING = b\n", "User#5/id : STRING = new"},
      {"User#1/id : STRING = a\nDefUser#7/id : STRING = b\n", "User#8/id : STRING = new"},
      {"", "User#1/id : STRING = new"},
  };
  for (auto& c : cases) {
    zr_platform_reset();
    ASSERT_EQ(zr_config_load_text((std::string("[WardenMgmt/Users]\n") + c.fixture).c_str()), 0);
    {
      UserConfigAccess access;
      ASSERT_GE(access.init(DOMAIN_USERS, "new", false), 0);
      ASSERT_GE(access.setText("id", "new"), 0);
    }
    EXPECT_NE(usertest::configText().find(c.expected), std::string::npos) << c.expected;
    UserConfigRead read;
    EXPECT_GE(read.init(DOMAIN_USERS, "new"), 0);
    UserConfigRead missing;
    EXPECT_LT(missing.init(DOMAIN_USERS, "nobody"), 0);
  }
}

TEST_F(Config, AdditionalDataDropsEmptyAndRepeatedKeys) {
  AdditionalPair in[kAdditionalPairs], out[kAdditionalPairs];
  in[0].key = "k1";
  in[0].value = "v1";
  in[1].key = "";
  in[1].value = "lost";
  in[2].key = "k1";
  in[2].value = "again";
  in[3].key = "k4";
  in[3].value = "v4";
  Internal::AdditionalDataHelper::validateAdditionalData(in, out);
  EXPECT_EQ(out[0].key, "k1");
  EXPECT_EQ(out[0].value, "v1");
  EXPECT_EQ(out[1].key, "k4");
  EXPECT_EQ(out[1].value, "v4");
  for (uint32_t i = 2; i < kAdditionalPairs; ++i) EXPECT_TRUE(out[i].key.empty()) << i;
  EXPECT_EQ(usertest::diagRecords(static_cast<int32_t>(0x8092702Au)).size(), 1u);
}

TEST_F(Config, RightTexts) {
  struct Case {
    const char* text;
    uint32_t right;
  } cases[] = {{"NoAccess", 1}, {"ViewOnly", 2}, {"StartOnly", 3}, {"FullAccess", 4},
               {"fullaccess", 0}, {"FULLACCESS", 0}, {"", 0}, {"Full", 0}};
  for (auto& c : cases) EXPECT_EQ(RightConversion::userRightFromText(c.text), c.right) << c.text;
  EXPECT_STREQ(RightConversion::userRightToText(static_cast<Role::Right>(0)), "");
  EXPECT_STREQ(RightConversion::userRightToText(static_cast<Role::Right>(5)), "");
  EXPECT_STREQ(RightConversion::userRightToText(kest::IUserManagerService::RIGHT_VIEW), "ViewOnly");
}

TEST_F(Config, RoleChangesBeforeTheJobRunAreOneWrite) {
  LockPointer<Role> role(new Role(Tavik::Pointer<kest::IService>(), "Ops", 20));
  uint32_t saves = zr_config_save_count("WardenMgmt");
  role->setUserLevel(7);
  role->setAdminRights(true);
  EXPECT_EQ(role->setUserRight(19, kest::IUserManagerService::RIGHT_ACTUATE), 0);
  EXPECT_EQ(role->setUserRight(20, kest::IUserManagerService::RIGHT_ACTUATE), static_cast<int32_t>(0xC092600Eu));
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  pump();
  EXPECT_EQ(zr_config_save_count("WardenMgmt"), saves + 1);
  std::string cfg = usertest::configText();
  EXPECT_NE(cfg.find("Group#1/level : DINT = 7"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("Group#1/admin : BOOL = TRUE"), std::string::npos);
  EXPECT_NE(cfg.find("Group#1/rights/[9] : STRING = \n"), std::string::npos);
  EXPECT_NE(cfg.find("Group#1/rights/[19] : STRING = StartOnly"), std::string::npos);

  EXPECT_EQ(role->setUserRight(19, kest::IUserManagerService::RIGHT_ACTUATE), 0);
  EXPECT_EQ(zr_com_pending_jobs(), 0u) << "an unchanged right posts nothing";

  LockPointer<Role> back(new Role(Tavik::Pointer<kest::IService>(), "Ops", 20));
  ASSERT_EQ(back->readConfig(), 0);
  EXPECT_EQ(back->userLevel(), 7);
  EXPECT_TRUE(back->isAdmin());
  EXPECT_EQ(back->userRights()[19], kest::IUserManagerService::RIGHT_ACTUATE);

  LockPointer<Role> none(new Role(Tavik::Pointer<kest::IService>(), "Missing", 20));
  EXPECT_LT(none->readConfig(), 0);
  EXPECT_EQ(none->userLevel(), -1);
}

TEST_F(Config, RoleDroppedBeforeItsWriteRanIsWrittenThenDestroyed) {
  {
    LockPointer<Role> role(new Role(Tavik::Pointer<kest::IService>(), "Gone", 20));
    role->setUserLevel(5);
  }
  pump();
  EXPECT_NE(usertest::configText().find("Group#1/level : DINT = 5"), std::string::npos) << usertest::configText();
}

TEST_F(Config, ReadingRightsStopsAtTheFirstMissingOne) {
  ASSERT_EQ(zr_config_load_text("[WardenMgmt/Groups]\nGroup#3/id : STRING = Ops\n"
                                "Group#3/rights/[0] : STRING = ViewOnly\nGroup#3/rights/[1] : STRING = viewonly\n"
                                "Group#3/rights/[3] : STRING = FullAccess\n"),
            0);
  using R = Role::Right;
  LockPointer<Role> role(new Role(Tavik::Pointer<kest::IService>(), "Ops", 1, false, {R(4), R(4), R(4), R(4)}));
  ASSERT_EQ(role->readConfig(), 0);
  EXPECT_EQ(role->userLevel(), 0) << "a missing level reads as 0";
  EXPECT_EQ(role->userRights()[0], 2u);
  EXPECT_EQ(role->userRights()[1], 0u) << "another case reads as undefined";
  EXPECT_EQ(role->userRights()[2], 4u) << "kept: [2] is missing";
  EXPECT_EQ(role->userRights()[3], 4u) << "not read behind the gap";
}

TEST_F(Config, RemovedRoleErasesItsEntryAndWritesNoMore) {
  LockPointer<Role> role(new Role(Tavik::Pointer<kest::IService>(), "Ops", 20));
  role->saveConfig();
  pump();
  ASSERT_NE(usertest::configText().find("Group#1/id : STRING = Ops"), std::string::npos);
  role->remove();
  role->setUserLevel(3);
  EXPECT_EQ(role->userLevel(), 3);
  pump();
  EXPECT_EQ(usertest::configText().find("Group#1"), std::string::npos) << usertest::configText();
}

}  // namespace
