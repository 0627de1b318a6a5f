// The backtrace in the Details of the alarm-list screen through the loaded module: the
// chain of event-logbook records that an alarm's attached values or its linked log event
// start, read by the screen's background job in English, at most five records, with the
// log event 0x80901343 when a record cannot be read.
#include <cstring>
#include <string>
#include <vector>
#include "kest/Service.hpp"
#include "kest/alarm/VigilService.hpp"
#include "kest/platform/IDiagnosticService.hpp"
#include "screen_fixture.hpp"

namespace vigilscreens {
namespace {

class Backtrace : public ScreenModule {
 protected:
  void SetUp() override {
    ScreenModule::SetUp();
    zr_eventlog_create("$app");
    zr_text_set("$event", "0x40000029", "en", "Pressure {1} bar");
    zr_text_set("$event", "0x40000029", "de", "Druck {1} bar");
    zr_text_set("$event", "0x4000002A", "en", "Valve stuck");
    zr_text_set("$error", "7100", "en", "Drive fault");
  }

  // Records of "$app" up to `last`: record r has event id 0x40000000 + r, its origin
  // from `origins` (0 when not given) and the number r as its one argument.
  void writeRecords(UDINT last, std::vector<std::pair<UDINT, UDINT>> origins) {
    for (UDINT r = zr_eventlog_count("$app") + 1; r <= last; ++r) {
      UDINT origin = 0;
      for (auto& o : origins)
        if (o.first == r) origin = o.second;
      unsigned char blob[32];
      const UDINT b = evblobCreateToBuffer(blob, sizeof blob, EVBLOB_FORMAT);
      evblobAddUInt32(b, r);
      const zr_eventlog_record rec{static_cast<DINT>(0x40000000 + r), origin, EVBLOB_FORMAT, blob,
                                   evblobGetSize(b), 0, EVLOG_FLAG_EVENT_ID, "app"};
      ASSERT_EQ(zr_eventlog_write_record("$app", &rec), r);
    }
  }

  // Raises alarm A00 with attached values made by `attach`.
  template <class Attach>
  void raise(Attach attach) {
    Tavik::Pointer<KV::IAbstractService> found;
    line1_->find(found, "kest.Vigil.Service", 1);
    auto alarms = kest::serviceCast<kest::IVigilService>(found);
    ASSERT_TRUE(alarms);
    kest::IAlarmBuilder* builder = nullptr;
    ASSERT_GE(alarms->create("A00", &builder, nullptr), 0);
    ASSERT_NE(builder, nullptr);
    attach(*builder);
    ASSERT_TRUE(builder->set());
    builder->release();
    zr_com_pump_all(100);
  }

  // The screen over the pending alarm, its details rendered and the job run.
  const KsVigilListUIBacktraceType& shown() {
    startScreen();
    cycle();
    return ui_->Details.Backtrace;
  }

