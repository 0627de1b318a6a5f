// "kest.Com.Config": fixtures in and out, the section cursor (relative paths, the
// one-leave-per-attempt rule, siblings, visiting in order), typed reads with their
// defaults, writing through an accessor with change callbacks, the export form, the
// staged component accessor (stored only on commit), and refusals.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include "kest/platform/IConfigService.hpp"
#include "support.hpp"

using namespace comtest;

namespace {

const char* const kFixture =
    "# alarm definitions of the press\n"
    "@Press = KsVigilCore\n"
    "[Press/kest.Vigil.Core.Configuration]\n"
    "Version : UDINT = 2\n"
    "Alarms/\n"
    "Alarms/[0]/Name : STRING = Overheat\n"
    "Alarms/[0]/Code : DINT = -12\n"
    "Alarms/[0]/Behavior/AutoReset : BOOL = 1\n"
    "Alarms/[1]/Name : STRING = Line\\nbreak\n"
    "Alarms/[1]/Limit : LREAL = 42.5\n"
    "Alarms/[2]/\n"
    "[Press/Other]\n";

std::string dump() { return configDump(); }

struct Trace : kest::IConfigVisitor {
  std::string out;
  const char* skip = nullptr;
  bool enterGroup(const char* n) override {
    if (skip && std::strcmp(n, skip) == 0) return false;
    out += "<" + std::string(n);
    return true;
  }
  bool leaveGroup() override { out += ">"; return true; }
  bool property(kest::IConfigProperty& p) override {
    out += " " + std::string(p.name()) + "=" + p.getText("?");
    return true;
  }
};

struct Changes : kest::IConfigCallback {
  std::vector<std::string> seen;
  void onData(const char* name, const char* section, kest::IConfigReader& r) override {
    seen.push_back(std::string(name) + "/" + section + ":" + r.property("Mode").getText("-"));
  }
};

class ComConfig : public ConfigServiceFixture {};

}  // namespace

TEST_F(ComConfig, FixtureLoadsIntoTheTreeAndDumpsBackTheSameText) {
  ASSERT_EQ(zr_config_load_text(kFixture), 0);
  EXPECT_STREQ(zr_config_type("Press"), "KsVigilCore");
  const std::string expected =
      "@Press = KsVigilCore\n"
      "[Press/kest.Vigil.Core.Configuration]\n"
      "Version : UDINT = 2\n"
      "Alarms/[0]/Name : STRING = Overheat\n"
      "Alarms/[0]/Code : DINT = -12\n"
      "Alarms/[0]/Behavior/AutoReset : BOOL = 1\n"
      "Alarms/[1]/Name : STRING = Line\\nbreak\n"
      "Alarms/[1]/Limit : LREAL = 42.5\n"
      "Alarms/[2]/\n"
      "[Press/Other]\n";
  EXPECT_EQ(dump(), expected);
  zr_platform_reset();
  EXPECT_EQ(dump(), "");
  ASSERT_EQ(zr_config_load_text(expected.c_str()), 0);
  EXPECT_EQ(dump(), expected);
}

TEST_F(ComConfig, FaultyFixtureLinesAreReportedByNumber) {
  struct Case { const char* text; int32_t line; } cases[] = {
      {"Name : STRING = x\n", 1},                      // property before any section
      {"[Press]\n", 1},                                // section without configuration
      {"[P/S]\nName : FLOAT = 1\n", 2},                // unknown type
      {"[P/S]\n# ok\n\nName STRING 1\n", 4},           // no ':' and not a group
      {"[P/S]\nName : STRING = bad\\q\n", 2},           // unknown escape
      {"[P/S]\nA//B : INT = 1\nC : INT = 2\n", 0},     // empty path parts are skipped
  };
  for (auto& c : cases) {
    zr_platform_reset();
    EXPECT_EQ(zr_config_load_text(c.text), c.line) << c.text;
  }
  EXPECT_EQ(zr_config_load_file("/nonexistent/fixture.cfg"), ZR_COM_ERR_NOT_FOUND);
}

