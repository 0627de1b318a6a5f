// Component activation behind a block: the scenario on registry "Line1" cycle by
// cycle, and the activation failures with what they leave behind.
#include "test_blocks.hpp"

namespace cmptest {
namespace {

constexpr uint32_t kState = 1;  // Internal word of the runner state

class ComponentActivation : public CmpFixture {};

TEST_F(ComponentActivation, Line1ScenarioCycleByCycle) {
  CoreBlock b1 = makeBlock<CoreBlock>(&link_);
  b1.Enable = 1;

  // Cycle 1: the factory is posted, nothing exists yet.
  runComponent<CoreAdapter>(&b1);
  EXPECT_EQ(b1.Internal[kState], 1u);
  EXPECT_EQ(b1.Internal[0], 0u);
  EXPECT_FALSE(b1.Active);
  EXPECT_EQ(control().created, 0);

  // The background context creates and activates the component.
  pump();
  EXPECT_TRUE(holds(line1_.get(), "kest.Component.Service"));
  ASSERT_NE(zr_config_type("Line1"), nullptr);
  EXPECT_STREQ(zr_config_type("Line1"), "ksvigilcore");
  ASSERT_EQ(zr_faceplate_count(), 1u);
  zr_faceplate_call fc;
  ASSERT_TRUE(zr_faceplate_get(0, &fc));
  EXPECT_EQ(fc.kind, ZR_FACEPLATE_CONNECT);
  EXPECT_STREQ(fc.a, "Line1");
  EXPECT_EQ(fc.argument, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&b1)));

  // Cycle 2: active.
  runComponent<CoreAdapter>(&b1);
  EXPECT_TRUE(b1.Active);
  EXPECT_FALSE(b1.Error);
  EXPECT_EQ(b1.StatusID, 0);
  EXPECT_EQ(b1.Internal[kState], 3u);
  EXPECT_EQ(control().runs, 1);

  // A second block on the same link: the registry is in use.
  CoreBlock b2 = makeBlock<CoreBlock>(&link_);
  startUp<CoreAdapter>(b2);
  EXPECT_EQ(static_cast<uint32_t>(b2.StatusID), 0xC0910006u);
  EXPECT_TRUE(b2.Error);
  EXPECT_FALSE(b2.Active);
  EXPECT_EQ(b2.Internal[kState], 5u);
  EXPECT_EQ(static_cast<uint32_t>(b2.Info.Diag.StatusID.ID), 0xC0910006u);
  EXPECT_EQ(control().alive, 1);  // the second adapter went with its factory

  // Enable falls on the first block: the link's registry is the application's and
  // stays, emptied of the component's service (no removal asked, none waited for).
  zr_fault_arm("registry.remove", 2);
  b1.Enable = 0;
  runComponent<CoreAdapter>(&b1);
  EXPECT_EQ(b1.Internal[kState], 4u);
  pump();
  runComponent<CoreAdapter>(&b1);
  EXPECT_EQ(zr_fault_checks("registry.remove"), 0u);
  zr_fault_clear_all();
  EXPECT_EQ(b1.Internal[0], 0u);
  EXPECT_EQ(b1.Internal[kState], 0u);
  EXPECT_FALSE(b1.Active);
  EXPECT_EQ(b1.StatusID, 0);
  EXPECT_EQ(control().alive, 0);
  EXPECT_EQ(control().destroyed, 2);
  EXPECT_EQ(control().shutdownAsked, 1);
  EXPECT_EQ(zr_faceplate_connections(), 0u);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  EXPECT_FALSE(holds(line1_.get(), "kest.Component.Service"));

  // The same link again after the clean stop: the component comes up.
  startUp<CoreAdapter>(b1);
  EXPECT_TRUE(b1.Active) << std::hex << b1.StatusID;
  EXPECT_EQ(b1.StatusID, 0);
}

