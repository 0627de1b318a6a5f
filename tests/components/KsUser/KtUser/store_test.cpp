// The user store binding: name limits, the change hook and its locks, the job pools
// (a fifth job on the heap, passwords wiped, refused posts answered), the audit
// listener, store failures, the hashes and keys, and the simulated store's look-up of
// users by name across deletions.
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include "kest/user/FastHash.hpp"
#include "kest/user/UserEvent.hpp"
#include "user_fixture.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/user.h"

using namespace kest::User;
using usertest::Result;

namespace {

// Exercises the binding between the library and the user store, mostly through its asynchronous
// jobs. A test starts jobs through the factory or a user object, looks at the job pools while the
// work is still queued, then calls pump() and reads each Result. Armed fault points make single
// steps fail, so that the clean-up after them can be checked. The remaining tests need no store:
// they check the hash, the password key and the event texts on their own.
class Store : public usertest::UserCore {
 protected:
  // Builds the object directly, without factory or manager. The name need not exist in the store,
  // which is enough for tests whose jobs are never run.
  LockPointer<UrsUser> user(const char* name) {
    return LockPointer<UrsUser>(new UrsUser(Tavik::Pointer<kest::IService>(), name, {}));
  }
};

struct Reload : kest::IFunction {
  int runs = 0;
  int32_t execute() override { return ++runs; }
};

TEST_F(Store, NamesOver128BytesAreRefusedBeforeAnyStoreCall) {
  // The two lengths lie on either side of the limit: 128 bytes are accepted, 129 refused.
  std::string n128(128, 'u'), n129(129, 'u');
  struct Case {
    std::string name, password;
    int32_t status;
  } cases[] = {{n128, "pw", 0}, {n129, "pw", static_cast<int32_t>(0xC0926020u)},
               {"u", std::string(129, 'p'), static_cast<int32_t>(0xC0926021u)},
               {"", "pw", static_cast<int32_t>(0xC0926017u)}, {"v", "", static_cast<int32_t>(0xC0926018u)}};
  for (auto& c : cases) {
    uint32_t calls = zr_user_calls("");
    Result r;
    factory_->createUser({}, c.name, c.password, "", "", {}, {}, &manager_, &r);
    pump();
    EXPECT_EQ(r.status, c.status) << c.name.size();
    // Only the refused rows are compared, since the accepted name does reach the store.
    if (c.status < 0) {
      EXPECT_EQ(zr_user_calls(""), calls) << "no store call";
    }
  }
  EXPECT_TRUE(zr_user_exists(n128.c_str()));
  Result role;
  factory_->createRole({}, std::string(129, 'r'), 1, false, {}, &manager_, &role);
  // Read without a pump(): an over-long role name is refused within the call, before a job is
  // queued.
  EXPECT_EQ(role.status, static_cast<int32_t>(0xC092601Fu));
  EXPECT_EQ(UrsUserFactory::assignUrsUserRole("u", std::string(129, 'r')), static_cast<int32_t>(0xC092601Fu));
}

TEST_F(Store, ChangeHookRunsForOtherPartiesOnly) {
  Reload reload;
  UrsUserFactory::setCallback(&reload);
  ASSERT_EQ(zr_user_hook_count(), 1u);
  Result r;
  factory_->createUser({}, "bob", "Pw123", "", "", {}, {}, &manager_, &r);
  pump();
  ASSERT_EQ(r.state, 1);
  // The hook did fire for these changes, as the next check shows, but the callback was held back
  // because the library made them itself.
  EXPECT_EQ(reload.runs, 0) << "the library's own changes";
  EXPECT_GT(zr_user_hook_fires(), 0u);
  zr_user_external_create_user("eve");
  EXPECT_EQ(reload.runs, 1) << "another party's change";
  // While this counter is raised, changes by other parties do not reach the callback either. Each
  // increase needs its matching decrease, or later changes would go unnoticed.
  UrsUserFactory::externalCallbackLock.fetch_add(1);
  zr_user_external_create_role("Imported");
  UrsUserFactory::externalCallbackLock.fetch_sub(1);
  EXPECT_EQ(reload.runs, 1) << "during an import";
  // The callback object is local to this test, so it is taken out before it goes out of scope.
  UrsUserFactory::setCallback(nullptr);
  factory_.reset();
  EXPECT_EQ(zr_user_hook_count(), 0u) << "the last factory removes the hook";
}

TEST_F(Store, FifthJobRunsOnTheHeapAndEveryJobWipesItsPassword) {
  ASSERT_EQ(zr_user_seed_user("bob", "Pw123"), 0);
  auto bob = user("bob");
  // The pool is shared and its heap count may already be above zero from earlier use, so the test
  // compares with this starting value.
  uint32_t heap = UrsUser::userPool().heapCount();
  Result r[5];
  for (auto& x : r) bob->checkPassword("Pw123", &x);
  // Checked before pump(), while all five jobs are still held: four fill the fixed slots and the
  // fifth goes to the heap.
  EXPECT_EQ(UrsUser::userPool().heapCount(), heap + 1);
  EXPECT_EQ(UrsUser::userPool().busyCount(), 4u);
  pump();
  for (auto& x : r) EXPECT_EQ(x.state, 1);
  EXPECT_EQ(UrsUser::userPool().busyCount(), 0u);
  for (unsigned i = 0; i < 4; ++i) {
    auto& c = UrsUser::userPool().at(i);
    EXPECT_EQ(c.target(), nullptr) << "the job let go of its user";
    // The slot is free again but its storage remains, so the five bytes that held the password can
    // be checked for zeros.
    const char* room = c.text().data();
    for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(room[k], '\0') << "slot " << i;
  }
}

TEST_F(Store, RefusedPostsFailTheResultAndFreeTheSlot) {
  auto bob = user("bob");
  // Armed with -1, the fault stays in force for all three posts until it is cleared; the tests
  // that arm it with 1 hit a single call.
  zr_fault_arm("com.post", -1);
  Result check, create, role;
  bob->checkPassword("x", &check);
  factory_->createUser({}, "carl", "Pw123", "", "", {}, {}, &manager_, &create);
  factory_->createRole({}, "Ops", 1, false, {}, &manager_, &role);
  zr_fault_clear("com.post");
  // There is no pump() here: a refused post must be answered within the call that made it, once
  // and with a negative status.
  for (Result* x : {&check, &create, &role}) {
    EXPECT_EQ(x->state, 2);
    EXPECT_LT(x->status, 0);
    EXPECT_EQ(x->ends, 1);
  }
  // A slot kept after a refused post would be lost for good, as no job remains to free it.
  EXPECT_EQ(UrsUser::userPool().busyCount(), 0u);
  EXPECT_EQ(UrsUserFactory::rolePool().busyCount(), 0u);
}

TEST_F(Store, AuditListenerIsSkippedAndStoreFailuresAreReported) {
  ASSERT_EQ(zr_user_seed_user("__auditlistener__", nullptr), 0);
  ASSERT_EQ(factory_->initialize({}, &manager_), 0);
  ASSERT_EQ(manager_.users.size(), 1u);
  EXPECT_EQ(manager_.users[0]->identifier(), "__auditlistener__");

  Result refused;
  zr_fault_arm("user.create", 1);
  factory_->createUser({}, "dan", "Pw123", "", "", {}, {}, &manager_, &refused);
  pump();
  // The store's own error code reaches the caller unchanged.
  EXPECT_EQ(refused.status, ZR_USER_ERR_FAULT);
  EXPECT_EQ(manager_.users.size(), 1u);

  Result noPassword;
  // The earlier fault is used up, so this time the user is created and the job fails one step
  // later, at the password. The half-made user must then be taken back.
  zr_fault_arm("user.setpassword", 1);
  factory_->createUser({}, "dan", "Pw123", "", "", {}, {}, &manager_, &noPassword);
  pump();
  EXPECT_EQ(noPassword.status, static_cast<int32_t>(0xC0901A39u));
  EXPECT_FALSE(zr_user_exists("dan")) << "removed again";
  EXPECT_EQ(usertest::configText().find("= dan"), std::string::npos);
}

// The fixed values pin the result for a given text and seed. Feeding "ab" and then "c" must equal
// feeding "abc" at once, so bytes left over from one call have to be carried into the next.
TEST(FastHash32, KnownValuesAndPieces) {
  struct Case {
    const char* text;
    uint32_t seed, hash;
  } cases[] = {{"", 0, 0}, {"", 1, 0x514E28B7u}, {"Hello, world!", 0x9747B28Cu, 0x24884CBAu}};
  for (auto& c : cases) {
    KV::util::FastHash32 h(c.seed);
    h.hash(c.text, static_cast<uint32_t>(std::strlen(c.text)));
    EXPECT_EQ(h.result(), c.hash) << c.text;
  }
  KV::util::FastHash32 whole, pieces, empty, zero;
  whole.hash("abc", 3);
  pieces.hash("ab", 2);
  pieces.hash("c", 1);
  EXPECT_EQ(whole.result(), pieces.result());
  KV::util::FastHash::addString(empty, "");
  EXPECT_NE(empty.result(), zero.result()) << "an empty text feeds one zero byte";
}

// The first half checks the crypto library alone against a published value; four bytes suffice, as
// a shorter output is the beginning of a longer one. The second half changes one input at a time,
// first the user name and then the password, and the key must differ both times.
TEST(PasswordKeys, Pbkdf2MatchesTheReferenceVector) {
  // RFC 7914, section 11: PBKDF2-HMAC-SHA-256 ("passwd", "salt", 1 iteration).
  mbedtls_md_context_t md;
  mbedtls_md_init(&md);
  ASSERT_EQ(mbedtls_md_setup(&md, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1), 0);
  unsigned char out[4];
  ASSERT_EQ(mbedtls_pkcs5_pbkdf2_hmac(&md, reinterpret_cast<const unsigned char*>("passwd"), 6,
                                      reinterpret_cast<const unsigned char*>("salt"), 4, 1, sizeof out, out),
            0);
  mbedtls_md_free(&md);
  const unsigned char expected[4] = {0x55, 0xac, 0x04, 0x6e};
  EXPECT_EQ(std::memcmp(out, expected, 4), 0);
  PasswordKey a{}, b{}, c{};
  StdPassword::generateKey("Pw123", "bob", 1000, a);
  StdPassword::generateKey("Pw123", "alice", 1000, b);
  StdPassword::generateKey("Pw124", "bob", 1000, c);
  EXPECT_NE(std::memcmp(&a, &b, 16), 0) << "salted with the user name";
  EXPECT_NE(std::memcmp(&a, &c, 16), 0);
}

// The user text is cut at 254 characters, and one of that length leaves the operator empty. The
// short texts set afterwards must replace the long ones completely.
TEST(UserEvents, TextsStayInsideTheBuffer) {
  UserEvent e;
  std::string u254(254, 'u'), u300(300, 'u');
  e.setData(UserEvent::LOGGED_IN, u254.c_str(), "admin");
  EXPECT_EQ(std::strlen(e.user()), 254u);
  EXPECT_STREQ(e.op(), "") << "no room is left for the operator";
  e.setData(UserEvent::LOGGED_IN, u300.c_str(), "admin");
  EXPECT_EQ(std::strlen(e.user()), 254u);
  e.setData(UserEvent::USER_ADDED, "bob", "admin");
  EXPECT_STREQ(e.user(), "bob");
  EXPECT_STREQ(e.op(), "admin");
  e.setData(UserEvent::LOGGED_OUT, nullptr, nullptr);
  EXPECT_STREQ(e.user(), "") << "null texts are empty ones";
  EXPECT_STREQ(e.op(), "");
  EXPECT_STREQ(UserEvent::description(4), "New User Added");
  EXPECT_STREQ(UserEvent::description(15), "User Database Imported");
  // A number past the described events gives an empty text, not a null pointer.
  EXPECT_STREQ(UserEvent::description(16), "");
  EXPECT_TRUE(e.isOfType(0x4090F002u));
  EXPECT_FALSE(e.isOfType(0x4090F003u));
}

// The simulated store finds each user by name through an index of places: users behind
// a deleted one are still found with their own password and roles, the deleted name is
// gone, and a name created again is found anew.
TEST_F(Store, TheSimulatedStoreFindsUsersByNameAcrossDeletions) {
  ASSERT_EQ(zr_user_seed_role("R"), 0);
  for (int i = 0; i < 50; ++i) {
    const std::string n = "u" + std::to_string(i);
    ASSERT_EQ(zr_user_seed_user(n.c_str(), ("pw" + std::to_string(i)).c_str()), 0);
    // Even numbers get the role while multiples of 7 are deleted below, so the survivors include
    // users with and without it.
    if (i % 2 == 0) {
      ASSERT_EQ(zr_user_seed_assign(n.c_str(), "R"), 0);
    }
  }
  // Deletes eight users, u0, u7 and so on up to u49, which leaves gaps between the remaining 42.
  for (int i = 0; i < 50; i += 7) {
    ZrUserDelete_typ del{};
    del.enable = 1;
    std::snprintf(del.userName, sizeof del.userName, "u%d", i);
    ZrUserDelete(&del);
    ASSERT_EQ(del.status, 0) << i;
  }
  for (int i = 0; i < 50; ++i) {
    const std::string n = "u" + std::to_string(i);
    EXPECT_EQ(zr_user_exists(n.c_str()) != 0, i % 7 != 0) << n;
    if (i % 7 == 0) continue;
    EXPECT_TRUE(zr_user_password_is(n.c_str(), ("pw" + std::to_string(i)).c_str())) << n;
    // For example, u8 must still have its own password and the role, u9 its password but no role,
    // and u7 must be gone.
    EXPECT_EQ(zr_user_has_role(n.c_str(), "R") != 0, i % 2 == 0) << n;
  }
  ASSERT_EQ(zr_user_seed_user("u7", "again"), 0);
  EXPECT_TRUE(zr_user_password_is("u7", "again"));
  // u7 was free to be seeded again because it had been deleted; u8 still exists, so the same call
  // is refused.
  EXPECT_EQ(zr_user_seed_user("u8", "twice"), static_cast<int32_t>(ZR_USER_ERR_EXISTS));
}

}  // namespace