TEST_F(ComConfig, ReaderWalksRelativePathsAndEveryEnterAttemptIsLeftOnce) {
  ASSERT_EQ(zr_config_load_text(kFixture), 0);
  kest::IConfigReader* r = cfg->openForReading("Press", "kest.Vigil.Core.Configuration", 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->property("Version").getUint32(0), 2u);
  EXPECT_LT(r->enterGroup("Alarms/[7]"), 0);
  EXPECT_FALSE(r->property("Name").exists()) << "a failed entry stands nowhere";
  r->leaveGroup();
  EXPECT_EQ(r->property("Version").getUint32(0), 2u) << "one leave undoes the failed attempt";
  ASSERT_EQ(r->enterGroup("Alarms/[0]"), 0);
  EXPECT_STREQ(r->property("Name").getText(""), "Overheat");
  EXPECT_TRUE(r->property("Behavior/AutoReset").getBool(false));
  ASSERT_EQ(r->nextGroup("[1]"), 0);
  EXPECT_STREQ(r->property("Name").getText(""), "Line\nbreak");
  EXPECT_LT(r->nextGroup("[9]"), 0);
  r->leaveGroup();
  EXPECT_EQ(r->property("Version").getUint32(0), 2u);
  EXPECT_LT(r->deleteGroup("Alarms"), 0) << "a reader does not write";
  EXPECT_TRUE(cfg->closeSection(r));
  EXPECT_FALSE(cfg->closeSection(r)) << "a closed handle is refused, not touched";
  EXPECT_EQ(cfg->openForReading("Press", "Missing", 0), nullptr);
  EXPECT_EQ(cfg->openForReading("Nobody", "Other", 0), nullptr);
}

TEST_F(ComConfig, VisitGoesInOrderAndSkipsRefusedGroups) {
  ASSERT_EQ(zr_config_load_text(kFixture), 0);
  kest::IConfigReader* r = cfg->openForReading("Press", "kest.Vigil.Core.Configuration", 0);
  Trace all, skipping;
  ASSERT_EQ(r->visit(all), 0);
  EXPECT_EQ(all.out,
            " Version=2<Alarms<[0] Name=Overheat Code=-12<Behavior AutoReset=1>><[1] Name=Line\nbreak Limit=42.5><[2]>>");
  skipping.skip = "[0]";
  r->enterGroup("Alarms");
  r->visit(skipping);
  EXPECT_EQ(skipping.out, "<[1] Name=Line\nbreak Limit=42.5><[2]>");
  cfg->closeSection(r);
}

TEST_F(ComConfig, TypedReadsFallBackToTheirDefaults) {
  ASSERT_EQ(zr_config_load_text("[C/S]\n"
                                "i : DINT = -7\n"
                                "big : DINT = 3000000000\n"
                                "u : UDINT = 4000000000\n"
                                "neg : UDINT = -1\n"
                                "f : REAL = 1.25\n"
                                "t : STRING = TRUE\n"
                                "junk : STRING = 12abc\n"
                                "empty : STRING = \n"),
            0);
  kest::IConfigReader* r = cfg->openForReading("C", "S", 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->property("i").getInt32(0), -7);
  EXPECT_EQ(r->property("big").getInt32(9), 9);
  EXPECT_EQ(r->property("u").getUint32(0), 4000000000u);
  EXPECT_EQ(r->property("neg").getUint32(5), 5u);
  EXPECT_EQ(r->property("f").getFloat32(0.f), 1.25f);
  EXPECT_EQ(r->property("f").getFloat64(0.0), 1.25);
  EXPECT_TRUE(r->property("t").getBool(false));
  EXPECT_EQ(r->property("junk").getInt32(3), 3);
  EXPECT_EQ(r->property("junk").getFloat64(0.5), 0.5);
  EXPECT_FALSE(r->property("junk").getBool(false));
  EXPECT_STREQ(r->property("empty").getText("d"), "");
  EXPECT_EQ(r->property("empty").getInt32(4), 4);
  EXPECT_STREQ(r->property("missing").getText("d"), "d");
  EXPECT_STREQ(r->property("missing").name(), "missing");
  cfg->closeSection(r);
}

