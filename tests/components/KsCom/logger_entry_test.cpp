// The logger's entries as the screen shows them: the two texts of an entry sharing its
// 250 bytes (a long source name leaves no room for the message), and events of other
// types, which the ring neither filters nor stores.
#include "kest/platform/IEventService.hpp"
#include "logger_screen.hpp"

namespace kscomtest {
namespace {

struct TextCase {
  size_t sourceLength;
  size_t messageShown;  // characters of the 100-character message that fit
};

class LoggerEntryTexts : public LoggerScreen, public ::testing::WithParamInterface<TextCase> {};

TEST_P(LoggerEntryTexts, SourceFirstThenWhatRoomIsLeft) {
  start();
  const std::string source(GetParam().sourceLength, 's');
  const std::string message(100, 'm');
  logEvent(statusOf(2, 9), nullptr, message.c_str(), source.c_str());
  zr_com_pump_all(20);
  cycle();
  ASSERT_EQ(ui_->List.ErrorNumber[0], 9);
  EXPECT_EQ(std::string(ui_->List.Component[0]), source.substr(0, 50));
  EXPECT_EQ(std::string(ui_->List.Message[0]), message.substr(0, GetParam().messageShown));
}

// The platform keeps source names of up to 255 characters.
INSTANTIATE_TEST_SUITE_P(Table, LoggerEntryTexts,
                         ::testing::Values(TextCase{5, 100}, TextCase{148, 100}, TextCase{149, 99},
                                           TextCase{200, 48}, TextCase{248, 0}, TextCase{249, 0},
                                           TextCase{300, 0}));

class OtherEvent final : public kest::Event {
 public:
  void dispose() override { ++disposed; }
  bool isOfType(unsigned long type) override {
    ++asked;
    return type == kest::EventType::ALARM_CHANGE;
  }
  int asked = 0;
  int disposed = 0;
};

using LoggerEntry = LoggerScreen;

TEST_F(LoggerEntry, OtherEventTypesAreNotStored) {
  start();
  logMany(2);
  OtherEvent other;
  auto events = findAs<kest::IEventService>("kest.Com.Event");
  ASSERT_GE(events->post(&other, line1_), 0);
  zr_com_pump_all(20);
  cycle();
  EXPECT_EQ(other.disposed, 1);
  EXPECT_GE(other.asked, 1);
  EXPECT_EQ(inst_->Info.CurrentBufferEntries, 2);
  EXPECT_EQ(shownCodes(), down(2, 1));
}

}  // namespace
}  // namespace kscomtest
