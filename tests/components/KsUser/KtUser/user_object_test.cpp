// The user object's read view, its configuration writes (one write for a burst, none
// after removal), role updates in the store, preference values, role jobs of the
// factory, and the audit event as the event service hands it on.
#include "kest/platform/IEventService.hpp"
#include "kest/ComLookup.hpp"
#include "kest/user/UserEvent.hpp"
#include "user_fixture.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/user.h"

using namespace kest::User;
using usertest::Result;

namespace {

class UserObject : public usertest::UserCore {
 protected:
  LockPointer<Role> role(const char* name, int32_t level, bool admin, std::vector<Role::Right> rights) {
    return LockPointer<Role>(new Role(Tavik::Pointer<kest::IService>(), name, level, admin, rights));
  }
};

TEST_F(UserObject, ReadViewTakesTheHighestOverItsRoles) {
  using R = Role::Right;
  // Rights are compared slot by slot, a missing slot counting as 0: slot 0 gives max(1, 3) = 3,
  // slot 1 gives max(4, 2) = 4, slot 2 stays 0. Levels -3 and 0 both lie below the floor, so the
  // user's level is 1, and one administrator role is enough to make the user one.
  LockPointer<Role> low = role("Low", -3, false, {R(1), R(4), R(0)});
  LockPointer<Role> mid = role("Mid", 0, true, {R(3), R(2)});
  LockPointer<UrsUser> none(new UrsUser({}, "n", {}));
  EXPECT_EQ(none->userLevel(), 1);
  EXPECT_FALSE(none->isAdmin());
  EXPECT_EQ(none->userRights(0), 0u);
  LockPointer<Role> both[] = {low, mid};
  LockPointer<UrsUser> u(new UrsUser({}, "u", both));
  EXPECT_EQ(u->userLevel(), 1) << "levels below 1 count as 1";
  EXPECT_TRUE(u->isAdmin());
  EXPECT_EQ(u->userRights(0), 3u);
  EXPECT_EQ(u->userRights(1), 4u);
  EXPECT_EQ(u->userRights(2), 0u);
  EXPECT_EQ(u->role(1), "Mid");
  // Reading past the end is allowed: with two roles, index 2 gives an empty name, and index 10,
  // past the data slots 0 to 9, gives an empty pair.
  EXPECT_EQ(u->role(2), "");
  EXPECT_EQ(u->additionalData(10), DataPair());
  EXPECT_TRUE(u->isActive());
  EXPECT_FALSE(u->isDefault());
}

TEST_F(UserObject, PreferenceValues) {
  // A value runs from its key to the next blank or slash, so en/US yields en, and blanks straight
  // after the key yield an empty value rather than fr. A key that is not in the text also yields
  // an empty string.
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  } cases[] = {{"/LANG=de /UNIT=si", "/LANG=", "de"}, {"/LANG=de /UNIT=si", "/UNIT=", "si"},
               {"/LANG=en/US /UNIT=si", "/LANG=", "en"}, {"/LANG=de", "/UNIT=", ""},
               {"/LANG=  fr /UNIT=x", "/LANG=", ""}, {"", "/LANG=", ""}};
  for (auto& c : cases) EXPECT_EQ(UrsUser::getPreferenceValue(c.text, c.key), c.value) << c.text << " " << c.key;
}