TEST_F(ComConfig, WriterCreatesGroupsAndPropertiesAndClosingTellsCallbacks) {
  Changes changes;
  ASSERT_EQ(cfg->createConfiguration("Line", "KsRecipe"), 0);
  ASSERT_EQ(cfg->createConfiguration("Line", "Other"), 0);
  EXPECT_STREQ(zr_config_type("Line"), "KsRecipe") << "an existing configuration keeps its type";
  ASSERT_EQ(cfg->createSection("Line", "Mgr"), 0);
  ASSERT_EQ(cfg->registerCallback("Line", "Mgr", &changes), 0);
  kest::IConfigAccessor* w = cfg->openForWriting("Line", "Mgr", 0);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->setProperty("Mode", "Auto", kest::IConfigReader::STRING), 0);
  ASSERT_EQ(w->createGroup("Export/Files"), 0);
  ASSERT_EQ(w->setProperty("Count", "3", kest::IConfigReader::UDINT), 0);
  w->leaveGroup();
  EXPECT_LT(w->setProperty("a/b", "1", kest::IConfigReader::INT), 0);
  ASSERT_EQ(w->createGroup("Old"), 0);
  w->leaveGroup();
  ASSERT_EQ(w->deleteGroup("Old"), 0);
  EXPECT_LT(w->deleteGroup("Old"), 0);
  EXPECT_TRUE(changes.seen.empty()) << "told when the written section closes";
  ASSERT_TRUE(cfg->closeSection(w));
  EXPECT_EQ(changes.seen, (std::vector<std::string>{"Line/Mgr:Auto"}));
  EXPECT_EQ(dump(),
            "@Line = KsRecipe\n[Line/Mgr]\nMode : STRING = Auto\n"
            "Export/Files/Count : UDINT = 3\n");

  kest::IConfigReader* r = cfg->openForReading("Line", "Mgr", 0);
  cfg->closeSection(r);  // reading changes nothing
  ASSERT_EQ(cfg->unregisterCallback("Line", "Mgr", &changes), 0);
  EXPECT_LT(cfg->unregisterCallback("Line", "Mgr", &changes), 0);
  w = cfg->openForWriting("Line", "Mgr", 0);
  w->setProperty("Mode", "Manual", kest::IConfigReader::STRING);
  cfg->closeSection(w);
  EXPECT_EQ(changes.seen.size(), 1u);
  EXPECT_EQ(cfg->saveConfiguration("Line"), 0);
  EXPECT_EQ(zr_config_save_count("Line"), 1u);
  EXPECT_LT(cfg->saveConfiguration("Nobody"), 0);
}

TEST_F(ComConfig, CallbackMayUnregisterItselfWhileBeingTold) {
  struct Once : kest::IConfigCallback {
    kest::IConfigService* cfg = nullptr;
    int calls = 0;
    void onData(const char* name, const char* section, kest::IConfigReader&) override {
      ++calls;
      cfg->unregisterCallback(name, section, this);
    }
  } once;
  Changes other;
  once.cfg = cfg.get();
  cfg->createSection("C", "S");
  cfg->registerCallback("C", "S", &once);
  cfg->registerCallback("C", "S", &other);
  for (int i = 0; i < 2; ++i) {
    kest::IConfigAccessor* w = cfg->openForWriting("C", "S", 0);
    w->setProperty("Mode", i ? "B" : "A", kest::IConfigReader::STRING);
    cfg->closeSection(w);
  }
  EXPECT_EQ(once.calls, 1);
  EXPECT_EQ(other.seen, (std::vector<std::string>{"C/S:A", "C/S:B"}));
}

TEST_F(ComConfig, OpenSectionSurvivesDeletionOfItsConfiguration) {
  ASSERT_EQ(zr_config_load_text(kFixture), 0);
  kest::IConfigReader* r = cfg->openForReading("Press", "kest.Vigil.Core.Configuration", 0);
  ASSERT_EQ(cfg->deleteConfiguration("Press"), 0);
  EXPECT_EQ(zr_config_type("Press"), nullptr);
  EXPECT_EQ(r->property("Version").getUint32(0), 2u);
  EXPECT_TRUE(cfg->closeSection(r));
  EXPECT_EQ(cfg->createSection("Press", "S"), 0);
  EXPECT_STREQ(zr_config_type("Press"), "") << "a section creates its configuration untyped";
}

