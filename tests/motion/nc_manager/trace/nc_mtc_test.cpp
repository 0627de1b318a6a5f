// The .mtc text of the multi-axis trace: condition texts, NC object names, the reader with
// its refusals (names and conditions longer than their fields included), the writer and
// the save and load commands over data modules and files.
#include "nc_mtc_fixture.hpp"
#include "zr/module.h"
#include "zr/sim/fault.h"
#include "data/nc_datmod.h"
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

std::string trigger(const std::string& attrs) { return "<Trigger " + attrs + " />"; }
// The attributes of a configuration that is used: Type has to be spelled exactly so, whereas
// Active is taken in any of the spellings "true", "True" and "TRUE".
const char* const kUsed = "Type=\"PARID\" Active=\"true\"";
// Kept apart from mtc() so that a test can place two configurations, or a used one and an invalid
// one, under the same root.
std::string configuration(const std::string& trig, const std::string& channels, const std::string& attrs = kUsed) {
  return "<Configuration " + attrs + ">\n<Sampling SamplingTime=\"0.0004\" TracingTime=\"2.5\">\n" + trig +
         "\n</Sampling>\n<Channels>\n" + channels + "\n</Channels>\n</Configuration>";
}
std::string mtc(const std::string& trig, const std::string& channels, const std::string& attrs = kUsed) {
  return "<Trace>\n" + configuration(trig, channels, attrs) + "\n</Trace>";
}
std::string channel(const std::string& obj, unsigned id, const char* traced = "True") {
  return "<Channel Traced=\"" + std::string(traced) + "\" NcObject=\"" + obj + "\" ID=\"" + std::to_string(id) + "\" />";
}
// The common starting point of the reader, writer and command tests. Its trigger, X1 with ID 111,
// is also the first traced channel, so the writer has no untraced channel to add for it.
const std::string kScenario =
    mtc(trigger("Delay=\"0.01\" Threshold=\"5\" Window=\"1.5\" Condition=\"ncABOVE_WINDOW+ncENTRY\" "
                "NetTriggerDelay=\"0\" NcObject=\"X1\" ID=\"111\""),
        channel("X1", 111) + channel("X2", 112));

class NcMtc : public NcMtcFixture {
 protected:
  // Configuration and error record are cleared first, so a value found afterwards comes from this
  // text and unused channels are 0. The text goes in by pointer and length; the result is 0 when
  // it was taken and 1 when it was refused.
  unsigned read(const std::string& text) {
    std::memset(&cfg, 0, sizeof cfg);
    err = ErrorRecord{};
    return read_xml_mtc_mutrc(l, text.data(), static_cast<uint32_t>(text.size()), &cfg, &err);
  }
  // Writes in two passes: without a buffer the writer just counts, then it fills a buffer of that
  // length plus one for the terminator. The '#' filling proves that the closing zero was put there
  // by the writer. A refusal gives an empty string, with its reason left in err.
  std::string write(const MUTRC_CONFIG& c) {
    err = ErrorRecord{};
    const uint32_t n = write_mutrc_cfg_to_mtc(l, &c, nullptr, 0, &err);
    if (!n) return "";
    std::string s(n + 1, '#');
    EXPECT_EQ(write_mutrc_cfg_to_mtc(l, &c, s.data(), n + 1, &err), n);
    EXPECT_EQ(s[n], '\0');
    s.resize(n);
    return s;
  }
  MUTRC_CONFIG cfg{};
  ErrorRecord err{};
};

