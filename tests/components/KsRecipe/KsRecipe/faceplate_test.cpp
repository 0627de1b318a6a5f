// The recipe blocks' faceplate answers through the connections the framework made at
// activation: the interface descriptions ("FBinit"), the values ("FBcyclic") with a
// Header or link of address 0, an instance of address 0, and the query errors.
#include "faceplate_text.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "query_reader.hpp"
#include "recipe_module_fixture.hpp"

namespace recipeblocks {
namespace {

using zrtest::topIds;

// Each test enables a block and cycles it, so that the block connects its faceplate. It then takes
// the recorded handler and argument from the simulated service and calls the handler directly,
// with no cycle in between. An answer therefore shows the instance as it stands when the query is
// made.
class Faceplate : public RecipeModule {
 protected:
  // The handler connected under that instance name, and its argument.
  kest::FaceplateHandler handler(const char* instance, uint32_t* argument = nullptr) {
    // The loop has no early exit, so if a name was connected more than once, the latest accepted
    // connection wins. Refused connects (status not 0) are skipped, and without a match the
    // caller's argument keeps its value.
    kest::FaceplateHandler found = nullptr;
    for (uint32_t i = 0; i < zr_faceplate_count(); ++i) {
      zr_faceplate_call c;
      zr_faceplate_get(i, &c);
      if (c.kind == ZR_FACEPLATE_CONNECT && c.status == 0 && std::strcmp(c.a, instance) == 0) {
        found = reinterpret_cast<kest::FaceplateHandler>(static_cast<uintptr_t>(c.handler));
        if (argument != nullptr) *argument = c.argument;
      }
    }
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // Callers must check for null themselves before ask(), which calls the handler
    // unconditionally.
    EXPECT_NE(found, nullptr) << instance;
    return found;
  }
  // Writer and reader are new for each query, so an answer never contains text from an earlier
  // one.
  static std::string ask(kest::FaceplateHandler h, const char* query, uint32_t argument) {
    zrtest::TextWriter w;
    zrtest::QueryReader q(query);
    h(nullptr, w, q, argument);
    return w.text;
  }
  static size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    // The search resumes one character after the last hit, so overlapping pieces count too: "aa"
    // is found twice in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }
};

TEST_F(Faceplate, TheRegistrationBlockDescribesItsInterface) {
  RegPar& b = regPar("main:speed");
  b->Enable = 1;
  cycle(2);
  uint32_t argument = 0;
  // The colon of "main:speed" appears as an underscore in the instance name.
  kest::FaceplateHandler h = handler("Line1.main_speed", &argument);
  ASSERT_NE(h, nullptr);
  // The argument is how the handler finds its instance; an FBcyclic query with 0 is answered with
  // an error.
  EXPECT_EQ(argument, wordOf(&b.fb));
  const std::string init = ask(h, "FBinit", argument);
  // rfind with position 0 can match only at the start, so the result is 0 exactly when the
  // description begins with this text.
  EXPECT_EQ(init.rfind("(Element ID=KsRecipeRegPar DT=FB(Group ID=In"
                       "(Member ID=KsLink DT=KsComIdentType Kind=par Flag=0 Text=)"
                       "(Member ID=Enable DT=BOOL Kind=par Flag=0 Text=)"
                       "(Member ID=ErrorReset DT=BOOL Kind=par Flag=0 Text=)"
                       "(Member ID=PVName DT=STRING Kind=par Flag=0 Text=)"
                       "(Member ID=Category DT=STRING Kind=par Flag=1 Text=))(Group ID=Out",
                       0),
            0u)
      << init;
  EXPECT_EQ(topIds(init), (std::vector<std::string>{"KsRecipeRegPar", "KsComIdentType", "KsRecipeInfoType",
                                                    "KsRecipeDiagType", "KsRecipeStatusIDType", "KsRecipeErrorEnum",
                                                    "KsComSeveritiesEnum"}));
  // This element is the last in the list above, so the text from here to the end holds its entries
  // and no other type's.
  const size_t last = init.rfind("(Element ID=KsComSeveritiesEnum DT=enum");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(count(init.substr(last), "(Enum ID="), 4u);
  // Enum values are written as signed 32-bit decimals: -1064140785 is the bit pattern 0xC092800F.
  EXPECT_NE(init.find("(Enum ID=ksRECIPE_ERR_INVALID_LOAD_TYPE Value=-1064140785 Text=)"), std::string::npos);
  EXPECT_EQ(count(init, "(Enum ID=ksRECIPE_"), 33u);
}

TEST_F(Faceplate, TheRecipeBlocksDescribeTheirTypesInOrder) {
  Csv& b = csv();
  b->Enable = 1;
  cycle(2);
  kest::FaceplateHandler csvHandler = handler("Line1");
  ASSERT_NE(csvHandler, nullptr);
  // Argument 0 is enough here: the interface description is the same for every instance and needs
  // none.
  const std::string init = ask(csvHandler, "FBinit", 0);
  EXPECT_EQ(topIds(init),
            (std::vector<std::string>{"KsRecipeCsv", "KsComIdentType", "KsRecipeCsvHeaderType", "KsRecipeCsvLoadEnum",
                                      "KsRecipeCsvInfoType", "KsRecipeDiagType", "KsRecipeStatusIDType",
                                      "KsRecipeErrorEnum", "KsComSeveritiesEnum"}));
  // Pieces that span neighbouring members also pin their order and the closing of a group.
  for (const char* piece :
       {"(Member ID=Header DT=KsRecipeCsvHeaderType Kind=cmd Flag=1 Text=)(Member ID=Category DT=STRING Kind=cmd Flag=1",
        "(Member ID=CommandBusy DT=BOOL Kind=cmd Flag=1 Text=)(Member ID=CommandDone DT=BOOL Kind=cmd Flag=0 Text=)"
        "(Member ID=Info DT=KsRecipeCsvInfoType Kind=cmd Flag=0 Text=))",
        "(Field ID=Version DT=STRING[20] Default= Text=)(Field ID=DateTime DT=DATE_AND_TIME",
        "(Field ID=LastLoadedRecipe DT=STRING[255] Default= Text=)(Field ID=Diag DT=KsRecipeDiagType"}) {
    EXPECT_NE(init.find(piece), std::string::npos) << piece;
  }
}

TEST_F(Faceplate, ValuesWithAHeaderOfAddressZero) {
  Xml& b = xml();
  b->Enable = 1;
  cycle(2);
  // The pointers are cleared only after activation, and no cycle follows before the query.
  b->Header = nullptr;
  b->Category = nullptr;
  std::snprintf(b.file, sizeof b.file, "Batch%d", 7);
  uint32_t argument = 0;
  kest::FaceplateHandler h = handler("Line1", &argument);
  ASSERT_NE(h, nullptr);
  const std::string values = ask(h, "FBcyclic", argument);
  EXPECT_EQ(topIds(values), (std::vector<std::string>{"KsRecipeXml", "KsLink", "Header", "Info"}));
  // Cutting at the output group leaves only the inputs to count. Category counts as well, since an
  // absent value still has its Value entry.
  const std::string in = values.substr(0, values.find("(Group ID=Out"));
  EXPECT_EQ(count(in, "(Value ID="), 11u) << in;
  // Address 0 shows in different ways: Header is an empty value plus an element of its own
  // carrying the error, while Category is marked absent.
  for (const char* piece : {"(Value ID=Header V=)", "(Value ID=FileName V=Batch7)", "(Value ID=Category Absent=1)",
                            "(Element ID=Header DT=KsRecipeXmlHeaderType(Error Text=Invalid Pointer "
                            "Detail=pFB->Header Pointer is 0))",
                            "(Group ID=pFB->Info.Diag(Group ID=pFB->Info.Diag.StatusID(Value ID=ID V=0)"}) {
    EXPECT_NE(values.find(piece), std::string::npos) << piece << "\n" << values;
  }
}

TEST_F(Faceplate, QueryErrorsAndAnInstanceOfAddressZero) {
  RegParSync& b = sync("main:temp");
  b->Enable = 1;
  cycle(2);
  uint32_t argument = 0;
  kest::FaceplateHandler h = handler("Line1.main_temp", &argument);
  ASSERT_NE(h, nullptr);
  // Query names are case-sensitive, so "fbcyclic" is unknown. Each answer is compared as a whole,
  // so nothing may be written besides the error.
  const struct {
    const char* query;
    uint32_t argument;
    const char* answer;
  } cases[] = {
      {"fbcyclic", argument, "(Error Text=Unknown Query Detail=fbcyclic)"},
      {nullptr, argument, "(Error Text=Query missing Detail=n/a)"},
      {"FBcyclic", 0, "(Error Text=Invalid Pointer Detail=Functionblock Instance Pointer is 0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(h, c.query, c.argument), c.answer) << (c.query ? c.query : "(none)");
  const std::string values = ask(h, "FBcyclic", argument);
  // The second closing parenthesis ends the group, so this also checks that ConfirmSave is its
  // last value.
  EXPECT_NE(values.find("(Value ID=ConfirmSave V=0))"), std::string::npos) << values;
  EXPECT_NE(values.find("(Value ID=SaveNotification V=0)"), std::string::npos) << values;
}

}  // namespace
}  // namespace recipeblocks