TEST_F(ComConfig, RefusalsAndRules) {
  struct Case { const char* point; } points[] = {
      {"config.createConfiguration"}, {"config.createSection"}, {"config.openForReading"},
      {"config.openForWriting"}, {"config.closeSection"}, {"config.registerCallback"}};
  cfg->createSection("C", "S");
  Changes cb;
  for (auto& p : points) {
    zr_fault_arm(p.point, 1);
    bool refused = false;
    std::string pt = p.point;
    if (pt == "config.createConfiguration") refused = cfg->createConfiguration("D", "T") < 0;
    if (pt == "config.createSection") refused = cfg->createSection("C", "T") < 0;
    if (pt == "config.openForReading") refused = cfg->openForReading("C", "S", 0) == nullptr;
    if (pt == "config.openForWriting") refused = cfg->openForWriting("C", "S", 0) == nullptr;
    if (pt == "config.registerCallback") refused = cfg->registerCallback("C", "S", &cb) < 0;
    if (pt == "config.closeSection") {
      zr_fault_clear(p.point);
      kest::IConfigReader* r = cfg->openForReading("C", "S", 0);
      zr_fault_arm(p.point, 1);
      refused = !cfg->closeSection(r);
      EXPECT_TRUE(cfg->closeSection(r)) << "a refused close leaves the section open";
    }
    EXPECT_TRUE(refused) << p.point;
  }
  EXPECT_LT(cfg->createConfiguration(nullptr, "T"), 0);
  EXPECT_LT(cfg->createSection("C", ""), 0);
  ASSERT_EQ(cfg->addRule("kscomunit/Units/*/DisplayUnits/*", "*", "", "Local"), 0);
  EXPECT_LT(cfg->addRule(nullptr, "*", "", "Local"), 0);
  ASSERT_EQ(zr_config_rule_count(), 1u);
  const char *pattern, *match, *relative, *value;
  ASSERT_TRUE(zr_config_rule_get(0, &pattern, &match, &relative, &value));
  EXPECT_STREQ(pattern, "kscomunit/Units/*/DisplayUnits/*");
  EXPECT_STREQ(value, "Local");
}

namespace {

// Writes the export as text: <Element a=v ...> ... </>.
struct ExportText : kest::IDataWriter {
  std::string out;
  int32_t beginElement(const char* n) override { out += std::string("<") + n; return 0; }
  int32_t endElement() override { out += "/"; return 0; }
  int32_t addAttribute(const char* n, const char* v) override { out += std::string(" ") + n + "=" + v; return 0; }
  int32_t addAttributeInt(const char* n, int32_t v) override { return addAttribute(n, std::to_string(v).c_str()); }
  int32_t addAttributeUint(const char* n, uint32_t v) override { return addAttribute(n, std::to_string(v).c_str()); }
};

const char* const kLine =
    "@Line = KsRecipe\n"
    "[Line/A]\nKeep : INT = 1\n"
    "[Line/B]\nOld : INT = 2\n"
    "[Cell/S]\nG/\nG/V : STRING = x\n";

}  // namespace

