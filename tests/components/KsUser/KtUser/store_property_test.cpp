// The user store's descriptive properties: listed per role and user, read into the
// 100-byte buffer, set through rbacSetProperty and the raw setter of the symbol table,
// and refused for missing entities, over-long texts and armed fault points.
#include "user_fixture.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/symbols.h"
#include "zr/sim/user.h"
#include "zr/symbols.h"

using namespace kest::User;

namespace {

// Works on one seeded role and one seeded user and reaches their properties by several routes: the
// setter called directly, the same kind of setter found by name in the symbol table, the factory's
// getter and the iterator that lists names. What one route writes is read back through another, so
// the routes must agree on one stored value. The refusal test builds on a value stored at its
// start and ends by deleting and recreating the user.
class StoreProperty : public usertest::UserCore {
 protected:
  void SetUp() override {
    UserCore::SetUp();
    ASSERT_EQ(zr_user_seed_role("Operators"), 0);
    ASSERT_EQ(zr_user_seed_user("op", "abc12"), 0);
  }
  // Collects the names in the order the iterator gives them; an entity that does not exist yields
  // an empty list. The iterator lives only for the loop, so its list is closed again before a test
  // counts the open ones.
  static std::vector<std::string> names(UrsIterator::Type type, const char* entity) {
    std::vector<std::string> out;
    for (UrsIterator it(type, entity); it.valid; it.next_()) out.push_back(it.name.str().str());
    return out;
  }
  // Searches anew on each call instead of keeping the address, so that removing and restoring the
  // symbol shows at once. Returns null if the symbol is not found.
  static rbacSetPropertyRaw_fn raw() {
    UDINT address = 0, info = 0;
    if (SystemGotSearch("rbacSetPropertyRaw", &address, &info, 0) != 0) return nullptr;
    return reinterpret_cast<rbacSetPropertyRaw_fn>(static_cast<uintptr_t>(address));
  }
};

TEST_F(StoreProperty, ListedReadAndSetPerKind) {
  EXPECT_EQ(names(UrsIterator::ROLE_PROPERTIES, "Operators"), std::vector<std::string>{"Description"});
  EXPECT_EQ(names(UrsIterator::USER_PROPERTIES, "op"), std::vector<std::string>{"Description"});
  ASSERT_NE(raw(), nullptr);
  EXPECT_TRUE(rbacSetProperty(ZR_USER_PROPERTY_ROLE, "Operators", "Description", "Line 2"));
  EXPECT_TRUE(raw()(ZR_USER_PROPERTY_USER, "op", "Phone", "1234"));
  EXPECT_TRUE(raw()(ZR_USER_PROPERTY_USER, "op", "Phone", "5678")) << "a second set replaces";
  // Phone was set twice but is listed once, behind the Description that the user had from the
  // start.
  EXPECT_EQ(names(UrsIterator::USER_PROPERTIES, "op"), (std::vector<std::string>{"Description", "Phone"}));
  char value[ZR_USER_PROPERTY_MAX];
  EXPECT_TRUE(UrsUserFactory::getUrsProperty(ZR_USER_PROPERTY_ROLE, "Operators", "Description", value));
  EXPECT_STREQ(value, "Line 2");
  EXPECT_TRUE(UrsUserFactory::getUrsProperty(ZR_USER_PROPERTY_USER, "op", "Phone", value));
  EXPECT_STREQ(value, "5678");
  EXPECT_EQ(zr_user_open_lists(), 0u);
  EXPECT_EQ(zr_user_hook_fires(), 0u) << "a property is no change the hook reports";
}

TEST_F(StoreProperty, Refusals) {
  // The limit includes the terminating zero: with a buffer of 100 bytes, 99 characters fit and 100
  // do not.
  const std::string longest(ZR_USER_PROPERTY_MAX - 1, 'x'), tooLong(ZR_USER_PROPERTY_MAX, 'x');
  EXPECT_TRUE(rbacSetProperty(ZR_USER_PROPERTY_USER, "op", "Note", longest.c_str()));
  struct Case {
    const char* what;
    USINT kind;
    const char* name;
    const char* property;
    const char* value;
  };
  // Each row breaks one condition and keeps the rest valid, so a set that succeeds points to the
  // check that is not made.
  const Case cases[] = {
      {"no such user", ZR_USER_PROPERTY_USER, "nobody", "Description", "v"},
      {"a user is no role", ZR_USER_PROPERTY_ROLE, "op", "Description", "v"},
      {"unknown kind", 3, "op", "Description", "v"},
      {"empty property name", ZR_USER_PROPERTY_USER, "op", "", "v"},
      {"value too long", ZR_USER_PROPERTY_USER, "op", "Note", tooLong.c_str()},
      {"null value", ZR_USER_PROPERTY_USER, "op", "Note", nullptr},
  };
  for (const Case& c : cases) EXPECT_FALSE(rbacSetProperty(c.kind, c.name, c.property, c.value)) << c.what;
  char value[ZR_USER_PROPERTY_MAX];
  EXPECT_TRUE(UrsUserFactory::getUrsProperty(ZR_USER_PROPERTY_USER, "op", "Note", value));
  // Two of the rows aimed at this very property, so the 99 characters stored at the start must
  // still be there.
  EXPECT_EQ(value, longest) << "refused sets changed nothing";
  // Filled beforehand, so that the empty text below proves the failed read wrote to the buffer
  // instead of leaving old content in it.
  char small[4] = "abc";
  EXPECT_FALSE(rbacGetProperty(ZR_USER_PROPERTY_USER, "op", "Note", small, sizeof small));
  EXPECT_STREQ(small, "") << "a short buffer gets an empty text";
  EXPECT_FALSE(UrsUserFactory::getUrsProperty(ZR_USER_PROPERTY_USER, "op", "Missing", value));
  EXPECT_STREQ(value, "");

  zr_fault_arm("user.getproperty", 1);
  // The same read succeeded a few lines above, so this failure can come only from the armed fault.
  EXPECT_FALSE(UrsUserFactory::getUrsProperty(ZR_USER_PROPERTY_USER, "op", "Note", value));
  zr_fault_arm("user.setproperty", 1);
  EXPECT_FALSE(rbacSetProperty(ZR_USER_PROPERTY_USER, "op", "Note", "v"));
  zr_sym_remove("rbacSetPropertyRaw");
  // With the symbol removed the search fails and raw() returns null; the reset makes it available
  // again for later lookups.
  EXPECT_EQ(raw(), nullptr);
  zr_sym_reset();
  EXPECT_NE(raw(), nullptr);
  // A deleted user takes its properties along; one created anew starts with the default.
  ASSERT_EQ(UrsUserFactory::deleteUrsUser("op"), 0);
  ASSERT_EQ(UrsUserFactory::createUrsUser("op"), 0);
  // The Note set at the start must be gone, although the new user has the same name as the deleted
  // one.
  EXPECT_EQ(names(UrsIterator::USER_PROPERTIES, "op"), std::vector<std::string>{"Description"});
  EXPECT_TRUE(names(UrsIterator::USER_PROPERTIES, "nobody").empty());
}

}  // namespace