TEST_F(ComponentActivation, TypeTwoCreatesChildRegistryAndSecondInstanceFails) {
  CoreBlock b1 = makeBlock<CoreBlock>(&link_);
  startUp<ListAdapter>(b1);
  EXPECT_TRUE(b1.Active);
  Tavik::Pointer<IRegistry> child = childOf(line1_.get(), "Line1.KsVigilListUI");
  ASSERT_TRUE(child);
  EXPECT_TRUE(holds(child.get(), "kest.Component.Service"));
  EXPECT_FALSE(holds(line1_.get(), "kest.Component.Service"));

  CoreBlock b2 = makeBlock<CoreBlock>(&link_);
  startUp<ListAdapter>(b2);
  EXPECT_EQ(static_cast<uint32_t>(b2.StatusID), 0xC0910001u);
  EXPECT_TRUE(b2.Error);
  auto taken = logged(0xC09003F7u);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_STREQ(taken[0].registry, "Line1");
  ASSERT_GE(taken[0].arg_count, 3u);
  EXPECT_STREQ(taken[0].args[1].text, "Line1.KsVigilListUI");
  EXPECT_STREQ(taken[0].args[2].text, "Line1");

  // Recycling removes the child (waiting while its remove answers busy twice) and
  // takes it out of the parent.
  zr_fault_arm("registry.remove", 2);
  b1.Enable = 0;
  runComponent<ListAdapter>(&b1);
  for (int pass = 0; pass < 2; ++pass) {
    pump();
    runComponent<ListAdapter>(&b1);
    EXPECT_EQ(b1.Internal[kState], 4u) << "pass " << pass;
  }
  EXPECT_EQ(zr_fault_checks("registry.remove"), 2u);
  pump();
  runComponent<ListAdapter>(&b1);
  EXPECT_EQ(b1.Internal[kState], 0u);
  child.reset();
  EXPECT_FALSE(childOf(line1_.get(), "Line1.KsVigilListUI"));
  EXPECT_EQ(control().alive, 0);
}

TEST_F(ComponentActivation, TypeTwoWhoseRegistryIsOccupiedLeavesNoChildBehind) {
  // A registry of the child's name exists (found by the factory) and is occupied.
  Tavik::Pointer<IRegistryFactory> factory = Internal::findComService<IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<IRegistry> stale;
  factory->create(stale, "Line1.KsVigilListUI", 1);
  ASSERT_TRUE(stale);
  Tavik::Pointer<IComponentService> marker;
  struct Proxy final : Internal::IComponentProxy {
    void serviceLocated(KV::IAbstractService*) override {}
    bool onBeforeShutdown() override { return true; }
    bool isActive() override { return true; }
    void setActive(bool) override {}
  } proxy;
  ASSERT_EQ(Internal::tryOccupyRegistry(stale.get(), &proxy, marker), 0);
  marker.reset();
  stale.reset();

  CoreBlock b = makeBlock<CoreBlock>(&link_);
  startUp<ListAdapter>(b);
  EXPECT_EQ(static_cast<uint32_t>(b.StatusID), 0xC0910006u);
  EXPECT_FALSE(childOf(line1_.get(), "Line1.KsVigilListUI"));

  // The next activation is not blocked by a left-over child name.
  b.Enable = 0;
  runComponent<ListAdapter>(&b);
  startUp<ListAdapter>(b);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_TRUE(b.Active);
  EXPECT_TRUE(logged(0xC09003F7u).empty());
  shutDown<ListAdapter>(b);
  EXPECT_EQ(control().alive, 0);
}

// Activation failures of a type-0 or type-2 block.
struct FailureCase {
  const char* name;
  bool child;            // ListAdapter (type 2) instead of CoreAdapter (type 0)
  const char* fault;     // armed once, or null
  const char* withdraw;  // platform service made absent, or null
  int32_t created;       // onCreated's answer
  uint32_t shown;        // StatusID
  uint32_t logged;       // a diagnostic event with this status, or 0
  uint32_t removes;      // registry removals asked for (type 2: the child's; the link's
                         // registry of type 0 is emptied and stays, as a clean stop leaves it)
};