  uint32_t failureEvents() {
    uint32_t n = 0;
    zr_diag_record r;
    for (uint32_t i = 0; zr_diag_get(i, &r); ++i)
      if (static_cast<uint32_t>(r.status) == 0x80901343u) ++n;
    return n;
  }
};

TEST_F(Backtrace, AttachedRecordStartsTheChainReadInEnglish) {
  writeRecords(42, {{42, 41}});
  startCore();
  raise([](kest::IAlarmBuilder& b) {
    b.attachUInt32("_RecordID", 7);
    b.attachString("_LogbookName", "$app");
    b.attachUInt32("_RecordID", 42);  // a later value replaces an earlier one
    b.attachString("Other", "x");
  });
  std::strcpy(ui_->Language, "de");
  const auto& bt = shown();
  EXPECT_EQ(std::vector<UDINT>(bt.RecordID, bt.RecordID + 5), (std::vector<UDINT>{42, 41, 0, 0, 0}));
  EXPECT_EQ(bt.EventID[0], 0x4000002A);
  EXPECT_EQ(bt.EventID[1], 0x40000029);
  EXPECT_STREQ(bt.Description[0], "Valve stuck");
  EXPECT_STREQ(bt.Description[1], "Pressure 41 bar") << "English, whatever the screen's language";
  EXPECT_STREQ(bt.LogbookName[0], "$app");
  EXPECT_STREQ(bt.LogbookName[1], "$app");
  EXPECT_EQ(bt.LogbookName[2][0], '\0');
  EXPECT_EQ(failureEvents(), 0u);
  EXPECT_EQ(screen_block_.StatusID, 0);
}

TEST_F(Backtrace, LinkedLogEventStartsInTheComponentLogbook) {
  writeRecords(42, {});
  startCore();
  // Two log events of the diagnostic service, the second linked to the first.
  auto diag = zrtest::findAs<kest::IDiagnosticService>("kest.Com.Diag");
  Tavik::Pointer<kest::IDiagnosticService::LogEvent> cause, effect;
  ASSERT_EQ(diag->createEvent(cause, static_cast<int32_t>(0x40000029), {}, "press"), 0);
  cause->attach(3ul);
  ASSERT_EQ(diag->sendEvent(cause), 0);
  ASSERT_EQ(diag->createEvent(effect, static_cast<int32_t>(0x4000002A), {}, "press"), 0);
  effect->linkParent(cause);
  ASSERT_EQ(diag->sendEvent(effect), 0);
  raise([&](kest::IAlarmBuilder& b) {
    b.attachUInt32("_RecordID", 42);
    b.attachString("_LogbookName", "$app");
    b.linkLogEvent(kest::Log::EventRef(effect));
  });
  const auto& bt = shown();
  EXPECT_EQ(bt.RecordID[0], effect->recordId());
  EXPECT_EQ(bt.RecordID[1], cause->recordId());
  EXPECT_EQ(bt.RecordID[2], 0u);
  EXPECT_STREQ(bt.LogbookName[0], "$kest");
  EXPECT_STREQ(bt.Description[0], "Valve stuck");
  EXPECT_STREQ(bt.Description[1], "Pressure 3 bar") << "the event's arguments are its record's data";
}

TEST_F(Backtrace, ChainsAreBoundedAndTheirEndsHandled) {
  const std::string longText(300, 'L');
  zr_text_set("$event", "0x4000001E", "en", longText.c_str());  // record 30
  // 10 <- 11 <- ... <- 17: a chain of eight; 30 with the long text; 31 from an error
  // number; 32 pointing at a record that is not there.
  writeRecords(29, {{11, 10}, {12, 11}, {13, 12}, {14, 13}, {15, 14}, {16, 15}, {17, 16}});
  writeRecords(30, {});
  const zr_eventlog_record legacy{0, 0, 0, nullptr, 0, 7100, 0, "drive"};
  ASSERT_EQ(zr_eventlog_write_record("$app", &legacy), 31u);
  writeRecords(32, {{32, 500}});

  const struct {
    const char* what;
    bool withId, withBook;
    UDINT record;
    std::vector<UDINT> ids;
    const char* first;
    bool failures;
  } cases[] = {
      {"longer than five", true, true, 17, {17, 16, 15, 14, 13}, "", false},
      {"a description over 199 bytes, cut at 255", true, true, 30, {30, 0, 0, 0, 0}, nullptr, false},
      {"an error number's description", true, true, 31, {31, 0, 0, 0, 0}, "Drive fault", false},
      {"a missing origin ends the chain", true, true, 32, {32, 0, 0, 0, 0}, "", true},
      {"a record not in the logbook", true, true, 99, {0, 0, 0, 0, 0}, "", true},
      {"_RecordID 0", true, true, 0, {0, 0, 0, 0, 0}, "", false},
      {"no _LogbookName", true, false, 17, {0, 0, 0, 0, 0}, "", false},
      {"no attached values", false, false, 0, {0, 0, 0, 0, 0}, "", false},
  };
  startCore();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zr_diag_clear();
    raise([&](kest::IAlarmBuilder& b) {
      if (c.withId) b.attachUInt32("_RecordID", c.record);
      if (c.withBook) b.attachString("_LogbookName", "$app");
    });
    const auto& bt = shown();
    EXPECT_EQ(std::vector<UDINT>(bt.RecordID, bt.RecordID + 5), c.ids);
    if (c.first == nullptr) {
      EXPECT_EQ(std::string(bt.Description[0]), longText.substr(0, 255));
    } else if (*c.first != '\0') {
      EXPECT_STREQ(bt.Description[0], c.first);
    }
    // Each rendering of the details reads the chain once more.
    EXPECT_EQ(failureEvents() != 0, c.failures != 0);
    EXPECT_EQ(screen_block_.StatusID, 0) << "the screen's status is not touched";
    // Next case: the alarm leaves the list, the screen starts afresh.
    finish(0);
    screen_block_.Enable = 0;
    for (int i = 0; i < 10 && screen_block_.Internal[1] != 0; ++i) cycle();
    ASSERT_EQ(screen_block_.Internal[1], 0u);
  }
}

}  // namespace
}  // namespace vigilscreens