TEST_F(NcMtc, ConditionTextsBothWays) {
  // A window condition has a multiple of ten as its code, and ncENTRY adds 4: ncIN_WINDOW is 20,
  // with ncENTRY 24. The two may stand in either order with blanks around them, but ncENTRY needs
  // exactly one window condition beside it, and ncOFF takes no partner.
  const struct { const char* text; int code; } cases[] = {
      {"ncOFF", 0},
      {"ncIN_WINDOW", 20},
      {"ncOUT_WINDOW", 30},
      {"ncABOVE_WINDOW", 40},
      {"ncBELOW_WINDOW", 50},
      {"ncIN_WINDOW+ncENTRY", 24},
      {"ncENTRY+ncOUT_WINDOW", 34},
      {"  ncABOVE_WINDOW  +  ncENTRY  ", 44},
      {" ncBELOW_WINDOW+ncENTRY", 54},
      {"ncOFF+ncENTRY", -1},
      {"ncENTRY", -1},
      {"ncENTRY+ncENTRY", -1},
      {"ncIN_WINDOW+ncOUT_WINDOW", -1},
      {"ncIN_WINDOW+", -1},
      {"+ncENTRY", -1},
      {"ncIN_WINDOW+ncENTRY+ncENTRY", -1},
      {"ncIN_WINDOW ncENTRY", -1},
      {"ncin_window", -1},
      {"", -1},
      {"   ", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParIDTraceTrigger_EventValue_for_ConditionText(c.text), c.code) << c.text;
  EXPECT_EQ(ParIDTraceTrigger_EventValue_for_ConditionText(nullptr), -1);
  // A name longer than a name field, a condition longer than its field: never a code.
  EXPECT_EQ(ParIDTraceTrigger_EventValue_for_ConditionText((std::string(40, 'n') + "+ncENTRY").c_str()), -1);
  // Without a limit on the length the blanks would be skipped and this would give 24; the overlong
  // text has to be refused instead of being cut to its valid beginning, which would give 20.
  EXPECT_EQ(ParIDTraceTrigger_EventValue_for_ConditionText(("ncIN_WINDOW" + std::string(60, ' ') + "+ncENTRY").c_str()), -1);
  for (unsigned code : {0u, 20u, 24u, 30u, 34u, 40u, 44u, 50u, 54u})
    EXPECT_EQ(ParIDTraceTrigger_EventValue_for_ConditionText(mtc_condition_text(code)), static_cast<int>(code));
  // The other direction has gaps too: 4 would be ncENTRY alone, and 21 lies between two codes. The
  // null pointer is what the writer's refusal of such an event rests on.
  for (unsigned code : {4u, 21u, 60u, 255u}) EXPECT_EQ(mtc_condition_text(code), nullptr) << code;
}

TEST_F(NcMtc, NcObjectsByTheirExactNames) {
  // 47 characters are the longest name the 48-byte field holds together with its terminator.
  name(1, std::string(47, 'L'));
  // Elements 0 to 2 are X1 to X3, elements 3 to 5 are V1 to V3, and the module objects start at 6;
  // V2 is therefore element 4.
  EXPECT_EQ(NcObject_for_NcObjectName(l, "X1"), obj(0));
  EXPECT_EQ(NcObject_for_NcObjectName(l, "V2"), obj(4));
  EXPECT_EQ(NcObject_for_NcObjectName(l, std::string(47, 'L').c_str()), obj(1));
  for (const char* n : {"X", "X11", "x1", "", "L"}) EXPECT_EQ(NcObject_for_NcObjectName(l, n), nullptr) << n;
  // The first 47 characters equal the name of element 1, so a comparison that stopped at the
  // field's length would wrongly find it.
  EXPECT_EQ(NcObject_for_NcObjectName(l, std::string(48, 'L').c_str()), nullptr);
  EXPECT_EQ(NcObject_for_NcObjectName(l, nullptr), nullptr);
  // A module object's record is no named object, whatever stands at its byte 28.
  std::memcpy(static_cast<char*>(obj(6)) + 28, "M1", 3);
  EXPECT_EQ(NcObject_for_NcObjectName(l, "M1"), nullptr);
}

TEST_F(NcMtc, ReadsTheScenarioConfiguration) {
  ASSERT_EQ(read(kScenario), 0u) << err.Number;
  EXPECT_EQ(cfg.status, 0u);
  EXPECT_FLOAT_EQ(cfg.SamplingTime, 0.0004f);
  EXPECT_FLOAT_EQ(cfg.TracingTime, 2.5f);
  EXPECT_FLOAT_EQ(cfg.Delay, 0.01f);
  EXPECT_FLOAT_EQ(cfg.Threshold, 5.0f);
  EXPECT_FLOAT_EQ(cfg.Window, 1.5f);
  EXPECT_EQ(cfg.TriggerNcObject, obj(0));
  EXPECT_EQ(cfg.TriggerParID, 111u);
  // 40 for ncABOVE_WINDOW plus 4 for ncENTRY.
  EXPECT_EQ(cfg.TriggerEvent, 44u);
  EXPECT_EQ(cfg.channel[0].NcObject, obj(0));
  EXPECT_EQ(cfg.channel[0].ParID, 111u);
  EXPECT_EQ(cfg.channel[1].NcObject, obj(1));
  EXPECT_EQ(cfg.channel[1].ParID, 112u);
  EXPECT_EQ(cfg.channel[2].NcObject, nullptr);
}

TEST_F(NcMtc, ChannelsTakeTheirObjectFromTheLastNamedOrTheTrigger) {
  // The first channel names no object and takes V1 from the trigger. X2 with ID 0 fills no place
  // but becomes the object for those after it, so IDs 6 and 0X10 go to X2. The two X3 channels,
  // one with Traced "False" and one without Traced, are passed over and do not change that object.
  const std::string text = mtc(trigger("Condition=\"ncIN_WINDOW\" NcObject=\"V1\" ID=\"0x1F\""),
                               "<Channel Traced=\"TRUE\" ID=\"5\" />" + channel("X2", 0) +
                                   "<Channel Traced=\"tRuE\" ID=\"6\" />" + channel("X3", 7, "False") +
                                   "<Channel ID=\"8\" NcObject=\"X3\" />" + "<Channel Traced=\"True\" ID=\"0X10\" />");
  ASSERT_EQ(read(text), 0u) << err.Number;
  EXPECT_EQ(cfg.TriggerParID, 0x1Fu);
  EXPECT_EQ(cfg.TriggerEvent, 20u);
  // Six channels in the text leave three entries, stored without gaps; 0X10 is read as
  // hexadecimal, 16.
  const struct { void* obj; uint16_t id; } expected[] = {{obj(3), 5}, {obj(1), 6}, {obj(1), 16}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cfg.channel[i].NcObject, expected[i].obj) << i;
    EXPECT_EQ(cfg.channel[i].ParID, expected[i].id) << i;
  }
  EXPECT_EQ(cfg.channel[3].ParID, 0u);
}