TEST_F(ComConfig, ExportWritesOneConfigurationOrAllInTheirOrder) {
  ASSERT_EQ(zr_config_load_text(kLine), 0);
  const std::string line = "<Element ID=Line<Group ID=A<Property ID=Keep DataType=INT Value=1/"
                           "/<Group ID=B<Property ID=Old DataType=INT Value=2//";
  const std::string cell = "<Element ID=Cell<Group ID=S<Group ID=G<Property ID=V DataType=STRING Value=x////";
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {{"Line", line + "/"}, {"Cell", cell}, {nullptr, line + "/" + cell}, {"Nobody", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(all)");
    ExportText w;
    EXPECT_EQ(cfg->exportConfiguration(c.name, w), 0);
    EXPECT_EQ(w.out, c.expected);
  }
}

TEST_F(ComConfig, ComponentAccessorStoresItsSectionsOnlyOnCommit) {
  ASSERT_EQ(zr_config_load_text(kLine), 0);
  const std::string before = dump();
  Changes changes;
  ASSERT_EQ(cfg->registerCallback("Line", "A", &changes), 0);

  kest::IComponentConfigAccessor* a = cfg->openComponent("Line");
  ASSERT_NE(a, nullptr);
  EXPECT_LT(a->leave(), 0) << "outside any section";
  EXPECT_LT(a->writeInt("X", kest::IConfigReader::DINT, 1), 0) << "outside any section";
  EXPECT_EQ(a->removeSection("B"), 0);
  ASSERT_EQ(a->enter("A"), 0);
  EXPECT_LT(a->removeSection("B"), 0) << "only outside a section";
  EXPECT_EQ(a->writeText("Mode", kest::IConfigReader::STRING, "Auto"), 0);
  ASSERT_EQ(a->enter("G"), 0);
  EXPECT_EQ(a->writeUint("N", kest::IConfigReader::UDINT, 4000000000u), 0);
  EXPECT_EQ(a->writeBool("F", kest::IConfigReader::BOOL, true), 0);
  EXPECT_EQ(a->leave(), 0);
  EXPECT_EQ(a->leave(), 0);
  ASSERT_EQ(a->enter("C"), 0);
  EXPECT_EQ(a->writeInt("X", kest::IConfigReader::DINT, -3), 0);
  EXPECT_EQ(a->leave(), 0);
  EXPECT_EQ(dump(), before) << "nothing stored before the commit";
  EXPECT_TRUE(changes.seen.empty());

  ASSERT_EQ(cfg->closeComponent(a, true), 0);
  EXPECT_EQ(dump(),
            "@Line = KsRecipe\n[Line/A]\nKeep : INT = 1\nMode : STRING = Auto\n"
            "G/N : UDINT = 4000000000\nG/F : BOOL = 1\n[Line/C]\nX : DINT = -3\n"
            "[Cell/S]\nG/V : STRING = x\n");
  EXPECT_EQ(changes.seen, (std::vector<std::string>{"Line/A:Auto"})) << "a committed section tells its callbacks";
  EXPECT_LT(cfg->closeComponent(a, true), 0) << "closed accessors are not open any more";

  // Closed without commit: nothing changes.
  const std::string committed = dump();
  a = cfg->openComponent("Line");
  ASSERT_NE(a, nullptr);
  a->removeSection("A");
  a->enter("D");
  a->writeInt("Y", kest::IConfigReader::INT, 5);
  a->leave();
  EXPECT_EQ(cfg->closeComponent(a, false), 0);
  EXPECT_EQ(dump(), committed);

  // A missing configuration is created untyped by a commit that writes a section.
  a = cfg->openComponent("New");
  a->removeSection("Gone");
  a->enter("S");
  a->leave();
  ASSERT_EQ(cfg->closeComponent(a, true), 0);
  EXPECT_STREQ(zr_config_type("New"), "");
  EXPECT_NE(dump().find("[New/S]"), std::string::npos);
}

TEST_F(ComConfig, ExportAndComponentAccessorRefusals) {
  ASSERT_EQ(zr_config_load_text(kLine), 0);
  const std::string before = dump();
  ExportText w;
  zr_fault_arm("config.export", 1);
  EXPECT_EQ(cfg->exportConfiguration("Line", w), ZR_COM_ERR_REFUSED);
  EXPECT_EQ(w.out, "");

  EXPECT_EQ(cfg->openComponent(""), nullptr);
  EXPECT_EQ(cfg->openComponent(nullptr), nullptr);
  zr_fault_arm("config.openComponent", 1);
  EXPECT_EQ(cfg->openComponent("Line"), nullptr);

  kest::IComponentConfigAccessor* a = cfg->openComponent("Line");
  ASSERT_NE(a, nullptr);
  a->enter("A");
  a->writeText("Mode", kest::IConfigReader::STRING, "Auto");
  a->leave();
  zr_fault_arm("config.closeComponent", 1);
  EXPECT_EQ(cfg->closeComponent(a, true), ZR_COM_ERR_REFUSED);
  EXPECT_EQ(dump(), before) << "a refused commit writes nothing";
  EXPECT_LT(cfg->closeComponent(a, false), 0) << "the refused accessor was ended all the same";
  EXPECT_EQ(cfg->closeComponent(nullptr, false), ZR_COM_ERR_NULL);
}

TEST_F(ComConfig, ConfigurationsAreFoundByNameThroughCreationsAndDeletionsInAnyOrder) {
  // Names that share prefixes, differ in case only or are longer than a short string;
  // the model is the list of (name, type) in creation order.
  const std::string names[] = {"A", "AB", "ab", "ABC", "Press", "Press2", std::string(40, 'n'),
                               std::string(40, 'n') + "x"};
  std::vector<std::pair<std::string, std::string>> model;
  std::mt19937 rng(3);
  for (int step = 0; step < 600; ++step) {
    const std::string& name = names[rng() % (sizeof names / sizeof names[0])];
    auto it = std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first == name; });
    if (rng() % 3 == 0) {
      ASSERT_EQ(cfg->deleteConfiguration(name.c_str()), 0);
      if (it != model.end()) model.erase(it);
    } else {
      const std::string type = "T" + std::to_string(step);
      ASSERT_EQ(cfg->createConfiguration(name.c_str(), type.c_str()), 0);
      if (it == model.end()) model.emplace_back(name, type);  // an existing one keeps its type
    }
    for (const std::string& n : names) {
      auto m = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == n; });
      const char* type = zr_config_type(n.c_str());
      if (m == model.end()) {
        ASSERT_EQ(type, nullptr) << n << " at step " << step;
      } else {
        ASSERT_NE(type, nullptr) << n << " at step " << step;
        EXPECT_EQ(m->second, type);
      }
    }
  }
  ExportText w;  // every configuration, in creation order
  ASSERT_EQ(cfg->exportConfiguration(nullptr, w), 0);
  std::string expected;
  for (const auto& m : model) expected += "<Element ID=" + m.first + "/";
  EXPECT_EQ(w.out, expected);
  zr_platform_reset();
  for (const std::string& n : names) EXPECT_EQ(zr_config_type(n.c_str()), nullptr) << n;
}