TEST_F(ComponentActivation, FailuresShowTheirStatusAndUndoTheAttachment) {
  const FailureCase cases[] = {
      {"configuration refused", false, "config.createConfiguration", nullptr, 0, 0xC091000Du, 0xC09003F6u, 0},
      {"configuration service missing", false, nullptr, "kest.Com.Config", 0, 0xC0910001u, 0xC09003E9u, 0},
      {"onCreated fails (type 0)", false, nullptr, nullptr, statusWord(0xC092E001u), 0xC092E001u, 0, 0},
      {"component service refused", false, "registry.register", nullptr, 0, 0xC0910001u, 0xC09003F3u, 0},
      {"registry factory missing", true, nullptr, "kest.Com.Factory", 0, 0xC0910001u, 0xC09003E9u, 0},
      {"child cannot be created", true, "factory.create", nullptr, 0, 0xC0910001u, 0xC09003F1u, 0},
      {"child cannot be registered", true, "registry.register", nullptr, 0, 0xC0910001u, 0xC09003F3u, 0},
      {"onCreated fails (type 2)", true, nullptr, nullptr, statusWord(0xC092E001u), 0xC092E001u, 0, 1},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    control().createdStatus = c.created;
    if (c.fault) zr_fault_arm(c.fault, 1);
    if (c.withdraw) {
      ASSERT_TRUE(zr_com_withdraw(c.withdraw));
    }
    CoreBlock b = makeBlock<CoreBlock>(&link_);
    b.Enable = 1;
    auto cycle = [&] { c.child ? runComponent<ListAdapter>(&b) : runComponent<CoreAdapter>(&b); };
    cycle();
    pump();
    cycle();
    EXPECT_EQ(static_cast<uint32_t>(b.StatusID), c.shown);
    EXPECT_TRUE(b.Error);
    EXPECT_EQ(b.Internal[kState], 5u);
    EXPECT_EQ(b.Internal[0], 0u);
    EXPECT_EQ(zr_fault_checks("registry.remove"), c.removes);
    EXPECT_EQ(control().alive, 0);
    if (c.logged != 0) {
      EXPECT_EQ(logged(c.logged).size(), 1u);
    }
    EXPECT_FALSE(childOf(line1_.get(), "Line1.KsVigilListUI"));
    EXPECT_FALSE(holds(line1_.get(), "kest.Component.Service"));
    // Error until Enable falls, then all outputs back to 0.
    cycle();
    EXPECT_EQ(b.Internal[kState], 5u);
    b.Enable = 0;
    cycle();
    EXPECT_EQ(b.Internal[kState], 0u);
    EXPECT_EQ(b.StatusID, 0);
    EXPECT_FALSE(b.Error);
    if (!c.child && c.withdraw == nullptr) {
      // The link still names a registry: the block starts on it once the cause is gone.
      control().createdStatus = 0;
      startUp<CoreAdapter>(b);
      EXPECT_TRUE(b.Active) << std::hex << b.StatusID;
      shutDown<CoreAdapter>(b);
      EXPECT_EQ(control().alive, 0);
    }
  }
}

TEST_F(ComponentActivation, WarningKeepsTheComponentRunningWithItsListener) {
  control().createdStatus = statusWord(0x8092E002u);
  CoreBlock b = makeBlock<CoreBlock>(&link_);
  startUp<CoreAdapter>(b);
  EXPECT_TRUE(b.Active);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(static_cast<uint32_t>(b.StatusID), 0x8092E002u);
  EXPECT_EQ(b.Info.Diag.StatusID.Severity, 2);
  // The listener reported the component service present in its registry.
  EXPECT_GE(control().servicesSeen, 1);
  shutDown<CoreAdapter>(b);
  EXPECT_EQ(control().alive, 0);
}

TEST_F(ComponentActivation, RefusedFaceplateConnectionIsLoggedAndActivationStands) {
  zr_fault_arm("faceplate.connect", 1);
  CoreBlock b = makeBlock<CoreBlock>(&link_);
  startUp<CoreAdapter>(b);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_EQ(logged(0xC09003F2u).size(), 1u);
  shutDown<CoreAdapter>(b);
  EXPECT_EQ(control().alive, 0);
}

TEST_F(ComponentActivation, LinkProblemsAreShownOnTheBlock) {
  struct LinkCase {
    const char* name;
    bool null;
    UDINT w0, w1;
    uint32_t shown;
  };
  const LinkCase cases[] = {
      {"null link", true, 0, 0, 0xC0910002u},
      {"empty link", false, 0, 0, 0xC0910005u},
      {"pseudo-link", false, 1, 1u ^ kLinkIntegrityConstant, 0xC0910003u},
      {"wrong check word", false, link_.Internal[0], link_.Internal[0], 0xC0910005u},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    KsComIdentType link{{c.w0, c.w1}};
    CoreBlock b = makeBlock<CoreBlock>(c.null ? nullptr : &link);
    startUp<CoreAdapter>(b);
    EXPECT_EQ(static_cast<uint32_t>(b.StatusID), c.shown);
    EXPECT_TRUE(b.Error);
    EXPECT_EQ(b.Internal[kState], 5u);
  }
}

}  // namespace
}  // namespace cmptest