TEST_F(NcMtc, RefusedTexts) {
  const std::string ok_trigger = trigger("Condition=\"ncOFF\"");
  const std::string chans = channel("X1", 1);
  // A name of 64 characters already fills its field without room for a terminator, so it is
  // refused like the one of 65.
  const std::string long_name(65, 'X'), field_name(64, 'X');
  std::string hundred_and_one;
  for (int k = 1; k <= 101; ++k) hundred_and_one += channel("X2", k);
  // The number tells how far the reader came: 32419 for an element in the wrong place, 32420 for a
  // configuration lacking an attribute, 32421 for no used one and 32422 for more than one, then
  // 32423 for the trigger's object, 32424 for its condition and 32425 for a channel's object. The
  // search goes on behind the used configuration, so an invalid one after it still counts.
  const struct { const char* what; std::string text; uint16_t number; uint32_t info; } cases[] = {
      {"no element", "just text", 32418, 0},
      {"another root", "<Other><Configuration Type=\"PARID\" Active=\"true\"/></Other>", 32419, 0},
      {"a configuration without Active", mtc(ok_trigger, chans, "Type=\"PARID\""), 32420, 0},
      {"a configuration without Type", mtc(ok_trigger, chans, "Active=\"true\""), 32420, 0},
      {"Type in lower case only", mtc(ok_trigger, chans, "Type=\"parid\" Active=\"True\""), 32421, 0},
      {"Active false only", mtc(ok_trigger, chans, "Type=\"PARID\" Active=\"false\""), 32421, 0},
      {"no configuration", "<Trace><Other/></Trace>", 32421, 0},
      {"two used configurations", "<Trace>" + configuration(ok_trigger, chans) + configuration(ok_trigger, chans) + "</Trace>",
       32422, 0},
      {"an invalid configuration behind the used one",
       "<Trace>" + configuration(ok_trigger, chans) + "<Configuration Type=\"X\" />" + "</Trace>", 32420, 0},
      {"Channels before Sampling",
       "<Trace><Configuration Type=\"PARID\" Active=\"TRUE\"><Channels></Channels></Configuration></Trace>", 32419, 0},
      {"another child of Sampling", mtc("<Trig Delay=\"1\" />", chans), 32419, 0},
      {"no Channels", "<Trace><Configuration Type=\"PARID\" Active=\"TRUE\"><Sampling /></Configuration></Trace>", 32419, 0},
      {"another child of Channels", mtc(ok_trigger, "<Chan ID=\"1\" />"), 32419, 0},
      {"an unknown trigger object", mtc(trigger("NcObject=\"X9\""), chans), 32423, 0},
      {"a trigger object name longer than its field", mtc(trigger("NcObject=\"" + long_name + "\""), chans), 32423, 0},
      {"a trigger object name of the field's length", mtc(trigger("NcObject=\"" + field_name + "\""), chans), 32423, 0},
      {"an invalid condition", mtc(trigger("Condition=\"ncENTRY\""), chans), 32424, 0},
      {"a condition longer than its field", mtc(trigger("Condition=\"ncIN_WINDOW" + std::string(60, ' ') + "\""), chans),
       32424, 0},
      {"a condition name longer than a name field", mtc(trigger("Condition=\"" + std::string(33, 'n') + "\""), chans),
       32424, 0},
      {"an unknown channel object", mtc(ok_trigger, channel("Y", 1)), 32425, 0},
      {"a channel object name longer than its field", mtc(ok_trigger, channel(long_name, 1)), 32425, 0},
      {"101 traced channels", mtc(ok_trigger, hundred_and_one), 32429, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.text), 1u) << c.what;
    EXPECT_EQ(err.Number, c.number) << c.what;
    EXPECT_EQ(err.Info, c.info) << c.what;
  }
  // An untraced channel of an unknown object is not looked at; a hundred channels fit.
  EXPECT_EQ(read(mtc(ok_trigger, channel("Y", 1, "False") + hundred_and_one.substr(0, hundred_and_one.rfind("<Channel")))),
            0u)
      << err.Number;
  // Cutting the text at the last "<Channel" leaves IDs 1 to 100. The untraced channel in front
  // takes no place, so ID 100 lands in the last entry, 99.
  EXPECT_EQ(cfg.channel[99].ParID, 100u);
  // No reader on a text that is not there.
  EXPECT_EQ(read_xml_mtc_mutrc(l, nullptr, 10, &cfg, &err), 1u);
  // The length of 10 does not help: a null text is refused with its own number before anything is
  // parsed.
  EXPECT_EQ(err.Number, 32151u);
}

