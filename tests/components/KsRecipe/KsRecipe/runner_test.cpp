// The block runner as the recipe blocks run it: an Enable of one call, Enable given
// again while the block shuts down, an instance whose state word is out of range or
// whose adapter word was cleared, activation failures kept while Enable stays TRUE,
// and the diagnostics record of the blocks' status types.
#include "kest/Diagnostics.hpp"
#include "recipe_module_fixture.hpp"

namespace recipeblocks {
namespace {

using Runner = RecipeModule;

TEST_F(Runner, AnEnableOfOneCallCreatesAndRecyclesWithoutRunning) {
  Csv& b = csv();
  b->Enable = 1;
  b.call();
  EXPECT_FALSE(b->Active);
  EXPECT_EQ(b->Internal[1], 1u) << "the factory is posted";
  b->Enable = 0;
  cycle(3);
  EXPECT_EQ(b->Internal[0], 0u);
  EXPECT_EQ(b->Internal[1], 0u);
  EXPECT_FALSE(b->Active);
  // The component was activated (its faceplate connected) and recycled (disconnected).
  uint32_t connects = 0;
  for (uint32_t i = 0; i < zr_faceplate_count(); ++i) {
    zr_faceplate_call c;
    zr_faceplate_get(i, &c);
    connects += c.kind == ZR_FACEPLATE_CONNECT;
  }
  EXPECT_EQ(connects, 1u);
  EXPECT_EQ(zr_faceplate_connections(), 0u);
}

TEST_F(Runner, EnabledAgainWhileShuttingDownFinishesTheShutdownFirst) {
  RegPar& b = regPar("main:speed");
  b->Enable = 1;
  cycle(2);
  ASSERT_TRUE(b->Active);
  b->Enable = 0;
  b.call();
  EXPECT_EQ(b->Internal[1], 4u);
  b->Enable = 1;
  b.call();
  EXPECT_EQ(b->Internal[1], 4u) << "stays until the recycling has ended";
  zr_com_pump_all(20);
  b.call();
  EXPECT_EQ(b->Internal[1], 0u);
  EXPECT_EQ(b->Internal[0], 0u);
  EXPECT_FALSE(b->Active);
  cycle(2);
  EXPECT_TRUE(b->Active) << "starts again in the following calls";
  EXPECT_NE(child(line1_, "Line1.main_speed"), nullptr);
}

// A refused post of the recycling job is posted again in the block's next call.
TEST_F(Runner, ARefusedRecyclingPostIsPostedAgainInTheNextCall) {
  RegParSync& b = sync("main:temp");
  b->Enable = 1;
  cycle(2);
  ASSERT_TRUE(b->Active);
  b->Enable = 0;
  zr_fault_arm("com.post", 1);
  b.call();
  EXPECT_EQ(b->Internal[1], 4u);
  zr_com_pump_all(20);
  EXPECT_EQ(b->Internal[1], 4u) << "nothing was posted";
  cycle(3);
  EXPECT_EQ(b->Internal[1], 0u);
  EXPECT_EQ(b->Internal[0], 0u);
  EXPECT_EQ(child(line1_, "Line1.main_temp"), nullptr);
}

// Instance memory that was never initialised or was cleared while the block ran.
TEST_F(Runner, AStateOutOfRangeOrALostAdapterIsTreatedAsIdle) {
  const struct {
    UDINT state;
    BOOL enable;
    UDINT after;
  } cases[] = {{9, 1, 0}, {6, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {3, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Csv& b = csv();
    b->Internal[0] = 0;
    b->Internal[1] = c.state;
    b->Enable = c.enable;
    b->Active = b->Error = 1;
    b->StatusID = 77;
    b.call();
    EXPECT_EQ(b->Internal[1], c.after);
    EXPECT_EQ(b->Internal[0], 0u);
    EXPECT_EQ(b->StatusID, 0);
    b->Enable = 0;
    cycle(3);
  }
}

TEST_F(Runner, AnActivationFailureStaysWhileEnableIsTrue) {
  struct Case {
    const char* what;
    std::function<void(const KsComIdentType&, Csv&)> arrange;
    int32_t status;
  };
  const Case cases[] = {
      {"null link", [](const KsComIdentType&, Csv& b) { b->KsLink = nullptr; }, ksRECIPE_ERR_KSLINK_NULL},
      {"corrupt link", [](const KsComIdentType& link, Csv& b) {
         static KsComIdentType bad;
         bad = link;
         bad.Internal[1] ^= 1;
         b->KsLink = &bad;
       }, ksRECIPE_ERR_KSLINK_CORRUPT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Csv& b = csv();
    c.arrange(link_, b);
    b->Enable = 1;
    cycle(4);
    EXPECT_EQ(b->StatusID, c.status);
    EXPECT_TRUE(b->Error);
    EXPECT_FALSE(b->Active);
    EXPECT_EQ(b->Internal[1], 5u);
    EXPECT_EQ(b->Info.Diag.StatusID.ID, c.status);
    EXPECT_EQ(b->Info.Diag.StatusID.Severity, ksCOM_SEV_ERROR);
    b->Enable = 0;
    cycle();
    EXPECT_EQ(b->StatusID, 0);
    EXPECT_FALSE(b->Error);
    EXPECT_EQ(b->Info.Diag.StatusID.ID, 0);
    b->Enable = 1;
    cycle(2);
    EXPECT_EQ(b->StatusID, c.status) << "tried again, failed again";
    b->Enable = 0;
    cycle();
  }
}

// The link of an active block changes: 0xC0910004 while the block keeps running; the
// first link again clears it.
TEST_F(Runner, AChangedLinkIsShownUntilTheFirstLinkIsBack) {
  Xml& b = xml();
  b->Enable = 1;
  cycle(2);
  ASSERT_TRUE(b->Active);
  KsComIdentType other = zrtest::linkTo(makeRegistry("Line2"));
  b->KsLink = &other;
  cycle();
  EXPECT_EQ(b->StatusID, ksRECIPE_ERR_KSLINK_CHANGED);
  EXPECT_TRUE(b->Error);
  EXPECT_TRUE(b->Active);
  b->KsLink = &link_;
  cycle();
  EXPECT_EQ(b->StatusID, 0);
  EXPECT_FALSE(b->Error);
}

template <class Block>
void expectDiagnostics(int32_t status, int32_t severity, UINT code) {
  Block b{};
  b.StatusID = status;
  kest::copyDiagnostics(&b);
  EXPECT_EQ(b.Info.Diag.StatusID.ID, status);
  EXPECT_EQ(b.Info.Diag.StatusID.Severity, severity);
  EXPECT_EQ(b.Info.Diag.StatusID.Code, code);
}

TEST(RecipeDiagnostics, SplitsTheStatusIntoIdSeverityAndCode) {
  const struct {
    int32_t status;
    int32_t severity;
    UINT code;
  } cases[] = {{ksRECIPE_ERR_CMD_IN_PROGRESS, 3, 0x8005}, {ksRECIPE_INF_WAIT_RECIPE_FB, 1, 0x8016},
               {ksRECIPE_WRN_SAVE_WITH_WARN, 2, 0x8006}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    expectDiagnostics<KsRecipeCsv_typ>(c.status, c.severity, c.code);
    expectDiagnostics<KsRecipeXml_typ>(c.status, c.severity, c.code);
    expectDiagnostics<KsRecipeRegPar_typ>(c.status, c.severity, c.code);
    expectDiagnostics<KsRecipeRegParSync_typ>(c.status, c.severity, c.code);
  }
}

}  // namespace
}  // namespace recipeblocks
