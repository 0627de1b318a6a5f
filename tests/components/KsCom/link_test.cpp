// The link blocks through the loaded module: KsComGetLink's one look-up per Enable,
// KsComLink's moves (pseudo-link parents, empty links filled, no-op moves, refused
// moves that leave the tree as it was), KsComLinkToParent, and the library's load.
#include "kscom_fixture.hpp"

namespace kscomtest {
namespace {

// Registries are built with the fixture's helpers, an entry is called, and the returned status,
// the link words and the resulting parent are checked. A link is two words: the registry's address
// and a check word, which is the address XOR a constant. Refusals are provoked with bad links,
// withdrawn services or armed fault points, and the tests then check that the link is cleared or
// the tree unchanged.
constexpr int32_t kNoParent = static_cast<int32_t>(0xC09005E0u);

using Links = KsComModule;

TEST_F(Links, LoadReportsTheLibraryVersionAndUnloadTellsItsEnd) {
  std::vector<zr_kitfold_call> calls(zr_kitfold_count());
  for (uint32_t i = 0; i < calls.size(); ++i) zr_kitfold_get(i, &calls[i]);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, ZR_KITFOLD_VERSION);
  EXPECT_STREQ(calls[0].a, "kestServices");
  EXPECT_STREQ(calls[0].b, "5.9.1.2");
  EXPECT_EQ(calls[1].kind, ZR_KITFOLD_REGISTER);
  EXPECT_STREQ(calls[1].b, "KsCom");
  EXPECT_STREQ(calls[1].c, "5.09.1");
  ASSERT_EQ(zr_module_unload("KsCom"), ZR_LD_OK);
  zr_kitfold_call last{};
  // The unload appends its own record, so it is read as the last one after the count is taken
  // again.
  ASSERT_TRUE(zr_kitfold_get(zr_kitfold_count() - 1, &last));
  EXPECT_EQ(last.kind, ZR_KITFOLD_UNLOADED);
  EXPECT_STREQ(last.a, "KsCom");
}

TEST_F(Links, LoadAddsTheFourUnitDisplayRules) {
  // The rules are read by index, so the order in which the library adds them matters to the checks
  // below.
  ASSERT_EQ(zr_config_rule_count(), 4u);
  const char *pattern, *match, *relative, *value;
  ASSERT_TRUE(zr_config_rule_get(1, &pattern, &match, &relative, &value));
  EXPECT_STREQ(pattern, "kscomunit/Display/Datapoints/*/DisplayUnits/Unitgroup");
  EXPECT_STREQ(match, "*");
  EXPECT_STREQ(relative, "");
  EXPECT_STREQ(value, "UnitGroup");
  ASSERT_TRUE(zr_config_rule_get(2, &pattern, &match, &relative, &value));
  EXPECT_STREQ(pattern, "kscomunit/Units/*/DisplayUnits/*");
  EXPECT_STREQ(value, "Local");
}

TEST_F(Links, GetLinkLooksUpOncePerEnableAndHandsOutACheckedLink) {
  kest::IRegistry* line = makeRegistry("Line1");
  char name[] = "Line1";
  KsComGetLink_typ b{};
  b.ComponentName = name;
  b.Enable = 1;
  e_.getLink(&b);
  EXPECT_EQ(b.KsLink.Internal[0], wordOf(line));
  // A registry at 0x08100000, for example, gets the check word 0x08100000 ^ 0x6D2F8A35 =
  // 0x653F8A35.
  EXPECT_EQ(b.KsLink.Internal[1], b.KsLink.Internal[0] ^ 0x6D2F8A35u);
  EXPECT_TRUE(b.Active);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(b.StatusID, 0);

  // Held Enable: no second look-up, so a name that now means another registry or none
  // is not looked at again.
  char other[] = "Line2";
  b.ComponentName = other;
  // Line2 really exists, so a second look-up would succeed and show up as a different first word.
  makeRegistry("Line2");
  e_.getLink(&b);
  EXPECT_EQ(b.KsLink.Internal[0], wordOf(line));

  // Dropping Enable clears both words and Active, and lets the next call with Enable set look up
  // the new name.
  b.Enable = 0;
  e_.getLink(&b);
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(b.KsLink.Internal[0], 0u);
  EXPECT_EQ(b.KsLink.Internal[1], 0u);
  b.Enable = 1;
  e_.getLink(&b);
  EXPECT_NE(b.KsLink.Internal[0], wordOf(line));
  EXPECT_TRUE(b.Active);
}

TEST_F(Links, GetLinkFailuresGiveAnEmptyLinkWithErrorAndActive) {
  struct Case {
    const char* what;
    bool connected;
    bool factoryPresent;
    int32_t status;
  };
  const Case cases[] = {
      {"unknown name", true, true, ksCOM_ERR_COMPONENT_NOT_FOUND},
      {"name not connected", false, true, ksCOM_ERR_COMPONENT_NOT_FOUND},
      {"no registry factory", true, false, ksCOM_ERR_ACTIVATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.factoryPresent) {
      ASSERT_TRUE(zr_com_withdraw("kest.Com.Factory"));
    }
    char name[] = "Nowhere";
    KsComGetLink_typ b{};
    // Nonzero words beforehand prove that the failing call itself clears the link.
    b.KsLink.Internal[0] = 7;
    b.KsLink.Internal[1] = 9;
    b.ComponentName = c.connected ? name : nullptr;
    b.Enable = 1;
    e_.getLink(&b);
    EXPECT_EQ(b.StatusID, c.status);
    EXPECT_TRUE(b.Error);
    // Active is set on failure too, so a caller has to test Error before using the link.
    EXPECT_TRUE(b.Active);
    EXPECT_EQ(b.KsLink.Internal[0], 0u);
    EXPECT_EQ(b.KsLink.Internal[1], 0u);
    // The factory is put back within the same pass, so a case added after this one starts with it
    // present.
    if (!c.factoryPresent) zr_com_republish("kest.Com.Factory");
  }
}

// The library asks the platform for the communication service at every call, so a
// "kest.Com" missing at its first call is found once it is there. A copy of the module,
// loaded while it is missing, makes that first call.
TEST_F(Links, CommunicationServiceMissingAtTheFirstCallIsFoundOnceThere) {
  // The registry exists before the service is withdrawn, so the first look-up cannot fail for an
  // unknown name.
  kest::IRegistry* conveyor = makeRegistry("Conveyor");
  ASSERT_TRUE(zr_com_withdraw("kest.Com"));
  zr_module* late = nullptr;
  ASSERT_EQ(zr_module_copy("KsCom", "KsComLate", &late), ZR_LD_OK) << zr_loader_error();
  // The entry comes from the copy, because e_.getLink belongs to the module that SetUp loaded.
  auto getLink = reinterpret_cast<void (*)(KsComGetLink_typ*)>(zr_module_symbol(late, "KsComGetLink"));
  ASSERT_NE(getLink, nullptr);
  char name[] = "Conveyor";
  KsComGetLink_typ b{};
  b.ComponentName = name;
  b.Enable = 1;
  getLink(&b);
  EXPECT_EQ(b.StatusID, ksCOM_ERR_ACTIVATION);
  EXPECT_TRUE(b.Error);
  // Enable has to fall first, since a held Enable would not look up again after the service is
  // back.
  b.Enable = 0;
  getLink(&b);

  ASSERT_TRUE(zr_com_republish("kest.Com"));
  b.Enable = 1;
  getLink(&b);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(b.KsLink.Internal[0], wordOf(conveyor));
}

TEST_F(Links, LinkAttachesBelowThePseudoLinkParentsWithoutACheck) {
  kest::IRegistry* comp = makeRegistry("Comp");
  kest::IRegistry* main = GetServiceRegistry();
  KsComIdentType link = linkTo(comp);
  // A first word of 2 stands for the default registry and 1 for the main one. A matching check
  // word for 2 would be 0x6D2F8A37, yet 0 is accepted.
  KsComIdentType toDefault{{2u, 0u}};  // check word deliberately wrong
  EXPECT_EQ(e_.link(&toDefault, &link), 0);
  ASSERT_NE(parentOf(comp), nullptr);
  EXPECT_STREQ(parentOf(comp)->getInstanceName(), "kest.Com.Default");
  // The component started below the main registry, so going to the default one first makes this a
  // real move.
  KsComIdentType toMain{{1u, 0u}};
  EXPECT_EQ(e_.link(&toMain, &link), 0);
  EXPECT_EQ(parentOf(comp), main);
}

TEST_F(Links, LinkBelowTheCurrentParentChangesNothing) {
  kest::IRegistry* line = makeRegistry("Line1");
  kest::IRegistry* axis = makeRegistry("Axis", line);
  KsComIdentType parent = linkTo(line), link = linkTo(axis);
  // The parent alone could not tell a skipped move from an unregister followed by a new register
  // below the same parent. An unchanged count of passes through the unregister point can.
  const uint32_t before = zr_fault_checks("registry.unregister");
  EXPECT_EQ(e_.link(&parent, &link), 0);
  EXPECT_EQ(zr_fault_checks("registry.unregister"), before);
  EXPECT_EQ(parentOf(axis), line);
}

TEST_F(Links, LinkMovesARegistryAndFillsAnEmptyLinkBelowTheParent) {
  kest::IRegistry* line = makeRegistry("Line1");
  kest::IRegistry* axis = makeRegistry("Axis");
  KsComIdentType parent = linkTo(line), link = linkTo(axis);
  EXPECT_EQ(e_.link(&parent, &link), 0);
  EXPECT_EQ(parentOf(axis), line);

  // With both words zero, the call supplies a registry itself, attaches it below the parent and
  // writes its address and check word into the caller's link.
  KsComIdentType empty{};
  EXPECT_EQ(e_.link(&parent, &empty), 0);
  ASSERT_NE(empty.Internal[0], 0u);
  EXPECT_EQ(empty.Internal[1], empty.Internal[0] ^ 0x6D2F8A35u);
  auto* filled = reinterpret_cast<kest::IRegistry*>(static_cast<uintptr_t>(empty.Internal[0]));
  EXPECT_EQ(parentOf(filled), line);
}

TEST_F(Links, LinkRefusesBadArguments) {
  kest::IRegistry* line = makeRegistry("Line1");
  kest::IRegistry* axis = makeRegistry("Axis");
  KsComIdentType good = linkTo(line), comp = linkTo(axis);
  // The pseudo link has a correct check word, so it is refused for its value 1, which is allowed
  // as a parent but not as the registry to move. The corrupt link differs from a good one by a
  // single bit.
  KsComIdentType emptyParent{}, corrupt = linkTo(line), pseudo{{1u, 1u ^ 0x6D2F8A35u}};
  corrupt.Internal[1] ^= 1u;
  // A null parent and an empty one give the same status, whereas a null link to move has its own.
  EXPECT_EQ(e_.link(nullptr, &comp), kNoParent);
  EXPECT_EQ(e_.link(&emptyParent, &comp), kNoParent);
  EXPECT_EQ(e_.link(&corrupt, &comp), ksCOM_ERR_KSLINK_CORRUPT);
  EXPECT_EQ(e_.link(&good, nullptr), ksCOM_ERR_KSLINK_NULL);
  EXPECT_EQ(e_.link(&good, &corrupt), ksCOM_ERR_KSLINK_CORRUPT);
  EXPECT_EQ(e_.link(&good, &pseudo), ksCOM_ERR_KSLINK_INVALID);
  EXPECT_EQ(parentOf(axis), GetServiceRegistry());
}

TEST_F(Links, RefusedMovesLeaveTheTreeAsItWasAndAreLogged) {
  kest::IRegistry* line = makeRegistry("Line1");
  kest::IRegistry* cell = makeRegistry("Cell");
  // Axis sits below Cell and not below the main registry, so falling back to the main registry
  // would be noticed.
  kest::IRegistry* axis = makeRegistry("Axis", cell);
  KsComIdentType parent = linkTo(line), link = linkTo(axis);

  // The unregister fails first, so Axis has not left Cell when the call returns.
  zr_fault_arm("registry.unregister", 1);
  EXPECT_EQ(e_.link(&parent, &link), ksCOM_ERR_LINK_NOT_POSSIBLE);
  EXPECT_EQ(parentOf(axis), cell);

  // The new parent refuses: the registry goes back below its old parent.
  zr_fault_arm("registry.register", 1);
  EXPECT_EQ(e_.link(&parent, &link), ksCOM_ERR_LINK_NOT_POSSIBLE);
  EXPECT_EQ(parentOf(axis), cell);

  auto logged = diagRecords(ksCOM_ERR_LINK_NOT_POSSIBLE);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_STREQ(logged[1].source, "kest.Com");
  // The argument count is asserted before the arguments are indexed. They name the registry to be
  // moved and then the parent that was wanted.
  ASSERT_EQ(logged[1].arg_count, 3u);
  EXPECT_STREQ(logged[1].args[1].text, "Axis");
  EXPECT_STREQ(logged[1].args[2].text, "Line1");
}

TEST_F(Links, LinkToParentCopiesTheLinkOrGivesZeroWithoutOne) {
  kest::IRegistry* line = makeRegistry("Line1");
  KsComLinkToParent_typ b{};
  b.ParentLink = linkTo(line);
  b.KsLink = nullptr;
  // The leftover 5 shows that a call without a link zeroes the output instead of leaving an old
  // value.
  b.Link.Internal[0] = 5;
  e_.linkToParent(&b);
  EXPECT_EQ(b.StatusID, ksCOM_ERR_KSLINK_NULL);
  EXPECT_EQ(b.Link.Internal[0], 0u);
  EXPECT_EQ(b.Link.Internal[1], 0u);

  // The block fills the caller's empty identifier through the pointer and copies both words to
  // Link, so the two must agree.
  KsComIdentType empty{};
  b.KsLink = &empty;
  e_.linkToParent(&b);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_NE(b.Link.Internal[0], 0u);
  EXPECT_EQ(b.Link.Internal[0], empty.Internal[0]);
  EXPECT_EQ(b.Link.Internal[1], empty.Internal[1]);
}

}  // namespace
}  // namespace kscomtest
