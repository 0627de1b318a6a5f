// MC_KV_GetErrorText through the loaded modules (the NC manager Orv10man, the motion
// library Orv10_MC, the drive-control library as the drive): the NC manager's built-in
// English texts answer the errors a user meets first, of the motion library (29200 to
// 29499) and of the drives (5001 to 5329 and the parameter errors), each with its text.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "mc_fixture.hpp"
#include "orv10/mc/mc_axis_error.h"

namespace {

using mctest::McFixture;

class McErrorTextScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    boot(1, Library::Module);
  }
  // The first line of the text of error `number` (the built-in English texts' element,
  // NUL-ended lines of 80).
  std::string text(uint16_t number) {
    auto get = reinterpret_cast<void (*)(MC_KV_GetErrorText_typ*)>(zr_module_symbol(mc, "MC_KV_GetErrorText"));
    EXPECT_NE(get, nullptr);
    if (get == nullptr) return {};
    char buf[320] = {};
    MC_KV_GetErrorText_typ b{};
    b.Format = 1;
    b.Columns = 80;
    b.DataLength = sizeof buf;
    b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf));
    b.ErrorRecord.Number = number;
    std::strcpy(b.TextModuleName, "$$TqbEtxEn");  // the built-in English texts
    b.Execute = 1;
    for (int i = 0; i < 200 && !b.Done && !b.Error; ++i) {
      get(&b);
      if (!b.Done && !b.Error) cycle();
    }
    EXPECT_TRUE(b.Done) << number << ": ErrorID " << b.ErrorID;
    std::string line(buf, strnlen(buf, 80));
    b.Execute = 0;
    get(&b);
    return line;
  }
};

TEST_F(McErrorTextScenario, BuiltInTextsOfTheMotionLibraryAndTheDrives) {
  const struct { uint16_t number; const char* text; } rows[] = {
      {29217, "Invalid input parameter"},
      {29207, "This movement type is currently not allowed"},
      {29226, "Drive error. Call MC_(KV_)ReadAxisError for details"},
      {5001, "Target position exceeds positive SW limit"},
      {5002, "Target position exceeds negative SW limit"},
      {1003, "Parameter cannot be written while loop control is active"}};
  for (const auto& r : rows) EXPECT_EQ(text(r.number), r.text) << r.number;
}

}  // namespace