TEST_F(NcMtc, WritesTheTextTheReaderTakesBack) {
  ASSERT_EQ(read(kScenario), 0u);
  // read() has cleared the kind, and the writer needs it: it decides whether the FileDescription
  // element is written.
  cfg.kind = MUTRC_KIND_FILE;
  const std::string text = write(cfg);
  EXPECT_EQ(text,
            "<Trace>\n"
            "<Configuration Type=\"PARID\" Active=\"true\">\n"
            "<Sampling SamplingTime=\"0.0004\" TracingTime=\"2.5\">\n"
            "<Trigger Delay=\"0.01\" Threshold=\"5\" Window=\"1.5\" Condition=\"ncABOVE_WINDOW+ncENTRY\" "
            "NetTriggerDelay=\"0\" NcObject=\"X1\" ID=\"111\" />\n"
            "</Sampling>\n"
            "<Channels>\n"
            "<Channel Traced=\"True\" NcObject=\"X1\" ID=\"111\" />\n"
            "<Channel Traced=\"True\" NcObject=\"X2\" ID=\"112\" />\n"
            "</Channels>\n"
            "</Configuration>\n"
            "</Trace>");
  // A data module's text carries the FileDescription element; a trigger without object
  // is written as ncOFF without object and ID.
  MUTRC_CONFIG c = cfg;
  c.kind = MUTRC_KIND_DATMOD;
  c.TriggerNcObject = nullptr;
  const std::string off = write(c);
  EXPECT_EQ(off.find("<Trace>\n<FileDescription Name=\"\" />\n<Configuration"), 0u) << off;
  EXPECT_NE(off.find("Condition=\"ncOFF\" NetTriggerDelay=\"0\" />\n"), std::string::npos) << off;
  MUTRC_CONFIG back{};
  ASSERT_EQ(read_xml_mtc_mutrc(l, text.data(), static_cast<uint32_t>(text.size()), &back, &err), 0u);
  // The comparison covers just the part that a text can restore; the kind set above is not among
  // it.
  EXPECT_EQ(std::memcmp(&back, &cfg, MUTRC_CFG_LOAD_SIZE), 0);
}

