// Status word: field extraction and the facility and severity names.
#include <gtest/gtest.h>
#include "kest/Status.hpp"
#include "zr/sim/reset.h"

using kest::Status;

// Status words are built from raw numbers and from named codes, then asked for facility, severity
// and code. The tests fix the layout: severity in the top two bits, facility from bit 16 upwards,
// code in the low 16 bits.
class StatusWord : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

struct FacilityCase { uint32_t word; const char* facility; const char* severity; };

TEST_F(StatusWord, FacilityAndSeverityNames) {
  const FacilityCase cases[] = {
      {0xC0910001u, "KEST_CORE", "Error"},
      {0x40920000u, "KEST_INFRASTRUCTURE", "Information"},
      {0x80620000u, "UNKNOWN", "Warning"},          // facility 98 is not named
      {0x00000000u, "ZRCORE", "Success"},
      {0xB0900000u, "KEST_INTERNAL", "Warning"},    // bits 28-29 set change nothing
      {0x00010000u, "SAFETY1", "Success"},
      {0x00600000u, "YDN1", "Success"},
      {0x00940000u, "KEST_INDUSTRY", "Success"},
  };
  // For 0xC0910001 the top two bits are 3, an Error, and the facility is 0x091; 0x80620000 has 2
  // on top, a Warning.
  for (const auto& c : cases) {
    Status s(static_cast<int32_t>(c.word));
    EXPECT_STREQ(s.facilityByName(), c.facility) << std::hex << c.word;
    EXPECT_STREQ(s.severityByName(), c.severity) << std::hex << c.word;
  }
}

TEST_F(StatusWord, WarningIsNegativeButNotAnError) {
  // Severity 2 already sets the sign bit, so failed() is true while isError() stays false.
  Status w(kest::Code::WRN_CONFIG_LOAD);
  EXPECT_TRUE(w.failed());
  EXPECT_FALSE(w.isError());
  EXPECT_EQ(w.severity(), 2u);
  EXPECT_TRUE(Status(kest::Code::ERR_ACTIVATION).isError());
}

TEST_F(StatusWord, PendingJobValueIsPositive) {
  Status p(kest::Code::JOB_PENDING);
  EXPECT_GT(p.word(), 0);
  EXPECT_FALSE(p.failed());
  EXPECT_EQ(p.facility(), 0u);
  EXPECT_EQ(p.code(), 0xFFFFu);
}
