// The list handler service over a core's pending list, and the display settings that
// apply a language setting to a text system.
#include "kest/text/TextSystem.hpp"
#include "list_fixture.hpp"
#include "lists/DisplaySettings.hpp"
#include "lists/ListHandlerService.hpp"
#include "zr/sim/display.h"

namespace vigillists {
namespace {

using kest::KsAlarm::StdListHandlerService;

// Keeps only the session ids, in visiting order, so that one comparison checks both which rows
// were visited and their order.
class Visitor final : public kest::KsAlarm::IAlarmListVisitor {
 public:
  void onEntry(const ProjectionRenderState& row) override { ids.push_back(row.sessionId); }
  std::vector<uint32_t> ids;
};

TEST_F(ListFixture, TheHandlerCountsVisitsAndAcknowledgesTheCoresList) {
  auto p = vigiltest::properties(kest::KsAlarm::Acknowledge::REQUIRED);
  for (const char* name : {"A", "B", "C"}) make(name, *p).activate();
  // The plain pointer is kept because the end of the test needs it again, to unregister the
  // handler and to remove it.
  StdListHandlerService* handler = new StdListHandlerService(StdListHandlerService::NAME, list);
  ASSERT_GE(line1->registerService(Tavik::Pointer<kest::IService>(handler), nullptr), 0);
  Tavik::Pointer<KV::IAbstractService> found;
  // The handler is looked up by name and kind and then cast, so the checks below go through the
  // service interface and not the concrete class.
  line1->find(found, "kest.Vigil.ListHandler", KV::kServiceKind);
  Tavik::Pointer<kest::KsAlarm::IAlarmListService> service =
      kest::serviceCast<kest::KsAlarm::IAlarmListService>(found);
  ASSERT_TRUE(service);
  EXPECT_EQ(service->getClassification(), KV::kServiceKind);
  EXPECT_TRUE(service->hasInterface(kest::IService::id_));

  Visitor visitor;
  service->iterate(visitor);
  // The sessions were activated in the order A, B, C, and the walk gives the newest first: C, B,
  // A.
  EXPECT_EQ(visitor.ids, (std::vector<uint32_t>{sessions[2]->getId(), sessions[1]->getId(), sessions[0]->getId()}));
  EXPECT_EQ(service->getUnacknowledgedCount(), 3u);
  service->acknowledgeAll();
  EXPECT_EQ(service->getUnacknowledgedCount(), 0u);
  EXPECT_EQ(list.rows().size(), 3u);  // still active

  // Both looked-up pointers are released before the handler is unregistered and removed.
  service.reset();
  found.reset();
  line1->unregisterService(Tavik::Pointer<kest::IService>(handler));
  handler->remove();
}

class DisplaySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    zr_display_set_system("metric", 1);
    zr_display_set_system("imperial", 2);
  }
  void TearDown() override { zr_platform_reset(); }
};

TEST_F(DisplaySettingsTest, LanguageAndUnitsOfTheSetting) {
  struct Step {
    const char* setting;
    bool changed;
    const char* language;
    uint32_t measSystem;
    // The total runs on over the steps: "de|metric" asks once, "en|metric" keeps the same unit
    // part and asks nothing, "en|imperial" makes it 2 and "en|unknown" 3, with system 0 as the
    // answer.
    uint32_t queries;  // questions to the display service so far
  } steps[] = {
      {"", false, "", 0, 0},          {"de", true, "de", 0, 0},       {"de", false, "de", 0, 0},
      {"de|", false, "de", 0, 0},     {"de|metric", true, "de", 1, 1}, {"de|metric", false, "de", 1, 1},
      {"en|metric", true, "en", 1, 1}, {"en|imperial", true, "en", 2, 2}, {"en|unknown", true, "en", 0, 3},
      {"en", true, "en", 0, 3},
  };
  kest::TextSystem texts;
  kest::KsAlarm::DisplaySettings settings(texts);
  // One settings object goes through all steps, so each expectation depends on the steps before
  // it; "de|" changes nothing only because "de" came first.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.setting);
    EXPECT_EQ(settings.update(s.setting), s.changed);
    EXPECT_EQ(texts.options().getLanguage(), s.language);
    EXPECT_EQ(texts.options().getMeasSystem(), s.measSystem);
    EXPECT_EQ(zr_display_query_count(), s.queries);
  }
}

TEST_F(DisplaySettingsTest, WithoutADisplayServiceTheUnitsWaitAndTheLanguageIsApplied) {
  kest::TextSystem texts;
  kest::KsAlarm::DisplaySettings settings(texts);
  // Units are set while the service is still there, so that system 2 can be seen to survive the
  // failed change below.
  ASSERT_TRUE(settings.update("de|imperial"));
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Display"));
  EXPECT_TRUE(settings.update("fr|metric"));
  EXPECT_EQ(texts.options().getLanguage(), "fr");
  EXPECT_EQ(texts.options().getMeasSystem(), 2u);
  EXPECT_EQ(settings.unitSetting(), "imperial");
  EXPECT_FALSE(settings.settled()) << "the unit part waits: a screen must give it again";
  EXPECT_FALSE(settings.update("fr|metric"));  // asked again, still absent
  EXPECT_FALSE(settings.settled());
  EXPECT_TRUE(settings.update("fr"));
  EXPECT_TRUE(settings.settled()) << "no unit part: nothing waits";
  ASSERT_TRUE(zr_com_republish("kest.Com.Display"));
  // The same text that changed nothing while the service was absent now moves the units from 2 to
  // 1. The total below is 2, one question for "imperial" and one for this "metric"; the tries
  // without a service are not counted.
  EXPECT_TRUE(settings.update("fr|metric"));
  EXPECT_TRUE(settings.settled());
  EXPECT_EQ(texts.options().getMeasSystem(), 1u);
  EXPECT_EQ(zr_display_query_count(), 2u);
}

}  // namespace
}  // namespace vigillists
