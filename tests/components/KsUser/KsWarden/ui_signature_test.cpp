// The signature screen's controller on the static twin of the library, over a scripted
// signature service: requests from the block input and from UIConnect, the dialog's
// Confirm and Cancel, refusals shown in the message box and the dialog reopened or not,
// a controller deleted while the service still works on its request, and a password's
// copy that leaves no byte behind.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "KsWarden.h"
#include "kest/Service.hpp"
#include "screen_fields.hpp"
#include "ui/SignatureScreen.hpp"
#include "zr/sim/reset.h"

namespace wardentest {
namespace {

using namespace kest::User::UserIf;
using kest::IAsyncResult;

struct FakeSign final : kest::ServiceBase<kest::ISignatureService> {
  FakeSign() : ServiceBase("Sign") {}
  void sign(llvm::StringRef user, llvm::StringRef password, llvm::StringRef comment, int32_t action,
            IAsyncResult* result) override {
    calls.push_back(user.str() + "/" + password.str() + "/" + comment.str() + "/" + std::to_string(action));
    passwordAt = password.data();
    passwordSize = password.size();
    result->started();
    caller = result;
  }
  void abort(int32_t action) override { aborted.push_back(action); }
  void answer(int32_t status) {
    IAsyncResult* c = caller;
    caller = nullptr;
    if (status == 0)
      c->completed();
    else
      c->failed(status);
  }
  std::vector<std::string> calls;
  std::vector<int32_t> aborted;
  IAsyncResult* caller = nullptr;
  const char* passwordAt = nullptr;  // the controller's copy, which it keeps
  size_t passwordSize = 0;
};


class SignatureScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    std::memset(&ui, 0, sizeof ui);
    ui.Dialog.LayerStatus = 0;
    controller = std::make_unique<UISignature>(&ui, &service);
  }
  void TearDown() override {
    controller.reset();
    zr_platform_reset();
  }
  int32_t cycle(int32_t input = 0) { return ui.Status = static_cast<KsWardenUIStatusEnum>(controller->handle(input)); }
  void fill(const std::u16string& user, const std::u16string& password, const std::u16string& comment) {
    put(ui.Dialog.UserName, user);
    put(ui.Dialog.Password, password);
    put(ui.Dialog.Comment, comment);
  }
  // Opens the dialog for 42 through UIConnect and confirms it filled.
  void signRoot(const std::u16string& password) {
    ui.SignAction = 42;
    ASSERT_EQ(cycle(), ksWARDEN_UI_STATUS_WAIT_DLG);
    fill(u"root", password, u"batch 7");
    ui.Dialog.Confirm = 1;
    ASSERT_EQ(cycle(), ksWARDEN_UI_STATUS_EXECUTE);
  }

  KsWardenSignatureUIConnectType ui;
  FakeSign service;
  std::unique_ptr<UISignature> controller;
};

TEST_F(SignatureScreen, ConfirmedDialogSignsAndSucceeds) {
  EXPECT_EQ(ui.Dialog.LayerStatus, 1u);
  EXPECT_EQ(ui.MessageBox.LayerStatus, 1u);
  ui.SignAction = 42;
  put(ui.Dialog.Password, u"stale");
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(ui.SignAction, 0);
  EXPECT_EQ(ui.Dialog.LayerStatus & 1u, 0u);
  EXPECT_EQ(ui.DefaultLayerStatus & 2u, 2u);
  EXPECT_EQ(get(ui.Dialog.Password), u"");
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_WAIT_DLG);
  fill(u"röot", u"pw", u"ok");
  ui.Dialog.Confirm = 1;
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_EXECUTE);
  EXPECT_EQ(service.calls, (std::vector<std::string>{"r\xC3\xB6ot/pw/ok/42"}));
  EXPECT_EQ(get(ui.Dialog.Password), u"");
  EXPECT_EQ(ui.Dialog.LayerStatus & 1u, 1u);
  EXPECT_EQ(ui.DefaultLayerStatus & 2u, 0u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_EXECUTE);
  service.answer(0);
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(get(ui.Dialog.UserName), u"");
  EXPECT_EQ(get(ui.Dialog.Comment), u"");
  EXPECT_EQ(service.calls.size(), 1u);
}

// Which requests open the dialog: the input before UIConnect.SignAction, a held value
// only once, nothing taken while a signature is in progress.
TEST_F(SignatureScreen, RequestsFromInputAndConnection) {
  EXPECT_EQ(cycle(42), ksWARDEN_UI_STATUS_WAIT_DLG);
  ui.Dialog.Cancel = 1;
  EXPECT_EQ(cycle(42), ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(cycle(42), ksWARDEN_UI_STATUS_IDLE);  // held: no new dialog
  EXPECT_EQ(cycle(0), ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(cycle(42), ksWARDEN_UI_STATUS_WAIT_DLG);  // a new edge
  ui.SignAction = 43;                                  // while busy: not taken
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_WAIT_DLG);
  fill(u"root", u"pw", u"");
  ui.Dialog.Confirm = 1;
  cycle();
  service.answer(0);
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(ui.SignAction, 43);
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_IDLE);  // still 43: not taken afterwards either
  ui.SignAction = 44;
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_WAIT_DLG);
  EXPECT_EQ(ui.SignAction, 0);
  ASSERT_EQ(service.calls.size(), 1u);
  EXPECT_EQ(service.calls[0], "root/pw//42");
}

