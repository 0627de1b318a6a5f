// What a recipe-file block's idle cycle must still see and write, for both formats:
// its header, category and device edited in place (the same storage, new letters) reach
// the recipe core in the next call, also where only the letters after a text's end or
// the date change, or a text grows past what was held; and the Info outputs that the
// application overwrites are written again in the next call, exactly as far as the
// block writes them (the bytes after the name's NUL are left alone).
#include <cstring>
#include <memory>
#include <string>
#include "recipe_module_fixture.hpp"

namespace recipeblocks {
namespace {

template <class B>
class InputChanges : public RecipeModule {
 protected:
  static constexpr bool kCsv = std::is_same<B, Csv>::value;

  B& active() {
    B& b = make();
    std::snprintf(b.header.Name, sizeof b.header.Name, "Batch7");
    std::snprintf(b.header.Version, sizeof b.header.Version, "V2");
    b->Enable = 1;
    cycle(2);
    EXPECT_TRUE(b->Active);
    return b;
  }
  B& make() {
    if constexpr (kCsv) return csv();
    else return xml();
  }
  kest::KsRecipe::HeaderInfo outbound() { return core()->info()->outbound(); }
};

using Formats = ::testing::Types<Csv, Xml>;
TYPED_TEST_SUITE(InputChanges, Formats);

TYPED_TEST(InputChanges, AHeaderEditedInPlaceReachesTheCoreInTheNextCall) {
  auto& b = this->active();
  ASSERT_NE(this->core(), nullptr);
  using Header = decltype(b.header);
  const struct {
    const char* what;
    void (*edit)(Header&);
    const char* name;
    const char* description;
    const char* version;
    UDINT created;
  } steps[] = {
      {"as set", [](Header&) {}, "Batch7", "", "V2", 0},
      {"one letter", [](Header& h) { h.Name[2] = 'X'; }, "BaXch7", "", "V2", 0},
      {"shorter", [](Header& h) { h.Name[1] = '\0'; }, "B", "", "V2", 0},
      {"only after the end", [](Header& h) { h.Name[3] = 'Q'; }, "B", "", "V2", 0},
      {"longer than held", [](Header& h) { std::strcpy(h.Name, "Batch7-with-a-longer-name"); },
       "Batch7-with-a-longer-name", "", "V2", 0},
      {"description", [](Header& h) { std::strcpy(h.Description, "first run"); }, "Batch7-with-a-longer-name",
       "first run", "V2", 0},
      {"version emptied", [](Header& h) { h.Version[0] = '\0'; }, "Batch7-with-a-longer-name", "first run", "", 0},
      {"date only", [](Header& h) { h.DateTime = 1234567; }, "Batch7-with-a-longer-name", "first run", "", 1234567},
      {"description's last letter", [](Header& h) { std::strcpy(h.Description, "first rum"); },
       "Batch7-with-a-longer-name", "first rum", "", 1234567},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.edit(b.header);
    b.call();
    const kest::KsRecipe::HeaderInfo out = this->outbound();
    EXPECT_EQ(out.name.str(), s.name);
    EXPECT_EQ(out.description.str(), s.description);
    EXPECT_EQ(out.version.str(), s.version);
    EXPECT_EQ(out.created, s.created);
    EXPECT_TRUE(this->core()->info()->getWriteHeader());
  }
  b->Header = nullptr;
  b.call();
  EXPECT_FALSE(this->core()->info()->getWriteHeader()) << "without a header";
  EXPECT_EQ(this->outbound().name.str(), "");
  b->Header = &b.header;
  b.call();
  EXPECT_TRUE(this->core()->info()->getWriteHeader()) << "the header back";
  EXPECT_EQ(this->outbound().name.str(), "Batch7-with-a-longer-name");
}

TYPED_TEST(InputChanges, ACategoryAndADeviceEditedInPlaceReachTheCoreInTheNextCall) {
  auto& b = this->active();
  ASSERT_NE(this->core(), nullptr);
  // Also edits at the first, fifth and ninth letters and ends there: the held text is
  // compared four letters a round.
  for (const char* category : {"dosing", "dosinG", "d", "", "mixing", "mixi", "mixing-tank-1", "mixing-tank-2",
                               "mixing-tank-", "mixing-t", "mixinG-t", "Mixing-t"}) {
    std::snprintf(b.category, sizeof b.category, "%s", category);
    b.call();
    EXPECT_EQ(this->core()->info()->getCategory(), category);
  }
  std::strcpy(b.device, "OTHER");
  b.call();
  EXPECT_EQ(this->core()->fileDevice(), "OTHER");
  b.device[4] = '1';
  b.call();
  EXPECT_EQ(this->core()->fileDevice(), "OTHE1");
  b.device[4] = '\0';
  b.call();
  EXPECT_EQ(this->core()->fileDevice(), "OTHE");
  b.device[1] = '\0';
  b.call();
  EXPECT_EQ(this->core()->fileDevice(), "O");
}

// Inputs whose storage ends with their NUL (under the address sanitizer, a letter read
// past an input's end is a fault), in every length around the held text's.
TYPED_TEST(InputChanges, InputsStoredToTheirEndAreReadNoFurther) {
  auto& b = this->active();
  ASSERT_NE(this->core(), nullptr);
  const std::string held = "mixing-t";
  for (size_t n = 0; n <= held.size() + 4; ++n) {
    const std::string text = n <= held.size() ? held.substr(0, n) : held + std::string(n - held.size(), 'x');
    std::unique_ptr<char[]> category(new char[n + 1]), device(new char[n + 2]);
    std::memcpy(category.get(), text.c_str(), n + 1);
    std::memcpy(device.get(), ("D" + text).c_str(), n + 2);
    for (const std::string& first : {held, std::string("D") + held}) {
      // The held texts first, then the input of this length in its own storage.
      std::snprintf(b.category, sizeof b.category, "%s", held.c_str());
      std::snprintf(b.device, sizeof b.device, "%s", first.c_str());
      b->Category = b.category;
      b->DeviceName = b.device;
      b.call();
      b->Category = category.get();
      b->DeviceName = device.get();
      b.call();
      EXPECT_EQ(this->core()->info()->getCategory(), text) << n;
      EXPECT_EQ(this->core()->fileDevice(), "D" + text) << n;
    }
  }
  b->Category = b.category;
  b->DeviceName = b.device;
}

TYPED_TEST(InputChanges, InfoOutputsOverwrittenByTheApplicationAreWrittenAgain) {
  auto& b = this->active();
  this->regPar("main:speed")->Enable = 1;
  this->cycle(2);
  b->Save = 1;
  for (int i = 0; i < 10 && !b->CommandDone; ++i) this->cycle();
  b->Save = 0;
  this->cycle();
  if (this->kCsv) {
    b->ErrorReset = 1;
    this->cycle();
    b->ErrorReset = 0;
    this->cycle();
  }
  b->Load = 1;
  for (int i = 0; i < 10 && !b->CommandDone; ++i) this->cycle();
  b->Load = 0;
  this->cycle();
  const std::string loaded = this->kCsv ? "r1.csv" : "r1.xml";
  ASSERT_EQ(std::string(b->Info.LastLoadedRecipe), loaded);
  const UDINT size = b->Info.FileSize;
  EXPECT_GT(size, 0u);

  char* name = b->Info.LastLoadedRecipe;
  const struct {
    const char* what;
    void (*edit)(char*);
  } edits[] = {
      {"one letter", [](char* n) { n[1] = 'X'; }},
      {"emptied", [](char* n) { n[0] = '\0'; }},
      {"cut", [](char* n) { n[2] = '\0'; }},
      {"its end overwritten", [](char* n) { n[6] = 'Z'; }},
      {"replaced", [](char* n) { std::strcpy(n, "other.csv"); }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    std::memset(name, '#', sizeof b->Info.LastLoadedRecipe);
    std::memcpy(name, loaded.c_str(), loaded.size() + 1);
    e.edit(name);
    const size_t end = loaded.size() + 1;
    const std::string after(name + end, sizeof b->Info.LastLoadedRecipe - end);
    b->Info.FileSize = 0;
    b->Info.PendingSync = 7;
    b.call();
    EXPECT_EQ(std::string(name), loaded);
    EXPECT_EQ(b->Info.FileSize, size);
    EXPECT_EQ(b->Info.PendingSync, 0u);
    EXPECT_EQ(std::string(name + end, sizeof b->Info.LastLoadedRecipe - end), after)
        << "only the name and its NUL are written";
  }
}

}  // namespace
}  // namespace recipeblocks
