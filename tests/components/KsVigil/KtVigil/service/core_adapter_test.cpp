// The test core adapter as the core block's start builds a core: sections that cannot
// be opened are logged and skipped (the definitions fall back to the defaults), a refused
// close or callback registration ends the start, and a changed section reaches the core
// through the callbacks (categories and definitions reload, snippets do not).
#include "../session/vigil_fixture.hpp"
#include "service_fixture.hpp"
#include "vigil_core_adapter.hpp"
#include "zr/sim/pv.h"

namespace {

using kest::KsAlarm::VigilStatus::NOT_OPEN_FOR_READING;
using vigiltest::makeRegistry;
using vigiltest::Registry;

class CoreAdapterTest : public vigiltest::SessionFixture {
 protected:
  void TearDown() override {
    adapter.shutdown();
    if (line1) {
      EXPECT_EQ(line1->remove(), 0);
    }
    SessionFixture::TearDown();
  }
  Registry line1;
  vigiltest::CoreAdapter adapter;
};

TEST_F(CoreAdapterTest, MissingSectionsAreLoggedAndSkipped) {
  line1 = makeRegistry("Line1");
  zr_diag_clear();
  ASSERT_EQ(adapter.onCreated(line1), 0);
  EXPECT_EQ(vigilsvc::loggedTexts(NOT_OPEN_FOR_READING).size(), 5u);
  bool found = true;
  adapter.core().configurationMap().find("Anything", &found);
  EXPECT_FALSE(found);
}

TEST_F(CoreAdapterTest, ARefusedCloseOrCallbackEndsTheStart) {
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Configuration", "[0]/Name : STRING = A\n"), 0);
  line1 = makeRegistry("Line1");
  zr_fault_arm("config.closeSection", 1);
  EXPECT_EQ(adapter.onCreated(line1), kest::Code::ERR_ACTIVATION);
  adapter.shutdown();
  zr_fault_arm("config.registerCallback", 1);
  vigiltest::CoreAdapter second;
  EXPECT_EQ(second.onCreated(line1), kest::Code::ERR_ACTIVATION);
  second.shutdown();
}

TEST_F(CoreAdapterTest, ChangedSectionsReachTheCore) {
  float temp = 1.0f;
  zr_pv_declare_basic("gTemp", &temp, ZR_IEC_REAL);
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Configuration", "[0]/Name : STRING = A\n"), 0);
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Snippets",
                                  "[0]/Key : STRING = T\n[0]/Value/Type : DINT = 1\n[0]/Value/PV : STRING = gTemp\n"),
            0);
  line1 = makeRegistry("Line1");
  ASSERT_EQ(adapter.onCreated(line1), 0);
  ASSERT_EQ(adapter.core().snippets().attachments().size(), 1u);
  kest::IConfigService& config = vigilsvc::configService();
  auto rewrite = [&](const char* section, const char* group, const char* key, const char* value) {
    config.createSection("Line1", section);
    kest::IConfigAccessor* w = config.openForWriting("Line1", section, 0);
    ASSERT_NE(w, nullptr);
    w->createGroup(group);
    w->setProperty(key, value, kest::IConfigReader::STRING);
    w->leaveGroup();
    config.closeSection(w);  // tells the callbacks
  };
  rewrite("kest.Vigil.Core.Configuration", "[1]", "Name", "B");
  rewrite("kest.Vigil.Core.Categories", "[0]", "Name", "Critical");
  rewrite("kest.Vigil.Core.Snippets", "[1]", "Key", "U");
  bool found = false;
  adapter.core().configurationMap().find("B", &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(adapter.categories().getCategory(0, 0).text(), "Critical");  // range 0..0 by severity
  EXPECT_EQ(adapter.core().snippets().attachments().size(), 1u);         // snippets are read once
}

}  // namespace