// A refusal shows in the message box; after either acknowledgement the dialog reopens
// with name and comment kept, except after the last allowed attempt.
TEST_F(SignatureScreen, RefusalsAndTheirAcknowledgement) {
  struct Case {
    uint32_t status;
    UINT shown;
    bool byCancel;
    bool reopens;
  } cases[] = {
      {0xC0927000u, 0x8000u, false, true},
      {0xC0926027u, 0x7027u, true, true},
      {0xC0926026u, 0x7026u, false, false},
      {0xC0926026u, 0x7026u, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.status << " cancel " << c.byCancel);
    SetUp();
    signRoot(u"wrong");
    service.answer(static_cast<int32_t>(c.status));
    EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_ERROR);
    EXPECT_EQ(ui.MessageBox.Type, ksWARDEN_MSG_ERROR);
    EXPECT_EQ(ui.MessageBox.ErrorNumber, c.shown);
    EXPECT_EQ(get(ui.Dialog.Password), u"");
    (c.byCancel ? ui.MessageBox.Cancel : ui.MessageBox.Confirm) = 1;
    EXPECT_EQ(cycle(), c.reopens ? ksWARDEN_UI_STATUS_WAIT_DLG : ksWARDEN_UI_STATUS_IDLE);
    EXPECT_EQ(get(ui.Dialog.UserName), c.reopens ? u"root" : u"");
    EXPECT_EQ(get(ui.Dialog.Comment), c.reopens ? u"batch 7" : u"");
    EXPECT_EQ(ui.Dialog.LayerStatus & 1u, c.reopens ? 0u : 1u);
    EXPECT_TRUE(service.aborted.empty());
    TearDown();
    service.calls.clear();
  }
}

TEST_F(SignatureScreen, CancelAbortsTheActionAndClearsTheDialog) {
  ui.SignAction = 42;
  cycle();
  fill(u"root", u"secret", u"note");
  ui.Dialog.Confirm = 1;
  ui.Dialog.Cancel = 1;  // both: cancelled
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(service.aborted, (std::vector<int32_t>{42}));
  EXPECT_TRUE(service.calls.empty());
  EXPECT_EQ(get(ui.Dialog.UserName), u"");
  EXPECT_EQ(get(ui.Dialog.Comment), u"");
  EXPECT_EQ(get(ui.Dialog.Password), u"");
  EXPECT_EQ(ui.Dialog.LayerStatus & 1u, 1u);
  EXPECT_EQ(ui.DefaultLayerStatus & 2u, 0u);
}

// Without the signature service Cancel is not accepted and a confirmed request starts
// nothing and ends as a success.
TEST_F(SignatureScreen, WithoutService) {
  controller = std::make_unique<UISignature>(&ui, nullptr);
  ui.SignAction = 42;
  cycle();
  ui.Dialog.Cancel = 1;
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_WAIT_DLG);
  ui.Dialog.Cancel = 0;
  fill(u"root", u"pw", u"");
  ui.Dialog.Confirm = 1;
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_IDLE);
  EXPECT_EQ(get(ui.Dialog.Password), u"");
  EXPECT_TRUE(service.calls.empty());
}

// The service answers after the controller was deleted: its receiver is still there.
TEST_F(SignatureScreen, AnswerAfterTheControllerWentReachesNothingFreed) {
  signRoot(u"pw");
  ASSERT_NE(service.caller, nullptr);
  controller.reset();
  service.answer(static_cast<int32_t>(0xC0926027u));
  controller = std::make_unique<UISignature>(&ui, &service);
  signRoot(u"pw");
  service.answer(0);
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_IDLE);
}

// The longest password (20 units of three UTF-8 bytes each, more than the copy's inline
// room) is copied for the service and wiped at once: no byte of it is left in the
// controller's own memory (its inline rooms included) nor in the buffer the copy took.
TEST_F(SignatureScreen, ALongPasswordLeavesNoByteInTheController) {
  const std::u16string password(20, u'\u20AC');
  const std::string utf8 = [&] {
    std::string u;
    for (size_t i = 0; i < password.size(); ++i) u += "\xE2\x82\xAC";
    return u;
  }();
  signRoot(password);
  ASSERT_EQ(service.calls.size(), 1u);
  EXPECT_EQ(service.calls[0], "root/" + utf8 + "/batch 7/42");
  ASSERT_EQ(service.passwordSize, utf8.size());
  const std::string piece = utf8.substr(0, 6);  // any two characters of it
  const std::string own(reinterpret_cast<const char*>(controller.get()), sizeof(UISignature));
  EXPECT_EQ(own.find(piece), std::string::npos) << "a part of the password stayed in the controller";
  const std::string copy(service.passwordAt, service.passwordSize);
  EXPECT_EQ(copy, std::string(utf8.size(), '\0')) << "the copy's buffer is wiped";
  EXPECT_EQ(get(ui.Dialog.Password), u"");
  service.answer(0);
  EXPECT_EQ(cycle(), ksWARDEN_UI_STATUS_IDLE);
}

}  // namespace
}  // namespace wardentest