TEST_F(UserObject, ChangesBeforeTheWriteRanAreOneWriteAndNoneAfterRemoval) {
  ASSERT_EQ(zr_user_seed_user("u", "pw"), 0);
  LockPointer<UrsUser> u(new UrsUser({}, "u", {}));
  // An empty name is refused and queues no job, so the single job counted further down comes from
  // the accepted changes alone.
  EXPECT_FALSE(u->changeName(""));
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  EXPECT_TRUE(u->changeName("First"));
  EXPECT_TRUE(u->changeName("Second"));
  EXPECT_TRUE(u->changePreferences("/LANG=en/US /UNIT=si"));
  EXPECT_TRUE(u->changeAdditionalData(2, DataPair("k", "v")));
  EXPECT_FALSE(u->changeAdditionalData(2, DataPair("k", "v")));
  EXPECT_FALSE(u->changeAdditionalData(10, DataPair("k", "v")));
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  pump();
  std::string cfg = usertest::configText();
  EXPECT_NE(cfg.find("User#1/name : STRING = Second"), std::string::npos) << cfg;
  // The line break in the searched text matters: without it, a stored en/US would match too.
  EXPECT_NE(cfg.find("User#1/lang : STRING = en\n"), std::string::npos);
  // The configuration numbers its entries from 1, so slot 2 is saved as [3], and the empty slot 9
  // still gets its entry [10].
  EXPECT_NE(cfg.find("User#1/addData/[3]/key : STRING = k"), std::string::npos);
  EXPECT_NE(cfg.find("User#1/addData/[10]/value"), std::string::npos);

  // A second object sees just what was saved: its preference text is rebuilt from the stored
  // language and unit, so /US is gone.
  LockPointer<UrsUser> back(new UrsUser({}, "u", {}));
  ASSERT_EQ(back->readConfig(), 0);
  EXPECT_EQ(back->name(), "Second");
  EXPECT_EQ(back->preferences(), "/LANG=en /UNIT=si");
  EXPECT_EQ(back->additionalData(0), DataPair("k", "v")) << "packed to the front";

  // A change after remove() is still accepted, but its write must not bring the configuration
  // entry back.
  u->remove();
  EXPECT_TRUE(u->changeName("Third"));
  pump();
  EXPECT_FALSE(zr_user_exists("u"));
  EXPECT_EQ(usertest::configText().find("User#1"), std::string::npos);
}

TEST_F(UserObject, RoleUpdatesMakeTheStoreEqualToTheList) {
  ASSERT_EQ(zr_user_seed_user("u", "pw"), 0);
  for (const char* r : {"A", "B", "C"}) ASSERT_EQ(zr_user_seed_role(r), 0);
  ASSERT_EQ(zr_user_seed_assign("u", "C"), 0);
  LockPointer<Role> a = role("A", 1, false, {}), b = role("B", 1, false, {}), c = role("C", 1, false, {});
  LockPointer<Role> held[] = {c};
  LockPointer<UrsUser> u(new UrsUser({}, "u", held));
  LockPointer<Role> ab[] = {a, b}, ba[] = {b, a};
  EXPECT_TRUE(u->defineRoles(ab));
  pump();
  EXPECT_TRUE(zr_user_has_role("u", "A"));
  EXPECT_TRUE(zr_user_has_role("u", "B"));
  EXPECT_FALSE(zr_user_has_role("u", "C"));
  EXPECT_FALSE(u->defineRoles(ab)) << "same roles, same order";
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  // The order counts for the list, so defineRoles returns true for B, A. The store calls are
  // counted because asking for the roles held could not show a needless release followed by a new
  // assignment.
  uint32_t changes = zr_user_calls("ZrUserAssignRole") + zr_user_calls("ZrUserReleaseRole");
  EXPECT_TRUE(u->defineRoles(ba));
  pump();
  EXPECT_EQ(zr_user_calls("ZrUserAssignRole") + zr_user_calls("ZrUserReleaseRole"), changes)
      << "another order changes nothing in the store";
  EXPECT_TRUE(u->removeRole(a));
  EXPECT_FALSE(u->removeRole(a));
  u->addRole(c);
  pump();
  EXPECT_FALSE(zr_user_has_role("u", "A"));
  EXPECT_TRUE(zr_user_has_role("u", "C"));
}

