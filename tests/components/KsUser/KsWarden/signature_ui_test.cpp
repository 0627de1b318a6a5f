// KsWardenSignatureUI through the loaded module, beside a KsWardenSignature on the same
// link: the block's start-up statuses, a signature completed through the dialog, a
// wrong password reopening the dialog, and a copied instance starting afresh.
#include <cstring>
#include <string>
#include "screen_fields.hpp"
#include "warden_fixture.hpp"

namespace wardentest {
namespace {

class SignatureScreenBlock : public ScreenModule<KsWardenSignatureUI_typ, KsWardenSignatureUIConnectType> {
 protected:
  SignatureScreenBlock() : ScreenModule("KsWardenSignatureUI") {}
  const char* extraConfig() override {
    return "[Line1/ESign]\nUserLevel : DINT = -1\nActions/[0]/ID : DINT = 42\nActions/[0]/UserLevel : DINT = 50\n"
           "[WardenMgmt/Mgr]\nSignAttempts : UDINT = 3\n";
  }
  void TearDown() override {
    b_.Enable = 0;
    s_.Enable = 0;
    for (int i = 0; i < 30 && (b_.Internal[0] != 0 || s_.Internal[0] != 0); ++i) cycle();
    WardenModule::TearDown();
  }
  void cycle() {
    if (s_.KsLink != nullptr) e_.signature(&s_);
    screen_(&b_);
    pump();
  }
  void startSignatureBlock() {
    s_.KsLink = &link_;
    s_.Enable = 1;
    for (int i = 0; i < 10 && !s_.Active; ++i) cycle();
    ASSERT_TRUE(s_.Active) << std::hex << s_.StatusID;
  }
  void startScreen() {
    b_.Enable = 1;
    for (int i = 0; i < 10 && !b_.Active; ++i) cycle();
    ASSERT_TRUE(b_.Active) << std::hex << b_.StatusID;
  }
  void confirm(const std::u16string& user, const std::u16string& password) {
    put(ui_.Dialog.UserName, user);
    put(ui_.Dialog.Password, password);
    put(ui_.Dialog.Comment, u"batch 7");
    ui_.Dialog.Confirm = 1;
    for (int i = 0; i < 10; ++i) {
      cycle();
      if (ui_.Status != ksWARDEN_UI_STATUS_EXECUTE) break;
    }
  }

  KsWardenSignature_typ s_{};
};

TEST_F(SignatureScreenBlock, StartUpStatuses) {
  b_.UIConnect = nullptr;
  b_.Enable = 1;
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(static_cast<uint32_t>(b_.StatusID), 0xC0927016u);
  EXPECT_TRUE(b_.Error);
  EXPECT_FALSE(b_.Active);
  b_.Enable = 0;
  for (int i = 0; i < 5; ++i) cycle();
  b_.UIConnect = &ui_;
  b_.Enable = 1;
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(static_cast<uint32_t>(b_.StatusID), 0x40927022u);
  EXPECT_FALSE(b_.Active);
  startSignatureBlock();
  for (int i = 0; i < 5 && !b_.Active; ++i) cycle();
  EXPECT_TRUE(b_.Active);
  EXPECT_EQ(b_.StatusID, 0);
  b_.UIConnect = nullptr;
  cycle();
  EXPECT_EQ(static_cast<uint32_t>(b_.StatusID), 0xC0927016u);
  b_.UIConnect = &ui_;
  cycle();
  EXPECT_EQ(b_.StatusID, 0);
}

TEST_F(SignatureScreenBlock, SignatureThroughTheDialog) {
  startSignatureBlock();
  startScreen();
  ui_.SignAction = 42;
  cycle();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(ui_.SignAction, 0);
  confirm(u"root", u"wrong");
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_ERROR);
  EXPECT_EQ(ui_.MessageBox.ErrorNumber, 28672u);
  EXPECT_EQ(ui_.Dialog.Password[0], 0);
  ui_.MessageBox.Confirm = 1;
  cycle();
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(ui_.Dialog.UserName[0], u'r');
  EXPECT_EQ(ui_.Dialog.Comment[0], u'b');
  put(ui_.Dialog.Password, u"Root1");
  ui_.Dialog.Confirm = 1;
  bool released = false;
  for (int i = 0; i < 10 && !released; ++i) {
    cycle();
    released = s_.Released && s_.ActionID == 42;
  }
  EXPECT_TRUE(released);
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(ui_.Dialog.Password[0], 0);

  // UIConnect moved to another structure: the screen works there from the next call.
  KsWardenSignatureUIConnectType other;
  std::memset(&other, 0, sizeof other);
  other.SignAction = 42;
  b_.UIConnect = &other;
  cycle();
  EXPECT_EQ(other.Status, ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(other.SignAction, 0);
  EXPECT_EQ(ui_.Status, ksWARDEN_UI_STATUS_IDLE);
  b_.UIConnect = &ui_;
  cycle();
}

TEST_F(SignatureScreenBlock, CopiedInstanceStartsAfresh) {
  startSignatureBlock();
  startScreen();
  KsWardenSignatureUI_typ copy;
  restartCopy(b_, copy, screen_, [&] { e_.signature(&s_); });
  stopScreen(copy, screen_);
}

}  // namespace
}  // namespace wardentest
