// The user-management core end to end: roles and users loaded from the store and the
// configuration, a user created in the background with its key and configuration
// entry, its password checked, and its account record written to the remanent file.
#include <fstream>
#include <iterator>
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include "kest/user/RemData.hpp"
#include "user_fixture.hpp"
#include "zr/secret.h"
#include "zr/sim/com.h"
#include "zr/sim/user.h"

using namespace kest::User;
using usertest::Result;

namespace {

// Walks one user through the core on top of a small seeded store: one role, one user and one
// assignment, with a configuration group for the same role. Initializing the factory fills
// manager_ with role and user objects, and the later steps work on those objects, so the blocks of
// the test depend on each other in order. Creating a user and checking a password report through a
// Result that is read only after pump() has run the background work. The last part uses a
// RemDataMgr of its own and compares the file it leaves byte by byte.
class Scenario : public usertest::UserCore {
 protected:
  void SetUp() override {
    UserCore::SetUp();
    ASSERT_EQ(zr_user_seed_role("Operators"), 0);
    ASSERT_EQ(zr_user_seed_user("alice", "Alice1"), 0);
    ASSERT_EQ(zr_user_seed_assign("alice", "Operators"), 0);
    // The id ties this group to the role seeded above. The store seed gives only the role's name,
    // so the level, the admin flag and the rights asserted in the test come from this text.
    ASSERT_EQ(zr_config_load_text("[WardenMgmt/Groups]\n"
                                  "Group#1/id : STRING = Operators\n"
                                  "Group#1/level : DINT = 10\n"
                                  "Group#1/admin : BOOL = FALSE\n"
                                  "Group#1/rights/[0] : STRING = FullAccess\n"),
              0);
  }
};

TEST_F(Scenario, LoadsCreatesChecksAndPersists) {
  ASSERT_EQ(factory_->initialize(Tavik::Pointer<kest::IService>(), &manager_), 0);
  ASSERT_EQ(manager_.roles.size(), 1u);
  auto& op = manager_.roles[0];
  EXPECT_EQ(op->identifier(), "Operators");
  EXPECT_EQ(op->userLevel(), 10);
  EXPECT_FALSE(op->isAdmin());
  // The rights are a table of 20 entries whatever the configuration lists: the one configured
  // right fills entry 0 and the other 19 must read 0.
  ASSERT_EQ(op->userRights().size(), 20u);
  EXPECT_EQ(op->userRights()[0], kest::IUserManagerService::RIGHT_FULL);
  for (uint32_t i = 1; i < 20; ++i) EXPECT_EQ(op->userRights()[i], 0u) << i;

  ASSERT_EQ(manager_.users.size(), 1u) << "the audit listener is not a user of the manager";
  EXPECT_EQ(manager_.users[0]->identifier(), "alice");
  // No level was seeded for alice herself; the 10 is that of the role assigned to her.
  EXPECT_EQ(manager_.users[0]->userLevel(), 10);
  PasswordKey zero{};
  manager_.users[0]->getActPasswordKey(zero);
  // The OR is 0 only if all four words are 0: a user merely loaded from the store has no key,
  // unlike bob, who is created with a password below.
  EXPECT_EQ(zero.word[0] | zero.word[1] | zero.word[2] | zero.word[3], 0u);

  Result created;
  LockPointer<Role> roles[] = {op};
  factory_->createUser(Tavik::Pointer<kest::IService>(), "bob", "Pw123", "Bob", "", roles, {}, &manager_, &created);
  pump();
  ASSERT_EQ(created.state, 1) << std::hex << created.status;
  EXPECT_TRUE(zr_user_exists("bob"));
  EXPECT_TRUE(zr_user_has_role("bob", "Operators"));
  EXPECT_TRUE(zr_user_password_is("bob", "Pw123"));
  std::string cfg = usertest::configText();
  EXPECT_NE(cfg.find("User#1/id : STRING = bob"), std::string::npos) << cfg;

  ASSERT_EQ(manager_.users.size(), 2u);
  // The new user is appended behind alice, so index 1 holds only because exactly one user was
  // loaded before.
  auto bob = manager_.users[1];
  PasswordKey key{};
  bob->getActPasswordKey(key);
  // The salt is 35 bytes: 32 from zrSecretRead, then the three letters of the name without a
  // terminating zero. It is passed with sizeof, so a name of another length needs another array
  // size.
  unsigned char salt[32 + 3];
  zrSecretRead(salt);
  std::memcpy(salt + 32, "bob", 3);
  unsigned char raw[16];
  mbedtls_md_context_t md;
  mbedtls_md_init(&md);
  ASSERT_EQ(mbedtls_md_setup(&md, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1), 0);
  // The key is derived a second time, independently of the library, and must use the round count
  // of the shared RemDataMgr instance; any other count gives different bytes.
  ASSERT_EQ(mbedtls_pkcs5_pbkdf2_hmac(&md, reinterpret_cast<const unsigned char*>("Pw123"), 5, salt, sizeof salt,
                                      RemDataMgr::instance().keyRounds(), sizeof raw, raw),
            0);
  mbedtls_md_free(&md);
  EXPECT_EQ(std::memcmp(&key, raw, 16), 0);

  Result wrong, right;
  // Both checks are queued before either runs, each with its own Result, so the failure of the
  // first must not spill over into the second.
  bob->checkPassword("wrong", &wrong);
  bob->checkPassword("Pw123", &right);
  pump();
  EXPECT_EQ(wrong.state, 2);
  EXPECT_EQ(wrong.status, static_cast<int32_t>(0xC0926000u));
  EXPECT_EQ(right.state, 1);

  RemDataMgr rem;
  ASSERT_EQ(rem.initialize("UsrMgmt.bin", "KsUserRemData"), 0);
  unsigned char* data = rem.createBuffer("bob", 2, 104);
  ASSERT_NE(data, nullptr);
  for (int i = 0; i < 104; ++i) data[i] = static_cast<unsigned char>(i);
  ASSERT_TRUE(rem.persistBuffer(data));
  // The file is opened only after pump(), so that a write still queued has been carried out.
  pump();
  std::ifstream in(file("UsrMgmt.bin"), std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 132 bytes are a 16-byte header, an 8-byte record head, 104 data bytes and the name "bob" with
  // its terminating zero: 16 + 8 + 104 + 4.
  ASSERT_EQ(bytes.size(), 132u);
  // The header names the key rounds of the file.
  const uint32_t rounds = rem.keyRounds();
  const unsigned char header[16] = {0x74, 0x73, 0x65, 0x6B, 0x44, 0x4D, 0x45, 0x52, 0x00, 0x41, 0x54, 0x32,
                                    static_cast<unsigned char>(rounds), static_cast<unsigned char>(rounds >> 8),
                                    static_cast<unsigned char>(rounds >> 16), static_cast<unsigned char>(rounds >> 24)};
  EXPECT_EQ(std::memcmp(bytes.data(), header, 16), 0);
  // Lengths are stored low byte first. 116 is the whole record, 8 + 104 + 4, then come the 104
  // data bytes and the 2 given to createBuffer.
  const unsigned char head[8] = {0x2F, 0x41, 116, 0, 104, 0, 2, 0};
  EXPECT_EQ(std::memcmp(bytes.data() + 16, head, 8), 0);
  for (int i = 0; i < 104; ++i) ASSERT_EQ(bytes[24 + i], i);
  EXPECT_EQ(std::memcmp(bytes.data() + 128, "bob", 4), 0);
}

}  // namespace
