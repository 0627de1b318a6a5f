// iec_str2double: the accepted syntax, and failures that leave the output unchanged.
#include <gtest/gtest.h>
#include "zr/iec.h"

// Runs a table of texts through iec_str2double, checking both the answer and the output for each,
// then tries a null text and a null output.
TEST(IecStr2Double, AcceptedAndRefusedTexts) {
  struct Case { const char* text; bool ok; double value; };
  // The two range limits differ: 1e-400 is too small and is accepted as 0, while 1e400 is too
  // large and is refused.
  const Case cases[] = {
      {"12", true, 12},        {"-12", true, -12},     {"4294967296", true, 4294967296.0},
      {"1.5", true, 1.5},      {" 5", true, 5},        {"5\t ", true, 5},
      {"+3", true, 3},         {".5", true, 0.5},      {"5.", true, 5},
      {"1e3", true, 1000},     {"-1.5E-2", true, -0.015}, {"1e-400", true, 0},
      {"abc", false, 0},       {"0x10", false, 0},     {"", false, 0},
      {" ", false, 0},         {"-", false, 0},        {".", false, 0},
      {"1,5", false, 0},       {"1e", false, 0},       {"1e+", false, 0},
      {"1e400", false, 0},     {"inf", false, 0},      {"nan", false, 0},
      {"1 2", false, 0},       {"12abc", false, 0},    {"--1", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects 777, so a refused text that wrote anything, even 0, would show.
    LREAL v = 777.0;
    EXPECT_EQ(iec_str2double(c.text, &v) == 0, c.ok) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 777.0) << '"' << c.text << '"';
  }
  LREAL v = 1;
  EXPECT_NE(iec_str2double(nullptr, &v), 0);
  EXPECT_NE(iec_str2double("1", nullptr), 0);
}
