// Command policy, asynchronous results, diagnostics record and bounded copies.
#include <gtest/gtest.h>
#include <string>
#include "kest/AsyncResult.hpp"
#include "kest/ComponentPolicies.hpp"
#include "kest/Diagnostics.hpp"
#include "kest/StatusContainer.hpp"
#include "kest/String.hpp"
#include "kest/TextCopy.hpp"
#include "test_blocks.hpp"

namespace {

using namespace kest;
using cmptest::CommandBlock;

constexpr int32_t E = statusWord(0xC092E00Du);
constexpr int32_t W = statusWord(0x8091000Bu);

// One cycle: an operation of the component, the ErrorReset input, then the runner's
// cyclic step; the expected outputs and the receiver's status after it.
struct Step {
  char op;  // '-' none, 's' started, 'k' completed, 'f' failed(arg), 'r' input fell
  int32_t arg;
  bool errorReset;
  BOOL busy, done;
  int32_t shown;
};
struct Scenario {
  const char* name;
  bool autoReset;
  std::vector<Step> steps;
};

template <class Reset>
void play(const Scenario& sc) {
  Internal::StatusContainer receiver;
  ComponentPolicies::SingleCommand<CommandBlock, Reset> cmd(&receiver);
  CommandBlock b{};
  int n = 0;
  for (const Step& st : sc.steps) {
    switch (st.op) {
      case 's': cmd.commandStarted(); break;
      case 'k': cmd.commandCompleted(); break;
      case 'f': cmd.commandFailed(st.arg); break;
      case 'r': cmd.commandReset(); break;
      default: break;
    }
    b.ErrorReset = st.errorReset;
    cmd.commandCyclicCore(&b);
    EXPECT_EQ(b.CommandBusy, st.busy) << sc.name << " cycle " << n;
    EXPECT_EQ(b.CommandDone, st.done) << sc.name << " cycle " << n;
    EXPECT_EQ(receiver.status(), st.shown) << sc.name << " cycle " << n;
    ++n;
  }
}

TEST(SingleCommandPolicy, TransitionsCycleByCycle) {
  const std::vector<Scenario> scenarios = {
      {"success", true, {{'-', 0, 0, 0, 0, 0}, {'s', 0, 0, 1, 0, 0}, {'-', 0, 0, 1, 0, 0},
                         {'k', 0, 0, 0, 1, 0}, {'-', 0, 0, 0, 1, 0}, {'r', 0, 0, 0, 0, 0}}},
      {"failure, input falls (auto reset clears)", true,
       {{'-', 0, 0, 0, 0, 0}, {'s', 0, 0, 1, 0, 0}, {'f', E, 0, 0, 0, E}, {'-', 0, 0, 0, 0, E},
        {'r', 0, 0, 0, 0, 0}}},
      {"failure, input falls (no auto reset keeps it)", false,
       {{'-', 0, 0, 0, 0, 0}, {'s', 0, 0, 1, 0, 0}, {'f', E, 0, 0, 0, E}, {'r', 0, 0, 0, 0, E},
        {'-', 0, 1, 0, 0, 0}}},
      {"completed after the input fell: CommandDone for exactly one cycle", true,
       {{'-', 0, 0, 0, 0, 0}, {'s', 0, 0, 1, 0, 0}, {'r', 0, 0, 1, 0, 0}, {'-', 0, 0, 1, 0, 0},
        {'k', 0, 0, 0, 1, 0}, {'-', 0, 0, 0, 0, 0}, {'-', 0, 0, 0, 0, 0}}},
      {"failed after the input fell: shown one cycle with auto reset", true,
       {{'-', 0, 0, 0, 0, 0}, {'s', 0, 0, 1, 0, 0}, {'r', 0, 0, 1, 0, 0}, {'f', E, 0, 0, 0, E},
        {'-', 0, 0, 0, 0, 0}}},
      {"warning: done, and the warning shown", true,
       {{'-', 0, 0, 0, 0, 0}, {'s', 0, 0, 1, 0, 0}, {'f', W, 0, 0, 1, W}}},
      {"failed while idle shows at once", true, {{'-', 0, 0, 0, 0, 0}, {'f', E, 0, 0, 0, E}}},
      {"ErrorReset acknowledges only on a rising edge", true,
       {{'-', 0, 1, 0, 0, 0}, {'s', 0, 1, 1, 0, 0}, {'f', E, 1, 0, 0, E}, {'-', 0, 1, 0, 0, E},
        {'-', 0, 0, 0, 0, E}, {'-', 0, 1, 0, 0, 0}, {'r', 0, 0, 0, 0, 0}}},
  };
  for (const Scenario& sc : scenarios) {
    if (sc.autoReset) play<ResetPolicies::AutoReset>(sc);
    else play<ResetPolicies::NoAutoReset>(sc);
  }
}

TEST(AsyncResultToken, TokenMovesOnlyFromTheExpectedState) {
  AsyncResultSource<DummyStruct> src;
  AsyncResultToken<DummyStruct> tok(&src);
  EXPECT_FALSE(tok.completed());  // never started: ignored
  EXPECT_TRUE(src.isIdle());
  EXPECT_TRUE(tok.started());
  EXPECT_FALSE(tok.started());
  EXPECT_TRUE(tok.failed(E));
  EXPECT_EQ(src.state(), AsyncState::FAILED);
  EXPECT_EQ(src.status(), E);
  EXPECT_FALSE(tok.aborted());
  src.reset();
  EXPECT_TRUE(src.markRunning());
  EXPECT_FALSE(tok.started());  // already running: the poster marked it
  EXPECT_TRUE(tok.aborted());
  EXPECT_EQ(src.status(), Code::ASYNC_ABORTED);
  EXPECT_TRUE(src.hasEnded());
}

TEST(BlockDiagnostics, RecordHoldsWordSeverityAndCode) {
  CommandBlock b{};
  b.StatusID = statusWord(0x8091000Bu);
  copyDiagnostics(&b);
  EXPECT_EQ(static_cast<uint32_t>(b.Info.Diag.StatusID.ID), 0x8091000Bu);
  EXPECT_EQ(b.Info.Diag.StatusID.Severity, 2);
  EXPECT_EQ(b.Info.Diag.StatusID.Code, 11);
  clearDiagnostics(&b);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&b.Info.Diag.StatusID);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(p[i], 0) << i;
}

TEST(BoundedTextCopy, FixedFieldsKeepAtMostNMinusOneCharacters) {
  const std::string text(300, 'x');
  char field[256];
  std::memset(field, 'y', sizeof field);
  copyCString(field, text.c_str());
  EXPECT_EQ(std::strlen(field), 255u);
  char field101[101];
  copyCString(field101, text.c_str());
  EXPECT_EQ(std::strlen(field101), 100u);

  char ref[256];
  std::memset(ref, 'y', sizeof ref);
  copyStringRef(ref, llvm::StringRef("0123456789"));
  EXPECT_EQ(std::string(ref), "0123456789");
  EXPECT_EQ(ref[11], 'y');  // the rest stays as it was
  copyStringRef(ref, llvm::StringRef(text));
  EXPECT_EQ(std::strlen(ref), 255u);
}

}  // namespace