TEST_F(UserObject, RoleJobsFreeTheirSlotAlsoWhenTheStoreRefuses) {
  ASSERT_EQ(zr_user_seed_role("Taken"), 0);
  // The pool is reached through the class, not the test's factory, so its heap count may carry
  // over from earlier tests; the check compares with this start value.
  uint32_t heap = UrsUserFactory::rolePool().heapCount();
  Result r[5];
  // The five jobs are queued before the first one runs, so they hold their slots at the same time:
  // four fit in the pool and one comes from the heap.
  for (int i = 0; i < 5; ++i)
    factory_->createRole({}, i == 0 ? "Taken" : "R" + std::to_string(i), i, false, {}, &manager_, &r[i]);
  EXPECT_EQ(UrsUserFactory::rolePool().heapCount(), heap + 1) << "the fifth job is allocated";
  pump();
  EXPECT_EQ(r[0].status, ZR_USER_ERR_EXISTS);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(r[i].state, 1) << i;
  EXPECT_EQ(manager_.roles.size(), 4u) << "a refused role is not handed over";
  EXPECT_EQ(UrsUserFactory::rolePool().busyCount(), 0u);
  EXPECT_EQ(usertest::configText().find("= Taken"), std::string::npos) << "nor saved";

  zr_fault_arm("user.deleterole", 1);
  // roles[0] is R1, as the refused role never reached the list. The call reports success because
  // the store is asked later, in the job; its refusal shows as one diagnostic record.
  EXPECT_GE(factory_->removeRole(manager_.roles[0]), 0);
  pump();
  EXPECT_EQ(usertest::diagRecords(static_cast<int32_t>(0xC0901B62u)).size(), 1u);
  EXPECT_EQ(usertest::configText().find("= R1"), std::string::npos) << "removed from the configuration anyway";
}

TEST_F(UserObject, UnknownStoreRolesAreSkippedWhenUsersLoad) {
  ASSERT_EQ(zr_user_seed_role("Known"), 0);
  ASSERT_EQ(zr_user_seed_user("u", "pw"), 0);
  ASSERT_EQ(zr_user_seed_assign("u", "Known"), 0);
  ASSERT_EQ(factory_->initialize({}, &manager_), 0);
  ASSERT_EQ(zr_user_external_create_role("Late"), 0);
  ASSERT_EQ(zr_user_external_assign("u", "Late"), 0);
  // Its onRole drops what the factory hands over, so getRole("Late") finds nothing while the users
  // load.
  struct KnowsOnlyItsRoles : usertest::Manager {
    kest::Status onRole(const LockPointer<Role>&) override { return 0; }
  } fresh;
  fresh.roles = manager_.roles;  // "Known" only
  ASSERT_EQ(factory_->initialize({}, &fresh), 0);
  ASSERT_GE(fresh.users.size(), 1u);
  auto& u = fresh.users.back();
  EXPECT_EQ(u->role(0), "Known");
  EXPECT_EQ(u->role(1), "");
}

TEST_F(UserObject, AuditEventReachesSubscribersWithItsRecord) {
  // Strings and integers go into the text in call order; the other kinds are dropped, so the
  // expected record says nothing about them.
  struct Serializer : kest::ISerializer {
    std::string out;
    void writeString(const char* k, const char* t, uint32_t n) override { out += std::string(k) + "=" + std::string(t, n) + ";"; }
    void writeText(const char*, const char*, uint32_t, char) override {}
    void writeInt(const char* k, int32_t v) override { out += std::string(k) + "=" + std::to_string(v) + ";"; }
    void writeUint(const char*, uint32_t) override {}
    void writeDouble(const char*, double) override {}
    void writeBool(const char*, bool) override {}
    void writeQuantity(const char*, double, const char*, uint32_t) override {}
    void writeTime(const char*, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  };
  struct Subscriber : kest::IEventSubscriber {
    std::vector<std::string> records;
    void executeEvent(kest::Event& e) override {
      if (!e.isOfType(UserEvent::kType)) return;
      // The record is taken inside the callback, because the event goes back to its pool
      // afterwards and must not be kept.
      Serializer s;
      e.getEventData(s);
      records.push_back(s.out);
    }
  } sub;
  auto events = kest::Internal::findComService<kest::IEventService>(kest::kestCom::tryGetSafe(), "kest.Com.Event");
  ASSERT_TRUE(events);
  events->subscribe(&sub);
  int32_t queued = UserEventSender::pool().queuedCount();
  UserEventSender::sendEvent({}, UserEvent::USER_ADDED, "admin", "bob");
  zr_com_pump_all(10);
  // The subscriber lives on the test's stack, so it leaves the service before the record checks,
  // where a failed ASSERT would end the test early.
  events->unsubscribe(&sub);
  ASSERT_EQ(sub.records.size(), 1u);
  EXPECT_EQ(sub.records[0], "desc=New User Added;op=admin;map=;usr=bob;act=4;");
  EXPECT_EQ(UserEventSender::pool().queuedCount(), queued) << "the event went back to its pool";
}

}  // namespace