TEST_F(ComConfig, LargeGroupsFindTheirItemsThroughCreationsAndDeletionsInAnyOrder) {
  // One section written with many properties and groups of names that share prefixes,
  // a property and a group of the same name side by side, and groups deleted between
  // the writes; the model is the list of items in order, found by a walk from the front.
  struct Item {
    std::string name;
    bool group;
    std::string value;
  };
  std::vector<Item> model;
  std::vector<std::string> names;
  for (int i = 0; i < 70; ++i) names.push_back(i % 3 == 0 ? "P" + std::to_string(i) : "P" + std::to_string(i) + "x");
  ASSERT_EQ(cfg->createSection("Big", "S"), 0);
  kest::IConfigAccessor* w = cfg->openForWriting("Big", "S", 0);
  ASSERT_NE(w, nullptr);
  std::mt19937 rng(5);
  for (int step = 0; step < 3000; ++step) {
    const std::string& name = names[rng() % names.size()];
    auto at = [&](bool group) {
      return std::find_if(model.begin(), model.end(), [&](const Item& m) { return m.group == group && m.name == name; });
    };
    switch (rng() % 4) {
      case 0: case 1: {
        const std::string value = std::to_string(step);
        ASSERT_EQ(w->setProperty(name.c_str(), value.c_str(), kest::IConfigReader::STRING), 0);
        auto it = at(false);
        if (it == model.end()) model.push_back({name, false, value});
        else it->value = value;
        break;
      }
      case 2:
        ASSERT_EQ(w->createGroup(name.c_str()), 0);
        w->leaveGroup();
        if (at(true) == model.end()) model.push_back({name, true, ""});
        break;
      default: {
        auto it = at(true);
        EXPECT_EQ(w->deleteGroup(name.c_str()) == 0, it != model.end()) << name;
        if (it != model.end()) model.erase(it);
        break;
      }
    }
    for (const std::string& n : names) {
      auto it = std::find_if(model.begin(), model.end(), [&](const Item& m) { return !m.group && m.name == n; });
      kest::IConfigProperty& p = w->property(n.c_str());
      ASSERT_EQ(p.exists(), it != model.end()) << n << " at step " << step;
      if (it != model.end()) {
        ASSERT_EQ(std::string(p.getText("")), it->value);
      }
      auto g = std::find_if(model.begin(), model.end(), [&](const Item& m) { return m.group && m.name == n; });
      const bool entered = w->enterGroup(n.c_str()) == 0;
      w->leaveGroup();
      ASSERT_EQ(entered, g != model.end()) << n << " at step " << step;
    }
  }
  Trace order;  // the items in the order they were made
  ASSERT_EQ(w->visit(order), 0);
  std::string expected;
  for (const Item& m : model) expected += m.group ? "<" + m.name + ">" : " " + m.name + "=" + m.value;
  EXPECT_EQ(order.out, expected);
  EXPECT_TRUE(cfg->closeSection(w));
}
