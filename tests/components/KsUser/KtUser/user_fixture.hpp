// What the user-management core's tests share: a booted platform with the remanent
// device on a temporary folder and the configuration object "WardenMgmt", a recorded
// asynchronous result, a manager callback that keeps what the factory hands over, and
// the diagnostic records of one status.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "diag_records.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/user/RemData.hpp"
#include "kest/user/UrsStore.hpp"
#include "kest/user/UrsUser.hpp"
#include "kest/user/UserConfig.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"

namespace usertest {

class Result : public kest::IAsyncResult {
 public:
  bool started() override { ++starts; return true; }
  bool failed(int32_t s) override { ++ends; status = s; state = 2; return true; }
  bool completed() override { ++ends; status = 0; state = 1; return true; }
  bool aborted() override { ++ends; state = 3; return true; }
  int starts = 0, ends = 0, state = 0;
  int32_t status = 0;
};

class Manager : public kest::User::IUserFactory::IManagerCallback {
 public:
  kest::User::LockPointer<kest::User::Role> getRole(llvm::StringRef name) override {
    for (auto& r : roles)
      if (r->identifier() == name) return r;
    return {};
  }
  kest::User::LockPointer<kest::User::IUser> getUser(llvm::StringRef name) override {
    for (auto& u : users)
      if (u->identifier() == name) return u;
    return {};
  }
  kest::Status onUser(const kest::User::LockPointer<kest::User::IUser>& u) override {
    users.push_back(u);
    return 0;
  }
  kest::Status onRole(const kest::User::LockPointer<kest::User::Role>& r) override {
    roles.push_back(r);
    return 0;
  }
  bool checkRoleIndex(const kest::User::LockPointer<kest::User::Role>&, uint32_t) override { return true; }

  std::vector<kest::User::LockPointer<kest::User::Role>> roles;
  std::vector<kest::User::LockPointer<kest::User::IUser>> users;
};

using zrtest::diagRecords;

inline std::string configText() {
  std::string s(1 << 16, '\0');
  s.resize(zr_config_dump_text(&s[0], static_cast<uint32_t>(s.size())));
  return s;
}

// Password keys of the tests take kTestKeyRounds rounds, not the default 600,000: the
// library's account store is given a file naming that count, which it keeps for the
// files it makes afterwards (the file itself is removed again).
constexpr uint32_t kTestKeyRounds = 1000;
inline void useTestKeyRounds(const std::string& dir) {
  if (kest::User::RemDataMgr::instance().keyRounds() == kTestKeyRounds) return;
  const unsigned char header[16] = {0x74, 0x73, 0x65, 0x6B, 0x44, 0x4D, 0x45, 0x52, 0x00, 0x41, 0x54, 0x32,
                                    kTestKeyRounds & 0xFF, kTestKeyRounds >> 8, 0, 0};
  const std::string file = dir + "/UsrMgmt.bin";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
  kest::User::RemDataMgr::instance().initialize("UsrMgmt.bin", "KsUserRemData");
  std::remove(file.c_str());
}

class UserCore : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    char templ[] = "/tmp/ktuser_test_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(zr_file_device_set("KsUserRemData", dir_.c_str()), 0u);
    useTestKeyRounds(dir_);
    ASSERT_EQ(zr_config_load_text("[WardenMgmt/Mgr]\n[WardenMgmt/Users]\n[WardenMgmt/Groups]\n"), 0);
    ASSERT_EQ(kest::User::UserConfigBase::initialize("WardenMgmt"), 0);
    factory_.reset(new kest::User::UrsUserFactory());
  }
  void TearDown() override {
    zr_com_pump_all(50);
    factory_.reset();
    kest::User::UserConfigBase::shutdown();
    zr_platform_reset();
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  void pump() { zr_com_pump_all(50); }
  std::string file(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
  std::unique_ptr<kest::User::UrsUserFactory> factory_;
  Manager manager_;
};

}  // namespace usertest
