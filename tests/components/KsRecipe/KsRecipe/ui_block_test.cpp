// The recipe screen block KsRecipeUI through the loaded module, beside a KsRecipeCsv
// block on the same link: start-up, the file list and its page, paging, the commands
// with their dialogs, the mended list size and operator file names, and the faceplate.
// The screen structure is followed by a guard pattern that no write may reach.
#include <algorithm>
#include <cstdio>
#include "faceplate_text.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "query_reader.hpp"
#include "recipe_module_fixture.hpp"

namespace recipeblocks {
namespace {

// The guard is a byte array directly behind ui, so nothing lies between them: a list row written
// past the end of the structure changes guard bytes instead of unrelated heap memory, and
// guardIntact() then reports it.
struct Screen {
  KsRecipeUIConnectType ui{};
  unsigned char guard[64];
};

// Owns its Screen and deletes it. Copying is disabled because two copies would delete the same
// Screen, and the copied fb.UIConnect would still point into the first one's structure.
struct UIBlock {
  KsRecipeUI_typ fb{};
  Screen* screen = new Screen;
  // A pointer to the function pointer, not the function itself: call() reads the target anew each
  // time, so the variable it points to has to outlive the calls.
  void (**entry)(KsRecipeUI_typ*) = nullptr;
  UIBlock() { std::memset(screen->guard, 0xA5, sizeof screen->guard); }
  ~UIBlock() { delete screen; }
  UIBlock(const UIBlock&) = delete;
  UIBlock& operator=(const UIBlock&) = delete;
  void call() { (*entry)(&fb); }
  KsRecipeUI_typ* operator->() { return &fb; }
  KsRecipeUIConnectType& ui() { return screen->ui; }
  KsRecipeUIRecipeListType& list() { return screen->ui.Recipe.List; }
  bool guardIntact() const {
    return std::all_of(std::begin(screen->guard), std::end(screen->guard), [](unsigned char c) { return c == 0xA5; });
  }
};

// Audit events of the recipe engine (their type only: the engine is not linked here).
struct AuditCount : kest::IEventSubscriber {
  // Goes up by one for an event of the type tested below and stays as it is for others, so
  // unrelated events on the service do not disturb the count.
  int events = 0;
  void executeEvent(kest::Event& e) override { events += e.isOfType(0x4090F030u) ? 1 : 0; }
};

class RecipeScreen : public RecipeModule {
 protected:
  void SetUp() override {
    // The base set-up comes first because the lookup after it needs the loaded module. If the
    // entry is not found, the ASSERT is a fatal failure in SetUp and the test body does not run.
    RecipeModule::SetUp();
    uiEntry_ = sym<decltype(uiEntry_)>("KsRecipeUI");
    ASSERT_NE(uiEntry_, nullptr);
  }
  // Hands out a configured block that is not yet enabled, so a test can still change UISetup or
  // the filter before the first start. The object is passed to track(), and the caller only gets a
  // reference to it.
  UIBlock& screen(UINT rows = 20, USINT window = 1) {
    UIBlock& b = track(std::make_unique<UIBlock>(), &uiEntry_);
    b->KsLink = &link_;
    b->UISetup.RecipeListSize = rows;
    b->UISetup.RecipeListScrollWindow = window;
    b->UIConnect = &b.ui();
    std::snprintf(b.ui().Recipe.Filter, sizeof b.ui().Recipe.Filter, "*.csv");
    return b;
  }
  // Writes n files numbered from 0, so files(50) gives a00.csv to a49.csv. Two digits keep name
  // order equal to number order, and the content "x" is the one byte that the size check relies
  // on. A pattern needs exactly one int conversion.
  void files(int n, const char* pattern = "a%02d.csv") {
    char name[32];
    for (int i = 0; i < n; ++i) {
      std::snprintf(name, sizeof name, pattern, i);
      writeFile(name, "x");
    }
  }
  // Cycles until the screen's status is back to IDLE or ERROR after a command.
  void settle(UIBlock& b, int cycles = 10) {
    // Cycles before it looks at the status: the screen still shows IDLE from before the command,
    // and a check up front would return without having run anything. When the cycles run out it
    // returns silently, so callers check the status themselves.
    for (int i = 0; i < cycles; ++i) {
      cycle();
      if (b.ui().Status == ksRECIPE_UI_STATUS_IDLE || b.ui().Status == ksRECIPE_UI_STATUS_ERROR) return;
    }
  }
  // A CSV block (handed out through `csvBlock` when given) and the screen, both active,
  // the list shown.
  UIBlock& activeScreen(UINT rows = 20, USINT window = 1, Csv** csvBlock = nullptr) {
    // The CSV block is enabled along with the screen because the screen does not become active
    // without a recipe block on its link. The check below is an EXPECT since gtest's ASSERT macros
    // only work in functions that return void; a failure is recorded and the test goes on.
    Csv& c = csv();
    if (csvBlock != nullptr) *csvBlock = &c;
    c->Enable = 1;
    UIBlock& b = screen(rows, window);
    b->Enable = 1;
    for (int i = 0; i < 10 && !b->Active; ++i) cycle();
    EXPECT_TRUE(b->Active);
    cycle();
    return b;
  }
  // A second file device "OTHER" in a new folder `dir` (a mkdtemp pattern) holding one
  // recipe, z.csv.
  static void otherDevice(char* dir) {
    // mkdtemp replaces the X characters in the caller's own buffer, so dir must be a writable
    // array. Afterwards it holds the real path, which the tests use again to remove the folder.
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(zr_file_device_set("OTHER", dir), 0u);
    std::ofstream(std::string(dir) + "/z.csv") << "z";
  }
  // Copies the rows into strings so that a whole page can be compared at once. rows must not
  // exceed 20, the number of rows in the structure.
  static std::vector<std::string> names(UIBlock& b, int rows = 20) {
    std::vector<std::string> out;
    for (int j = 0; j < rows; ++j) out.push_back(b.list().Names[j]);
    return out;
  }
  void (*uiEntry_)(KsRecipeUI_typ*) = nullptr;
};

// The whole path through the module: waiting for the recipe block, the first listing,
// paging, and a confirmed delete of a signed recipe.
TEST_F(RecipeScreen, ListsPagesAndDeletesASignedRecipeAfterConfirmation) {
  // Loaded before the CSV block is created, so that the block starts with auditing configured; the
  // delete further down is then expected to raise an event.
  ASSERT_EQ(zr_config_load_text("[Line1/kest.Recipe.Csv]\nAuditing/Type : DINT = 1\n"), 0);
  auto events = zrtest::findAs<kest::IEventService>("kest.Com.Event");
  AuditCount audit;
  events->subscribe(&audit);
  files(50);
  writeFile("a00.csv.ksrecipesgn", "s");
  writeFile("a00.csv.tmp", "t");  // what a cut save leaves
  writeFile("a00.csv.BAK", "b");
  UIBlock& b = screen();
  b->UISetup.Confirmation.RecipeDelete = 1;
  b->UISetup.AutoLoadHeader = 1;
  // Removes the "*.csv" filter set by screen(). That filter alone would have hidden the signature,
  // temporary and backup files; without it, the screen itself has to leave them out.
  b->UIConnect->Recipe.Filter[0] = '\0';
  b->Enable = 1;
  // No CSV block exists yet, so the screen can only wait: it reports an information status and
  // stays inactive until the block created below becomes available.
  cycle(3);
  EXPECT_EQ(b->StatusID, ksRECIPE_INF_WAIT_RECIPE_FB);
  EXPECT_FALSE(b->Active);
  Csv& c = csv();
  c->Enable = 1;
  for (int i = 0; i < 10 && !b->Active; ++i) cycle();
  ASSERT_TRUE(b->Active);
  cycle();
  EXPECT_EQ(b->StatusID, 0);
  EXPECT_STREQ(b.list().Names[0], "a00.csv");
  EXPECT_STREQ(b.list().Names[1], "a01.csv") << "no signature, temporary or backup row";
  // The last selectable row of the page, not of the whole list: 50 entries on 20 rows give 19.
  EXPECT_EQ(b.list().MaxSelection, 19u);
  // The range is a percentage counted from the end of the list. With 50 entries and rows 0 to 19
  // shown, 30 entries lie below the page: 100 * 30 / 50 = 60 for the start, and 100 for the end as
  // nothing lies above.
  EXPECT_FLOAT_EQ(b.list().RangeStart, 60.0f);
  EXPECT_FLOAT_EQ(b.list().RangeEnd, 100.0f);
  EXPECT_EQ(b.list().Sizes[0], 1u);
  EXPECT_EQ(std::strlen(b.list().LastModified[0]), 19u);
  EXPECT_EQ(b.ui().MessageBox.LayerStatus, 1u);
  EXPECT_EQ(b.ui().DefaultLayerStatus, 0u);

  // With a scroll window of 1, row 18 is the lowest row the selection reaches while entries remain
  // below. The first StepDown moves 17 to 18; the second keeps 18 and scrolls the list by one
  // instead.
  b.list().SelectedIndex = 17;
  b.list().StepDown = 1;
  cycle();
  EXPECT_EQ(b.list().SelectedIndex, 18u);
  b.list().StepDown = 1;
  cycle();
  EXPECT_EQ(b.list().SelectedIndex, 18u);
  EXPECT_STREQ(b.list().Names[0], "a01.csv") << "first 1";
  b.list().StepUp = 1;  // back within the top margin: scrolls back to first 0
  b.list().SelectedIndex = 1;
  cycle();
  EXPECT_STREQ(b.list().Names[0], "a00.csv");
  // Row 18 is already at the bottom margin, so PageDown scrolls at once, by 18 entries from first
  // 0 to first 18.
  b.list().SelectedIndex = 18;
  b.list().PageDown = 1;
  cycle();
  EXPECT_STREQ(b.list().Names[0], "a18.csv") << "first 18";

  // Back to the top, then delete row 0 after the dialog.
  b.list().SelectedIndex = 0;
  b.list().PageUp = 1;
  cycle();
  EXPECT_STREQ(b.list().Names[0], "a00.csv");
  b.ui().Recipe.Delete = 1;
  cycle();
  EXPECT_EQ(b.ui().MessageBox.Type, ksRECIPE_UI_MSG_CONFIRM_DELETE);
  // The two layer values change together: 1 and 0 while no dialog is open, 0 and 2 while it is.
  // Both are checked again after the delete to see that the dialog closed and the screen
  // underneath is usable.
  EXPECT_EQ(b.ui().MessageBox.LayerStatus, 0u);
  EXPECT_EQ(b.ui().DefaultLayerStatus, 2u);
  // The file is removed only after this confirmation. Two cycles later the status is DELETE, which
  // shows that the job has started, and settle() then waits for its end.
  b.ui().MessageBox.Confirm = 1;
  cycle(2);
  EXPECT_EQ(b.ui().Status, ksRECIPE_UI_STATUS_DELETE);
  settle(b);
  EXPECT_EQ(b.ui().Status, ksRECIPE_UI_STATUS_IDLE);
  EXPECT_EQ(readFile("a00.csv"), "<missing>");
  EXPECT_EQ(readFile("a00.csv.ksrecipesgn"), "<missing>");
  // The recipe and its signature are two files, yet their removal counts as a single event.
  EXPECT_EQ(audit.events, 1) << "one Delete audit event";
  EXPECT_STREQ(b.list().Names[0], "a01.csv");
  EXPECT_STREQ(b.list().Names[19], "a20.csv");
  // 49 entries are left and the page starts at the first, so 49 - 20 = 29 lie below it: about 59.2
  // percent.
  EXPECT_FLOAT_EQ(b.list().RangeStart, 100.0f * 29 / 49);
  EXPECT_EQ(b.ui().MessageBox.LayerStatus, 1u);
  EXPECT_EQ(b.ui().DefaultLayerStatus, 0u);
  EXPECT_TRUE(b.guardIntact());
  // audit is a local object, so the service has to let go of it before the test returns.
  events->unsubscribe(&audit);
}

// A size of 0 or above 20 pages 20 rows and never writes past the screen structure.
TEST_F(RecipeScreen, AListSizeOutOfRangeGivesTwentyRowsAndAWarning) {
  files(30);
  Csv& c = csv();
  c->Enable = 1;
  for (UINT size : {0u, 21u, 50u}) {
    SCOPED_TRACE(size);
    // Empties the diagnostic log so that the record count below covers this pass alone. Exactly
    // one record is expected although the block has run several cycles by then.
    zr_diag_clear();
    UIBlock& b = screen(size, 50);
    b->Enable = 1;
    for (int i = 0; i < 10 && !b->Active; ++i) cycle();
    ASSERT_TRUE(b->Active);
    cycle();
    EXPECT_EQ(b->StatusID, ksRECIPE_WRN_LIST_SIZE);
    auto logged = zrtest::diagRecords(ksRECIPE_WRN_LIST_SIZE);
    ASSERT_EQ(logged.size(), 1u);
    ASSERT_GE(logged[0].arg_count, 2u);  // "-", then the size
    // The logged value is the size as configured, such as 50, and not the 20 rows used in its
    // place.
    EXPECT_EQ(logged[0].args[1].kind, ZR_DIAG_ARG_UINT);
    EXPECT_EQ(logged[0].args[1].u, size);
    EXPECT_EQ(b.list().MaxSelection, 19u);
    EXPECT_STREQ(b.list().Names[19], "a19.csv");
    // The window is held below the rows: paging down from the last row scrolls by one.
    b.list().SelectedIndex = 19;
    b.list().StepDown = 1;
    cycle();
    EXPECT_STREQ(b.list().Names[0], "a01.csv");
    EXPECT_TRUE(b.guardIntact());
    // Each pass disables its screen and waits until its internal reference is zero, so the next
    // size starts with no earlier screen still at work on the link.
    b->Enable = 0;
    cycle(10);
    EXPECT_EQ(b->Internal[0], 0u) << "recycled";
  }
}

TEST_F(RecipeScreen, FewerEntriesThanRowsLeaveTheRestEmpty) {
  files(3);
  UIBlock& b = activeScreen();
  // With fewer entries than rows the entries set the limit: 3 files give 2, so the selection
  // cannot reach an empty row. The whole list is visible, hence the range from 0 to 100.
  EXPECT_EQ(b.list().MaxSelection, 2u);
  EXPECT_EQ(names(b, 4), (std::vector<std::string>{"a00.csv", "a01.csv", "a02.csv", ""}));
  EXPECT_FLOAT_EQ(b.list().RangeStart, 0.0f);
  EXPECT_FLOAT_EQ(b.list().RangeEnd, 100.0f);
  b.list().SelectedIndex = 2;
  b.list().StepDown = 1;
  cycle();
  EXPECT_EQ(b.list().SelectedIndex, 2u) << "held at the last entry";
}

TEST_F(RecipeScreen, PagingAtTheEndAndAtTheTop) {
  files(50);
  UIBlock& b = activeScreen();
  // The cases form one sequence and their order matters: the selected row is set anew for each,
  // but the first entry shown carries over. It runs 0, 18, 30, where 18 + 18 = 36 is held at 50 -
  // 20 = 30, then back to 12 and to 0, since 12 - 18 would be negative.
  struct Case {
    const char* what;
    UINT row;
    BOOL KsRecipeUIRecipeListType::*key;
    const char* firstName;  // row 0 after the step
    UINT rowAfter;
  } cases[] = {
      {"PageDown from 18 scrolls 18", 18, &KsRecipeUIRecipeListType::PageDown, "a18.csv", 18},
      {"PageDown from 18 up to first 30", 18, &KsRecipeUIRecipeListType::PageDown, "a30.csv", 18},
      {"at first 30 PageDown moves one row", 18, &KsRecipeUIRecipeListType::PageDown, "a30.csv", 19},
      {"StepDown on the last row stays", 19, &KsRecipeUIRecipeListType::StepDown, "a30.csv", 19},
      {"PageUp from 5 selects the window row", 5, &KsRecipeUIRecipeListType::PageUp, "a30.csv", 1},
      {"PageUp from 1 scrolls back 18", 1, &KsRecipeUIRecipeListType::PageUp, "a12.csv", 1},
      {"PageUp from 1 to the top", 1, &KsRecipeUIRecipeListType::PageUp, "a00.csv", 1},
      {"PageUp from 1 at first 0 selects row 0", 1, &KsRecipeUIRecipeListType::PageUp, "a00.csv", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b.list().SelectedIndex = c.row;
    b.list().*c.key = 1;
    cycle();
    EXPECT_STREQ(b.list().Names[0], c.firstName);
    EXPECT_EQ(b.list().SelectedIndex, c.rowAfter);
    // The screen clears the key itself in the call that handles it, so a key set once acts once.
    EXPECT_FALSE(b.list().*c.key);
  }
}

// A list that changes while the screen is idle (a file written behind it, then the
// operator's Refresh; the recipe block's device changed, which refreshes the screen by
// itself) shows on the page in the call that takes the new listing over: call by call,
// the status and the first three rows.
TEST_F(RecipeScreen, AListChangedWhileIdleShowsInTheCallThatTakesItOver) {
  files(2);
  char other[] = "/tmp/ksrecipe_ui_idle_XXXXXX";
  otherDevice(other);
  Csv* csvBlock = nullptr;
  UIBlock& b = activeScreen(20, 1, &csvBlock);
  Csv& c = *csvBlock;
  ASSERT_EQ(names(b, 3), (std::vector<std::string>{"a00.csv", "a01.csv", ""}));
  // Runs single cycles and writes one group per call, as in "4:a00.csv,a01.csv, ": the status,
  // then three rows, the last of them empty here. Comparing the whole string pins down the exact
  // call in which the page changes.
  auto trace = [&](int calls) {
    std::string out;
    for (int i = 0; i < calls; ++i) {
      cycle();
      out += std::to_string(b.ui().Status) + ":" + b.list().Names[0] + "," + b.list().Names[1] + "," +
             b.list().Names[2] + " ";
    }
    return out;
  };
  // The name sorts between the two present ones because '.' comes before 'a', so taking over the
  // new listing has to move a01.csv down a row, not just add one at the end.
  writeFile("a00a.csv", "x");
  EXPECT_EQ(trace(2), "0:a00.csv,a01.csv, 0:a00.csv,a01.csv, ") << "nothing asked: the page stays";
  b.ui().Recipe.Refresh = 1;
  // The second call already shows the new rows while the status is still 4; IDLE follows one call
  // later.
  EXPECT_EQ(trace(3), "4:a00.csv,a01.csv, 4:a00.csv,a00a.csv,a01.csv 0:a00.csv,a00a.csv,a01.csv ");
  std::strcpy(c.device, "OTHER");
  EXPECT_EQ(trace(4), "4:a00.csv,a00a.csv,a01.csv 4:z.csv,, 0:z.csv,, 0:z.csv,, ");
  EXPECT_EQ(std::system((std::string("rm -rf ") + other).c_str()), 0);
}

TEST_F(RecipeScreen, WithoutUIConnectTheBlockWarnsOnceAndRecovers) {
  files(2);
  UIBlock& b = activeScreen();
  b->UIConnect = nullptr;
  cycle(2);
  EXPECT_EQ(b->StatusID, ksRECIPE_WRN_MISSING_UICONNECT);
  EXPECT_TRUE(b->Active);
  // The missing pointer is a warning that does not deactivate the block. Once the pointer is back,
  // a single call clears the status without ErrorReset.
  b->UIConnect = &b.ui();
  cycle();
  EXPECT_EQ(b->StatusID, 0);
}

// Commands that fail before or in the viewer: the block's status and ERROR on the
// screen; operator names that would leave the device are refused before any file call.
TEST_F(RecipeScreen, CommandFailuresReachTheBlockAndTheScreen) {
  files(2);
  UIBlock& b = activeScreen();
  // Each arrange sets the inputs and raises the command in one go. The order counts for the last
  // two renames: they leave the selection alone and use row 0 as chosen by the "a/b" case.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int32_t status;
  } cases[] = {
      {"Save beyond the list", [&] { b.list().SelectedIndex = 5, b.ui().Recipe.Save = 1; }, ksRECIPE_ERR_INVALID_FILE_NAME},
      {"Refresh with sort order 7",
       [&] { b.ui().Recipe.SortOrder = static_cast<KsRecipeUISortOrderEnum>(7), b.ui().Recipe.Refresh = 1; },
       ksRECIPE_ERR_INVALID_SORT_ORDER},
      {"Create ../x", [&] { std::strcpy(b.ui().New.FileName, "../x"), b.ui().New.Create = 1; },
       ksRECIPE_ERR_INVALID_FILE_NAME},
      {"Create c:x", [&] { std::strcpy(b.ui().New.FileName, "c:x"), b.ui().New.Create = 1; },
       ksRECIPE_ERR_INVALID_FILE_NAME},
      {"Rename to a/b", [&] { b.list().SelectedIndex = 0, std::strcpy(b.ui().Recipe.NewFileName, "a/b"), b.ui().Recipe.Rename = 1; },
       ksRECIPE_ERR_RENAMING_FILE},
      {"Rename to a\\b", [&] { std::strcpy(b.ui().Recipe.NewFileName, "a\\b"), b.ui().Recipe.Rename = 1; },
       ksRECIPE_ERR_RENAMING_FILE},
      {"Rename to nothing", [&] { b.ui().Recipe.NewFileName[0] = '\0', b.ui().Recipe.Rename = 1; },
       ksRECIPE_ERR_RENAMING_FILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the sort order 7 of the second case, which would otherwise still be set for the
    // commands after it.
    b.ui().Recipe.SortOrder = ksRECIPE_UI_SORT_ASCENDING;
    c.arrange();
    settle(b);
    EXPECT_EQ(b->StatusID, c.status);
    EXPECT_EQ(b.ui().Status, ksRECIPE_UI_STATUS_ERROR);
    b->ErrorReset = 1;
    cycle();
    b->ErrorReset = 0;
    EXPECT_EQ(b.ui().Status, ksRECIPE_UI_STATUS_IDLE);
    EXPECT_EQ(b->StatusID, 0);
  }
  // Both files still have their names and their one byte, so none of the refused commands renamed
  // or overwrote them.
  EXPECT_EQ(readFile("a00.csv"), "x");
  EXPECT_EQ(readFile("a01.csv"), "x");
}

// A name that fills its whole field (no NUL) is read within the field: what follows it
// (here the Create flag, a control character) is no part of the name.
TEST_F(RecipeScreen, ANewNameFillingItsFieldIsReadWithinIt) {
  files(1);
  UIBlock& b = activeScreen();
  // Fills all 256 bytes and leaves no terminator, so code that looked for a NUL would run on into
  // the members behind the field.
  std::memset(b.ui().New.FileName, 'a', sizeof b.ui().New.FileName);
  b.ui().New.Create = 1;
  settle(b);
  // Only this one status is ruled out. With 256 letters the name exceeds the 255 bytes that common
  // Linux file systems accept, so the create may well end in a different error.
  EXPECT_NE(b->StatusID, ksRECIPE_ERR_INVALID_FILE_NAME) << "the name is the field's 256 letters";
}

TEST_F(RecipeScreen, CreateAsksToOverwriteAnExistingFileAndToCreateANewOne) {
  files(1);
  Csv& c = csv();
  c->Enable = 1;
  // Gives the recipe block a registered variable, so the files created below have a value to hold.
  regPar("main:speed")->Enable = 1;
  UIBlock& b = screen();
  b->UISetup.Confirmation.RecipeCreate = 1;
  b->UISetup.Confirmation.RecipeSave = 1;
  b->Enable = 1;
  for (int i = 0; i < 10 && !b->Active; ++i) cycle();
  ASSERT_TRUE(b->Active);
  // The names carry no extension. "a00" is completed to a00.csv, which exists, so the question is
  // about overwriting; "n1" leads to n1.csv, which does not, so it is about creating.
  struct Case {
    const char* name;
    KsRecipeUIMessageEnum question;
  } cases[] = {{"a00", ksRECIPE_UI_MSG_CONFIRM_SAVE}, {"n1", ksRECIPE_UI_MSG_CONFIRM_CREATE}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::strcpy(b.ui().New.FileName, k.name);
    b.ui().New.Create = 1;
    // Waits for the question to appear, six cycles at most. This relies on the message type being
    // back at NONE after the previous case; a leftover type would end the loop at once.
    for (int i = 0; i < 6 && b.ui().MessageBox.Type == ksRECIPE_UI_MSG_NONE; ++i) cycle();
    EXPECT_EQ(b.ui().MessageBox.Type, k.question);
    b.ui().MessageBox.Confirm = 1;
    cycle(2);
    settle(b);
    EXPECT_EQ(b.ui().Status, ksRECIPE_UI_STATUS_IDLE);
    EXPECT_EQ(b->StatusID, 0);
  }
  EXPECT_NE(readFile("n1.csv"), "<missing>");
  // The new file is in the list although no Refresh was given: the create brings the listing up to
  // date itself.
  EXPECT_STREQ(b.list().Names[1], "n1.csv");
}

TEST_F(RecipeScreen, ChangingTheRecipeBlocksDeviceRefreshesTheList) {
  files(2);
  char other[] = "/tmp/ksrecipe_ui_other_XXXXXX";
  otherDevice(other);
  Csv* csvBlock = nullptr;
  UIBlock& b = activeScreen(20, 1, &csvBlock);
  Csv& c = *csvBlock;
  EXPECT_STREQ(b.list().Names[0], "a00.csv");
  // Overwrites the text of the device name in place; no command is given to the screen, which has
  // to notice the change through the recipe block.
  std::strcpy(c.device, "OTHER");
  settle(b);
  cycle(2);
  EXPECT_STREQ(b.list().Names[0], "z.csv");
  EXPECT_STREQ(b.list().Names[1], "");
  EXPECT_EQ(std::system((std::string("rm -rf ") + other).c_str()), 0);
}

TEST_F(RecipeScreen, TheSelectedFilesHeaderIsPreviewed) {
  Csv& c = csv();
  c->Enable = 1;
  // The header text is set before the save so that it ends up in r1.csv; the preview can then only
  // get "Batch 7" by way of that file or the block's header.
  std::strcpy(c.header.Name, "Batch 7");
  std::strcpy(c.file, "r1");
  UIBlock& b = screen();
  b->UISetup.AutoLoadHeader = 1;
  b->Enable = 1;
  cycle(3);
  c->Save = 1;
  cycle(5);
  c->Save = 0;
  // The file was saved after the screen had started, so it needs a new listing. The selection is
  // still row 0 from the zeroed structure, which makes r1.csv the selected file; the three further
  // cycles leave time for its header to be read.
  b.ui().Recipe.Refresh = 1;
  settle(b);
  cycle(3);
  EXPECT_STREQ(b.list().Names[0], "r1.csv");
  EXPECT_STREQ(b.ui().Recipe.Header.Name, "Batch 7");
}

// ---- faceplate ----

kest::FaceplateHandler handlerOf(const char* instance, uint32_t* argument) {
  // Searches the recorded faceplate calls for the first successful connect of this instance and
  // returns its handler. argument is written only on a match, and a null result means that no such
  // connect was recorded.
  for (uint32_t i = 0; i < zr_faceplate_count(); ++i) {
    zr_faceplate_call c;
    zr_faceplate_get(i, &c);
    if (c.kind == ZR_FACEPLATE_CONNECT && c.status == 0 && std::strcmp(c.a, instance) == 0) {
      *argument = c.argument;
      // The record keeps the handler as a plain number, so it goes through uintptr_t to become a
      // function pointer again.
      return reinterpret_cast<kest::FaceplateHandler>(static_cast<uintptr_t>(c.handler));
    }
  }
  return nullptr;
}

// Plays one faceplate request by calling the handler directly. The writer is new for each call, so
// the returned text holds this reply alone.
std::string ask(kest::FaceplateHandler h, const char* query, uint32_t argument) {
  zrtest::TextWriter w;
  zrtest::QueryReader q(query);
  h(nullptr, w, q, argument);
  return w.text;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa". The "ID=[" pieces counted below cannot overlap.
size_t count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST_F(RecipeScreen, TheFaceplateDescribesTheScreenAndWritesEveryRow) {
  files(3);
  UIBlock& b = activeScreen(5);
  uint32_t argument = 0;
  kest::FaceplateHandler h = handlerOf("Line1.KsRecipeUI", &argument);
  ASSERT_NE(h, nullptr);
  const std::string init = ask(h, "FBinit", argument);
  // The comparison covers the order as well as the set of types.
  EXPECT_EQ(zrtest::topIds(init),
            (std::vector<std::string>{"KsRecipeUI", "KsComIdentType", "KsRecipeUISetupType", "KsRecipeUIConnectType",
                                      "KsRecipeInfoType", "KsRecipeUISetupConfirmType", "KsRecipeUIStatusEnum",
                                      "KsRecipeUIRecipeType", "KsRecipeUINewType", "KsRecipeUIMessageBoxType",
                                      "KsRecipeDiagType", "KsRecipeUIRecipeListType", "KsRecipeUISortOrderEnum",
                                      "KsRecipeUIHeaderType", "KsRecipeUIMessageEnum", "KsRecipeStatusIDType",
                                      "KsRecipeErrorEnum", "KsComSeveritiesEnum"}));
  // The default is 20 although this screen was set up with 5: the description gives the type's
  // default, not the current value.
  EXPECT_NE(init.find("ID=RecipeListSize DT=UINT Default=20"), std::string::npos);
  EXPECT_NE(init.find("ID=RecipeListScrollWindow DT=USINT Default=1"), std::string::npos);
  EXPECT_NE(init.find("ID=Names DT=STRING[0..19]"), std::string::npos);
  const std::string values = ask(h, "FBcyclic", argument);
  const size_t names = values.find("ID=struc_2->Recipe.List.Names");
  const size_t sizes = values.find("ID=struc_2->Recipe.List.Sizes");
  const size_t times = values.find("ID=struc_2->Recipe.List.LastModified");
  // A fatal check, because substr() throws when its start is npos, and the differences between the
  // positions below would mean nothing.
  ASSERT_TRUE(names != std::string::npos && sizes != std::string::npos && times != std::string::npos);
  // Cutting the text from one array's start to the next one's keeps the count to a single array.
  EXPECT_EQ(count(values.substr(names, sizes - names), "ID=["), 20u) << "all 20 rows, not only the 5 shown";
  EXPECT_EQ(count(values.substr(sizes, times - sizes), "ID=["), 20u);
  EXPECT_EQ(count(values.substr(times, values.find("ID=Load", times) - times), "ID=["), 20u);
  EXPECT_NE(values.find("a02.csv"), std::string::npos);
  b->UIConnect = nullptr;
  // No cycle runs between clearing the pointer and this request, so the handler itself has to see
  // the null pointer and write an error text in place of the structure.
  const std::string missing = ask(h, "FBcyclic", argument);
  EXPECT_NE(missing.find("Invalid Pointer"), std::string::npos);
  EXPECT_NE(missing.find("pFB->UIConnect Pointer is 0"), std::string::npos);
  EXPECT_NE(missing.find("ID=Info"), std::string::npos) << "the other elements are still written";
  b->UIConnect = &b.ui();
}

}  // namespace
}  // namespace recipeblocks
