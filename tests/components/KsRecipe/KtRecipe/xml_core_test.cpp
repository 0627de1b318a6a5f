// The XML recipe core end to end: the saved node tree and its load, encryption with its
// zero padding and the signature, and the reader's cases: no Element, missing
// attributes, the Type in place of DataType, Elements of other names, empty Groups and
// Elements, conversion failures; a failed save keeps the old pair and audits nothing.
#include "core_fixture.hpp"

namespace recipetest {
namespace {

// Runs the shared core fixture with the XML format and adds helpers that build recipe files by
// hand for the reader tests.
class XmlCore : public CoreFixture {
 protected:
  void SetUp() override {
    // The flag is set before the base SetUp runs, so that anything the base derives from it sees
    // the XML choice.
    xml_ = true;
    CoreFixture::SetUp();
  }
  static std::string doc(const std::string& elements) {
    return "<?xml version=\"1.0\"?>\n<Data>\n" + elements + "</Data>\n";
  }
  // Wraps the given nodes in the Element and Group of Recipe.par, so a case only spells out the
  // properties it is about.
  static std::string par(const std::string& inner) {
    return "<Element Name=\"Recipe.par\" Type=\"PvParameter\"><Group ID=\"Recipe.par\">" + inner + "</Group></Element>";
  }
};

// Checks the saved text piece by piece, then clears the recipe and loads it, so that the values
// found afterwards can only have come from the file.
TEST_F(XmlCore, ASaveWritesTheNodeTreeAndALoadBringsTheValuesBack) {
  core("Auditing/Type : DINT = 1\n");
  ASSERT_EQ(save("r1"), 0);
  const std::string file = host("r1.xml");
  for (const char* part :
       {"<Element Name=\"KsRecipe.Header\" Type=\"HeaderData\">", "<Property ID=\"Name\" DataType=\"STRING\" Value=\"R1\"",
        "<Element Name=\"Recipe.par\" Type=\"PvParameter\">", "<Group ID=\"Recipe.par\">",
        "<Property ID=\"speed\" DataType=\"REAL\" Value=\"1.5\"", "<Group ID=\"pos\">",
        "<Property ID=\"[1]\" DataType=\"DINT\" Value=\"-4\""})
    EXPECT_NE(file.find(part), std::string::npos) << part << "\n" << file;
  EXPECT_EQ(info_.size, file.size());
  recipe_.par = Par{0, {0, 0}};
  EXPECT_EQ(load("r1"), 0);
  EXPECT_EQ(recipe_.par.speed, 1.5f);
  EXPECT_EQ(recipe_.par.pos[1], -4);
  EXPECT_EQ(info_.in.name, "R1");
  EXPECT_EQ(info_.last, "r1.xml");
  // The load audits both its start and its end. This is checked before the preview below, so it
  // says nothing about what a preview audits.
  EXPECT_EQ(audit_.lines, V({"Save r1.xml ", "StartLoad r1.xml ", "EndLoad r1.xml "}));

  HeaderInfo header;
  Result r;
  // The return value 0 only tells that the preview was started; its result and the header are read
  // after the pump has let it run.
  ASSERT_EQ(core().previewAsync(&r, "r1.xml", header), 0);
  zr_com_pump_all(20);
  EXPECT_EQ(r.state(), Result::Completed);
  EXPECT_EQ(header.name, "R1");
}

TEST_F(XmlCore, AnEncryptedSignedFileLoadsBackAndAChangedOneChangesNothing) {
  core("Encryption : BOOL = TRUE\nPassPhrase : STRING = s3cret\nSignature/Type : DINT = 1\n"
       "Signature/PassPhrase : STRING = sign\n");
  ASSERT_EQ(save("r1"), 0);
  std::string file = host("r1.xml");
  // The encrypted text is filled up to whole 16-byte blocks, so the file's length is a multiple of
  // 16.
  EXPECT_EQ(file.size() % 16, 0u);
  EXPECT_EQ(file.find("Element"), std::string::npos);
  recipe_.par.speed = 0;
  EXPECT_EQ(load("r1"), 0);  // the zero padding after the root ends the text
  EXPECT_EQ(recipe_.par.speed, 1.5f);
  HeaderInfo header;
  Result r;
  ASSERT_EQ(core().previewAsync(&r, "r1.xml", header), 0);
  zr_com_pump_all(20);
  EXPECT_EQ(header.name, "R1");

  // Flipping the lowest bit of one byte is enough to make the load fail. The speed is set to 0
  // first, so a load that still took the values would show as 1.5.
  file[3] = static_cast<char>(file[3] ^ 1);
  writeHost("r1.xml", file);
  recipe_.par.speed = 0;
  zr_diag_clear();
  EXPECT_EQ(static_cast<uint32_t>(load("r1")), 0xC0928002u);
  EXPECT_TRUE(loggedStatus(0xC09008B9u));
  EXPECT_EQ(recipe_.par.speed, 0.0f);
  EXPECT_EQ(alarms().back(), "LoadFailed");
}

// Each case writes one hand-made file and checks the result, the speed and, where given, a logged
// status. A result starting with 0x8 does not mean that nothing was loaded: with an unknown node
// beside it, the speed still becomes 2.5.
TEST_F(XmlCore, ReaderCases) {
  core();
  const std::string speed = "<Property ID=\"speed\" DataType=\"REAL\" Value=\"2.5\"/>";
  struct Case {
    const char* what;
    std::string text;
    uint32_t result;
    float speed;       // after the load (from 0)
    uint32_t logged;   // a status that must have been logged (0: none asked)
  };
  const Case cases[] = {
      {"plain", doc(par(speed)), 0, 2.5f, 0},
      {"no Element", doc("<Other/>"), 0xC0928009u, 0.0f, 0xC09008ADu},
      {"Property without Value", doc(par("<Property ID=\"speed\" DataType=\"REAL\"/>")), 0x80928007u, 0.0f, 0x809008A9u},
      {"Type in place of DataType", doc(par("<Property ID=\"speed\" Type=\"REAL\" Value=\"3.5\"/>")), 0, 3.5f, 0},
      {"other names", doc("<Element Name=\"Other\" Type=\"PvParameter\"/>"), 0x80928018u, 0.0f, 0},
      {"an empty Group and an empty Element before",
       doc("<Element Name=\"Empty\" Type=\"PvParameter\"/>" + par("<Group ID=\"pos\"/>" + speed)), 0, 2.5f, 0},
      {"an unknown node", doc(par("<Thing/>" + speed)), 0x80928007u, 2.5f, 0x809008A9u},
      {"a value that does not convert", doc(par("<Property ID=\"speed\" DataType=\"REAL\" Value=\"abc\"/>")),
       0x80928007u, 0.0f, 0x809008AAu},
      {"an Element of another type", doc("<Element Name=\"Recipe.par\" Type=\"HeaderData\"/>"), 0x80928007u, 0.0f,
       0x809008A9u},
      {"an index group", doc(par("<Group ID=\"pos\"><Property ID=\"[1]\" DataType=\"DINT\" Value=\"9\"/></Group>" + speed)),
       0, 2.5f, 0},
  };
  for (const Case& c : cases) {
    writeHost("f.xml", c.text);
    // Every case starts from zeros and an empty log, so neither a value nor a status of the case
    // before can satisfy it.
    recipe_.par = Par{0, {0, 0}};
    zr_diag_clear();
    EXPECT_EQ(static_cast<uint32_t>(load("f.xml")), c.result) << c.what;
    EXPECT_EQ(recipe_.par.speed, c.speed) << c.what;
    EXPECT_TRUE(c.logged == 0 || loggedStatus(c.logged)) << c.what;
  }
  // The recipe is cleared before each case, so this holds only while the index group case stays
  // last in the table.
  EXPECT_EQ(recipe_.par.pos[1], 9);  // the last case: Recipe.par.pos[1]
  // The same text gave 0x80928018 in the full load above; with only the header asked for, the
  // missing Recipe.par does not count.
  writeHost("f.xml", doc("<Element Name=\"Other\" Type=\"PvParameter\"/>"));
  EXPECT_EQ(load("f.xml", ReadScope::HeaderOnly), 0);
}

// Fails the save at four steps in turn, from creating the file to renaming it. Each time the old
// content must remain and no temporary file may be left.
TEST_F(XmlCore, AFailedSaveKeepsTheOldFileAndAuditsNothing) {
  core("Auditing/Type : DINT = 1\n");
  ASSERT_EQ(save("r1"), 0);
  const std::string old = host("r1.xml");
  audit_.lines.clear();
  // The new speed makes a fresh save differ from the old text, so a file replaced by mistake would
  // be noticed.
  recipe_.par.speed = 2.5f;
  for (const char* point : {"file.create", "file.write", "file.close", "file.rename"}) {
    zr_fault_arm(point, 1);
    EXPECT_EQ(static_cast<uint32_t>(save("r1")), 0xC0928001u) << point;
    zr_fault_clear(point);
    EXPECT_EQ(host("r1.xml"), old) << point;
    EXPECT_FALSE(hostExists("r1.xml.tmp")) << point;
  }
  EXPECT_TRUE(audit_.lines.empty());
  // With no fault armed the same save succeeds and gives the one audit line, which shows that the
  // empty list before came from the failures.
  EXPECT_EQ(save("r1"), 0);
  EXPECT_EQ(audit_.lines, V({"Save r1.xml "}));
}

}  // namespace
}  // namespace recipetest