TEST_F(NcMtc, AnUntracedTriggerIsWrittenAsUntracedChannelAndReloadsWithout) {
  // The trigger's object and ID, X3 and 200, are not among the traced channels, unlike in the
  // scenario.
  ASSERT_EQ(read(mtc(trigger("Condition=\"ncIN_WINDOW+ncENTRY\" NcObject=\"X3\" ID=\"200\""), channel("X1", 111))), 0u);
  cfg.kind = MUTRC_KIND_FILE;
  const std::string text = write(cfg);
  EXPECT_NE(text.find("<Channels>\n<Channel Traced=\"False\" NcObject=\"X3\" ID=\"200\" />\n"
                      "<Channel Traced=\"True\" NcObject=\"X1\" ID=\"111\" />\n</Channels>"),
            std::string::npos)
      << text;
  const MUTRC_CONFIG saved = cfg;
  ASSERT_EQ(read(text), 0u);
  EXPECT_EQ(std::memcmp(&cfg, &saved, MUTRC_CFG_LOAD_SIZE), 0);
  // The added channel is marked untraced, so the reader leaves it out again; otherwise each save
  // and load would make the configuration one channel longer.
  EXPECT_EQ(cfg.channel[1].ParID, 0u);
}

TEST_F(NcMtc, RefusedConfigurations) {
  ASSERT_EQ(read(kScenario), 0u);
  const MUTRC_CONFIG good = cfg;
  // Each change spoils one thing in a valid configuration. The pointer handed in is a module
  // object: an element of the list, but not an axis. For a bad channel the info is its index, here
  // 7.
  const struct { const char* what; void (*change)(MUTRC_CONFIG&, void*); uint16_t number; uint32_t info; } cases[] = {
      {"a trigger object that is no axis", [](MUTRC_CONFIG& c, void* m) { c.TriggerNcObject = m; }, 32261, 0},
      {"an event without text", [](MUTRC_CONFIG& c, void*) { c.TriggerEvent = 21; }, 32426, 0},
      {"an event with ParID 0", [](MUTRC_CONFIG& c, void*) { c.TriggerParID = 0; }, 32427, 0},
      {"a channel that is no axis", [](MUTRC_CONFIG& c, void* m) { c.channel[7] = {m, 3, 0}; }, 32262, 7},
      {"no channel", [](MUTRC_CONFIG& c, void*) { std::memset(c.channel, 0, sizeof c.channel); }, 32260, 0},
  };
  for (const auto& c : cases) {
    // Restored for each case, so the changes do not add up.
    cfg = good;
    c.change(cfg, obj(6));
    err = ErrorRecord{};
    // Without a buffer the writer just counts, and the refusals already come in this pass; a
    // caller learns of them before it has to provide memory.
    EXPECT_EQ(write_mutrc_cfg_to_mtc(l, &cfg, nullptr, 0, &err), 0u) << c.what;
    EXPECT_EQ(err.Number, c.number) << c.what;
    EXPECT_EQ(err.Info, c.info) << c.what;
  }
  // A buffer shorter than the text is refused, not filled with a cut text.
  cfg = good;
  const uint32_t n = write_mutrc_cfg_to_mtc(l, &cfg, nullptr, 0, &err);
  // n does not include the terminator, so a full buffer needs n + 1 characters; this one is too
  // short even for the text alone. The info of the refusal gives the length n.
  std::vector<char> small(n - 1, '#');
  err = ErrorRecord{};
  EXPECT_EQ(write_mutrc_cfg_to_mtc(l, &cfg, small.data(), n - 1, &err), 0u);
  EXPECT_EQ(err.Number, 32173u);
  EXPECT_EQ(err.Info, n);
}

