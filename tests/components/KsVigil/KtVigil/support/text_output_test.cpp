// The text output stream's forms and the named text arguments read from attached values.
#include <gtest/gtest.h>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include "session/KeyValueContainer.hpp"
#include "support/KeyValueTextArguments.hpp"
#include "support/StringOStream.hpp"
#include "support/VigilStatus.hpp"
#include "zr/sim/reset.h"

namespace {

using kest::KsAlarm::StringOStream;

class StringSink final : public kest::Storage::IOutStream {
 public:
  // The data comes with a length and need not end in a zero byte, so it is appended by length.
  // Pieces from several calls join up in the order written.
  void write(const void* data, unsigned long length) override {
    text.append(static_cast<const char*>(data), length);
    ++writes;
  }
  void flush() override {}
  std::string text;
  uint32_t writes = 0;
};

// The text is copied while the stream still exists, so output that reached the sink only in the
// stream's destructor would be missing from the result.
template <class F>
std::string written(F f) {
  StringSink sink;
  StringOStream out(sink);
  f(out);
  return sink.text;
}

// The smallest signed values have no positive counterpart in their own type, so a plain negation
// before printing digits would overflow. Zero must still give one digit, in decimal and in hex.
TEST(StringOStream, NumbersAtTheirLimits) {
  struct Case {
    std::string got;
    const char* want;
  } cases[] = {
      {written([](StringOStream& o) { o << std::numeric_limits<int32_t>::min(); }), "-2147483648"},
      {written([](StringOStream& o) { o << std::numeric_limits<int32_t>::max(); }), "2147483647"},
      {written([](StringOStream& o) { o << uint32_t{0}; }), "0"},
      {written([](StringOStream& o) { o << std::numeric_limits<uint64_t>::max(); }), "18446744073709551615"},
      {written([](StringOStream& o) { o << std::numeric_limits<int64_t>::min(); }), "-9223372036854775808"},
      {written([](StringOStream& o) { o << 1.5; }), "1.500000e+00"},
      {written([](StringOStream& o) { o << -1.0e-300; }), "-1.000000e-300"},
      {written([](StringOStream& o) { o.writeHex(0); }), "0"},
      {written([](StringOStream& o) { o.writeHex(0xDEADBEEFu); }), "DEADBEEF"},
      {written([](StringOStream& o) { o << reinterpret_cast<const void*>(uintptr_t{0x1A2B}); }), "0x1A2B"},
      {written([](StringOStream& o) { o << static_cast<const char*>(nullptr); }), "(null)"},
      {written([](StringOStream& o) { o << kest::KsAlarm::Internal::LineEndingTag{}; }), "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(StringOStream, StatusWithFacilityAndSeverityNames) {
  // The status is 0xC090133A as an unsigned number: the low 16 bits, 0x133A, are the code 4922,
  // the 0x090 above them is facility 144, and the leading 0xC carries the error severity.
  EXPECT_EQ(written([](StringOStream& o) { o.writeStatus(kest::KsAlarm::VigilStatus::NOT_OPEN_FOR_READING); }),
            "(-1064299718) F: KEST_INTERNAL(144) S: Error C: 4922");
  EXPECT_EQ(written([](StringOStream& o) { o.writeStatus(0); }).substr(0, 4), "(0) ");
}

TEST(StringOStream, EscapesControlAndHighBytes) {
  // Byte 195 is negative where char is signed. It has to be treated as unsigned to give the two
  // digits C3 rather than a sign-extended value. The closing 0 ends the text for writeEscaped,
  // which gets no length.
  const char bytes[] = {97, 13, static_cast<char>(195), 0};
  EXPECT_EQ(written([&](StringOStream& o) { o.writeEscaped(bytes); }), "a\\x0D\\xC3");
  // Seven characters here have short escapes, while 0x7F has none and appears in hex. "~", 0x7E,
  // just below it, passes through unchanged. Carriage return, tested above, also takes the hex
  // form.
  EXPECT_EQ(written([](StringOStream& o) { o.writeEscaped("\n\b\t\a\f\v\"\\~\x7f"); }),
            "\\n\\b\\t\\a\\f\\v\\\"\\\\~\\x7F");
  EXPECT_EQ(written([](StringOStream& o) { o.writeEscaped(nullptr); }), "(null)");
  // Values outside 0 to 15 are clamped to the nearest digit: -1 gives '0' and 16 gives 'F'.
  EXPECT_EQ(kest::KsAlarm::charToHex(-1), '0');
  EXPECT_EQ(kest::KsAlarm::charToHex(16), 'F');
}

TEST(StringOStream, TimePointInThePattern) {
  // 2021-03-04 05:06:07.089 UTC
  const kest::KsAlarm::AlarmTimePoint t(kest::KsAlarm::Milliseconds(1614834367089LL));
  // The remainder of 89 milliseconds must be padded to three digits; printed as ".89" it would
  // read as 890.
  EXPECT_EQ(written([&](StringOStream& o) { o << kest::KsAlarm::Internal::FormattedTimepoint{t, "%F %T.%L"}; }),
            "2021-03-04 05:06:07.089");
}

// Records which setter the provider called and with what.
class RecordingArgument final : public kest::ITextArgument {
 public:
  void setBoolean(bool v) override { got = std::string("bool ") + (v ? "1" : "0"); }
  void setText(const char* t, uint32_t n) override { got = "text " + std::string(t, n); }
  void setFloat64(double v, const char* u, uint32_t n) override {
    got = "f64 " + std::to_string(v) + " " + std::string(u, n);
  }
  void setNone() override { got = "none"; }
  void setInt32(int32_t v, const char* u, uint32_t n) override {
    got = "i32 " + std::to_string(v) + " " + std::string(u, n);
  }
  void setUint32(uint32_t v, const char* u, uint32_t n) override {
    got = "u32 " + std::to_string(v) + " " + std::string(u, n);
  }
  // Differs from "none", so a provider that calls no setter at all can be told apart from one that
  // reports a missing value.
  std::string got = "unset";
};

TEST(KeyValueTextArguments, EachKindWithItsUnitAndMissingKeysHaveNoValue) {
  zr_platform_reset();
  kest::KsAlarm::KeyValueContainerBuffer values;
  values.attachUnitValue("Temperature", 87.5, "gTemp");
  // The literal's type picks the setter: the signed 3L arrives through setInt32 and the unsigned
  // 7UL through setUint32, each with its unit text.
  values.attachUnitValue("Count", 3L, "gCount");
  values.attachUnitValue("Speed", 7UL, "gSpeed");
  values.attachBoolean("Open", true);
  values.attachString("Who", "Line 1");
  kest::KsAlarm::KeyValueTextArgumentProvider provider(values);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Temperature", "f64 87.500000 gTemp"}, {"Count", "i32 3 gCount"}, {"Speed", "u32 7 gSpeed"},
      {"Open", "bool 1"}, {"Who", "text Line 1"}, {"Pressure", "none"}, {"Temp", "none"},
  };
  for (const auto& c : cases) {
    RecordingArgument arg;
    // The key is passed with its length and must match in full: "Temp" is a prefix of the attached
    // "Temperature" and still gets no value. A fresh argument per case keeps an earlier result
    // from hiding a missing call.
    provider.onArgument(c.first.data(), static_cast<uint32_t>(c.first.size()), arg);
    EXPECT_EQ(arg.got, c.second) << c.first;
  }
}

}  // namespace