// ---- the save and load commands ----

class NcMtcCommands : public NcMtc {
 protected:
  // Replaces the whole configuration in d with one that read() had cleared, so the storage target
  // has to be set after this call, not before it.
  void configure() {
    ASSERT_EQ(read(kScenario), 0u);
    d.cfg = cfg;
  }
};

TEST_F(NcMtcCommands, SaveAndLoadThroughADataModuleAndAFile) {
  for (uint16_t kind : {MUTRC_KIND_DATMOD, MUTRC_KIND_FILE}) {
    SCOPED_TRACE(kind);
    configure();
    storage(kind, "trcfg");
    rzt_cmd_mutrc_mtc_save(l, &d);
    ASSERT_EQ(d.job_err.Number, 0u);
    EXPECT_EQ(d.cfg.done, 1u);
    EXPECT_EQ(d.cfg.error, 0u);
    if (kind == MUTRC_KIND_FILE) {
      // The file's name gets the ending ".mtc", and its text goes straight from the root to the
      // configuration, without a FileDescription element.
      EXPECT_EQ(file("trcfg.mtc").find("<Trace>\n<Configuration"), 0u);
    } else {
      UDINT h = 0;
      ASSERT_EQ(_moFindByName("trcfg", &h), 0u);
      EXPECT_NE(d.cfg.DataObjectIdent, 0u);
    }
    // Loaded back over another configuration: the first 836 bytes come from the text.
    const MUTRC_CONFIG saved = d.cfg;
    // Everything the load is expected to set is wiped or given a wrong value first, the 7 in the
    // status included; otherwise values left from the save would pass the checks below.
    std::memset(&d.cfg, 0, MUTRC_CFG_LOAD_SIZE);
    d.cfg.status = 7;
    d.cfg.done = 0;
    d.cfg.DataObjectIdent = 0;
    rzt_cmd_mutrc_mtc_load(l, &d);
    ASSERT_EQ(d.job_err.Number, 0u);
    EXPECT_EQ(d.cfg.done, 1u);
    EXPECT_EQ(std::memcmp(&d.cfg, &saved, MUTRC_CFG_LOAD_SIZE), 0);
    EXPECT_EQ(d.cfg.status, 0u);
    // Loading from a data module enters its identifier again, the same one the save gave; a file
    // has none, so the field stays 0.
    if (kind == MUTRC_KIND_DATMOD) EXPECT_EQ(d.cfg.DataObjectIdent, saved.DataObjectIdent);
    else EXPECT_EQ(d.cfg.DataObjectIdent, 0u);
  }
}

// The save's buffer is the text's own length, counted by the writer first: the longest
// names and numbers are saved whole and load back.
TEST_F(NcMtcCommands, TheLongestTextIsSavedWhole) {
  configure();
  name(0, std::string(47, 'A'));
  name(2, std::string(47, 'C'));
  // X3 is the trigger but no traced channel, which adds one more channel line and makes the text
  // longer still.
  d.cfg.TriggerNcObject = obj(2);
  d.cfg.TriggerParID = 65535;
  // "%g" writes six significant digits; with the sign, the point and a two-digit negative
  // exponent, "-1.23457e-33" has 12 characters.
  for (float* f : {&d.cfg.SamplingTime, &d.cfg.TracingTime, &d.cfg.Delay, &d.cfg.Threshold, &d.cfg.Window,
                   &d.cfg.NetTriggerDelay})
    *f = -1.23457e-33f;  // the longest "%g" text, read back to the same value
  d.cfg.channel[0] = {obj(0), 65535, 0};
  d.cfg.channel[1] = {};
  storage(MUTRC_KIND_FILE, "long");
  rzt_cmd_mutrc_mtc_save(l, &d);
  ASSERT_EQ(d.job_err.Number, 0u);
  const std::string text = file("long.mtc");
  EXPECT_EQ(text, write(d.cfg));
  EXPECT_NE(text.find("NcObject=\"" + std::string(47, 'C') + "\" ID=\"65535\" />\n<Channel Traced=\"True\" NcObject=\"" +
                      std::string(47, 'A')),
            std::string::npos)
      << text;
  const MUTRC_CONFIG saved = d.cfg;
  rzt_cmd_mutrc_mtc_load(l, &d);
  ASSERT_EQ(d.job_err.Number, 0u);
  EXPECT_EQ(std::memcmp(&d.cfg, &saved, MUTRC_CFG_LOAD_SIZE), 0);
}

TEST_F(NcMtcCommands, RefusedSavesAndLoads) {
  configure();
  const struct { const char* what; uint16_t kind; const char* name; uint16_t number; } cases[] = {
      {"storage kind 3", 3, "a", 32410},
      {"storage kind 2", MUTRC_KIND_FILE_TIME, "a", 32410},
      {"a generated name", MUTRC_KIND_DATMOD_GEN, "a", 32410},
      {"no name", MUTRC_KIND_DATMOD, "", 32401},
  };
  // Both commands check the storage target in the same way, so one table serves the two through a
  // function pointer.
  for (auto cmd : {&rzt_cmd_mutrc_mtc_save, &rzt_cmd_mutrc_mtc_load})
    for (const auto& c : cases) {
      storage(c.kind, c.name);
      // The flags and the error record keep what the case before left in them, so they are cleared
      // before each call.
      d.cfg.error = d.cfg.done = 0;
      d.job_err = ErrorRecord{};
      cmd(l, &d);
      EXPECT_EQ(d.job_err.Number, c.number) << c.what;
      EXPECT_EQ(d.cfg.error, 1u) << c.what;
      EXPECT_EQ(d.cfg.done, 0u) << c.what;
    }
  // A module of that name of another NC data module type is not overwritten.
  storage(MUTRC_KIND_DATMOD, "other");
  d.cfg.TriggerNcObject = nullptr;
  d.cfg.error = 0;
  d.job_err = ErrorRecord{};
  // The first byte is the type, and the refusal reports it in its info: 0x2000 + 31 = 0x201F. The
  // type the load accepts is 32, as in the module "bad" below.
  const uint8_t type_rec[12] = {31, 0x80, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
  uint32_t adr = 0, ident = 0;
  ErrorRecord e{};
  ASSERT_EQ(ncdatmod_create(l, type_rec, "other", 4, "abcd", 0, nullptr, &adr, &ident, &e, 4096, 65), 0u);
  rzt_cmd_mutrc_mtc_save(l, &d);
  EXPECT_EQ(d.job_err.Number, 32133u);
  EXPECT_EQ(d.job_err.Info, 0x2000u + 31u);
  // A load whose text is refused leaves the configuration as it was.
  ASSERT_EQ(ncdatmod_create(l, std::array<uint8_t, 12>{32, 0x80, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}.data(), "bad", 7,
                            "<Trace>", 0, nullptr, &adr, &ident, &e, 4096, 65),
            0u);
  configure();
  storage(MUTRC_KIND_DATMOD, "bad");
  // Taken after configure() and storage(), right before the load, so a difference found later can
  // come from the load alone.
  const MUTRC_DATA before = d;
  rzt_cmd_mutrc_mtc_load(l, &d);
  // The module has the right type, so its text is reached; the 7 characters open the root but hold
  // no used configuration.
  EXPECT_EQ(d.job_err.Number, 32421u);
  EXPECT_EQ(d.cfg.error, 1u);
  EXPECT_EQ(std::memcmp(&d.cfg, &before.cfg, MUTRC_CFG_LOAD_SIZE), 0);
  // A missing module and a missing file.
  for (uint16_t kind : {MUTRC_KIND_DATMOD, MUTRC_KIND_FILE}) {
    storage(kind, "none");
    d.job_err = ErrorRecord{};
    rzt_cmd_mutrc_mtc_load(l, &d);
    EXPECT_EQ(d.job_err.Number, kind == MUTRC_KIND_DATMOD ? 32131u : 32402u) << kind;
  }
}

// A save whose writing fails leaves the file it would replace as it was (it was deleted
// before its new text was written), and no half-written file behind.
TEST_F(NcMtcCommands, AFailedSaveKeepsTheOldFile) {
  configure();
  storage(MUTRC_KIND_FILE, "keep");
  rzt_cmd_mutrc_mtc_save(l, &d);
  ASSERT_EQ(d.job_err.Number, 0u);
  const std::string old = file("keep.mtc");
  ASSERT_FALSE(old.empty());
  // The new text has to differ from the old one, or a file that was replaced after all would look
  // untouched.
  d.cfg.channel[1] = {};  // another text
  for (const char* point : {"file.write", "file.create", "file.copy"}) {
    SCOPED_TRACE(point);
    d.job_err = ErrorRecord{};
    d.cfg.error = d.cfg.done = 0;
    // The fault is armed just around the save and cleared at once, so the checks and the later
    // saves run without it.
    zr_fault_arm(point, 1);
    rzt_cmd_mutrc_mtc_save(l, &d);
    zr_fault_clear_all();
    EXPECT_NE(d.job_err.Number, 0u);
    EXPECT_EQ(d.cfg.error, 1u);
    EXPECT_EQ(file("keep.mtc"), old);
    // The new text is written under the name with the added "~"; after a failure at any of the
    // three points, that file has to be gone as well.
    EXPECT_FALSE(std::filesystem::exists(dir + "/keep.mtc~"));
  }
  d.job_err = ErrorRecord{};
  // The failed attempts must not block the next one: the same record is saved again without being
  // set up anew.
  rzt_cmd_mutrc_mtc_save(l, &d);
  ASSERT_EQ(d.job_err.Number, 0u);
  EXPECT_EQ(file("keep.mtc"), write(d.cfg)) << "replaced once written whole";
  EXPECT_FALSE(std::filesystem::exists(dir + "/keep.mtc~"));
}

// A file longer than any configuration's text is refused before it is read, as an empty
// text is; a file of the longest size taken is read.
TEST_F(NcMtcCommands, AnOverlongFileIsRefusedUnread) {
  configure();
  // The limit itself is still taken: MTC_TEXT_MAX is read, one byte more is refused with the
  // file's size as info. An empty file gets the same number with info 0.
  const struct { uint32_t size; uint16_t number; uint32_t info; } cases[] = {
      {0, 32418, 0}, {MTC_TEXT_MAX + 1u, 32418, MTC_TEXT_MAX + 1u}, {MTC_TEXT_MAX, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    {
      std::string text = c.size ? kScenario : "";  // the scenario, padded to the size
      // Blanks behind the closing root tag do not disturb the reader, so the padded scenario stays
      // a valid text of exactly the wanted size.
      text.resize(c.size, ' ');
      // The stream is a temporary that is closed at the end of this statement, so the file is
      // complete on disk before the load opens it.
      std::ofstream(dir + "/big.mtc", std::ios::binary) << text;
    }
    storage(MUTRC_KIND_FILE, "big");
    const MUTRC_DATA before = d;
    d.job_err = ErrorRecord{};
    rzt_cmd_mutrc_mtc_load(l, &d);
    EXPECT_EQ(d.job_err.Number, c.number);
    EXPECT_EQ(d.job_err.Info, c.info);
    if (c.number) {
      EXPECT_EQ(d.cfg.error, 1u);
      EXPECT_EQ(std::memcmp(&d.cfg, &before.cfg, MUTRC_CFG_LOAD_SIZE), 0);
    } else {
      EXPECT_EQ(d.cfg.done, 1u) << "the longest file is read";
    }
  }
}

}  // namespace
