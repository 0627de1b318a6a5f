// The library's public values, pinned once: every status of KsComErrorEnum and every
// value of the shared enumerations. The other tests use the names; a changed value fails
// here, and the statuses shared with the framework's block runner must stay its codes.
#include <gtest/gtest.h>
#include <cstdint>
#include "KsCom.h"
#include "kest/Status.hpp"

namespace {

// Three independent tests walk tables of a name, the actual value and the expected number, and
// need no platform or loaded module. The first pins the statuses to literals and the second
// compares five of them with the framework's constants, so together they tie those framework codes
// to fixed numbers as well. The third pins scopes, screen states, severities and facilities. Both
// numbers are held as int64_t, so negative statuses and the undefined facility of -1 keep their
// sign.
struct Pinned {
  const char* name;
  int64_t value;
  int64_t expected;
};

TEST(KsComHeader, StatusesAreTheLibrarysNumbers) {
  // The literals pass through int32_t because the statuses are negative as signed 32-bit numbers.
  // Without the cast, 0xC0910108u would stay 3230728456 in the 64-bit field and could not equal
  // the status -1064238840. That word carries severity 3 in its top two bits, facility 145 from
  // bit 16 and code 264 in its low half.
  const Pinned statuses[] = {
      {"ksCOM_NO_ERROR", ksCOM_NO_ERROR, 0},
      {"ksCOM_ERR_ACTIVATION", ksCOM_ERR_ACTIVATION, static_cast<int32_t>(0xC0910001u)},
      {"ksCOM_ERR_KSLINK_NULL", ksCOM_ERR_KSLINK_NULL, static_cast<int32_t>(0xC0910002u)},
      {"ksCOM_ERR_KSLINK_INVALID", ksCOM_ERR_KSLINK_INVALID, static_cast<int32_t>(0xC0910003u)},
      {"ksCOM_ERR_KSLINK_CHANGED", ksCOM_ERR_KSLINK_CHANGED, static_cast<int32_t>(0xC0910004u)},
      {"ksCOM_ERR_KSLINK_CORRUPT", ksCOM_ERR_KSLINK_CORRUPT, static_cast<int32_t>(0xC0910005u)},
      {"ksCOM_ERR_LINK_NOT_POSSIBLE", ksCOM_ERR_LINK_NOT_POSSIBLE, static_cast<int32_t>(0xC0910100u)},
      {"ksCOM_ERR_FILE_SYSTEM", ksCOM_ERR_FILE_SYSTEM, static_cast<int32_t>(0xC0910101u)},
      {"ksCOM_ERR_INVALID_FILE_DEV", ksCOM_ERR_INVALID_FILE_DEV, static_cast<int32_t>(0xC0910102u)},
      {"ksCOM_ERR_INVALID_FILE_NAME", ksCOM_ERR_INVALID_FILE_NAME, static_cast<int32_t>(0xC0910103u)},
      {"ksCOM_ERR_NO_CONFIG_IMPORT", ksCOM_ERR_NO_CONFIG_IMPORT, static_cast<int32_t>(0xC0910104u)},
      {"ksCOM_ERR_MISSING_UICONNECT", ksCOM_ERR_MISSING_UICONNECT, static_cast<int32_t>(0xC0910105u)},
      {"ksCOM_ERR_CONFIG_IMPORT_ERR", ksCOM_ERR_CONFIG_IMPORT_ERR, static_cast<int32_t>(0xC0910106u)},
      {"ksCOM_ERR_WRONG_FILTER_STRING", ksCOM_ERR_WRONG_FILTER_STRING, static_cast<int32_t>(0xC0910107u)},
      {"ksCOM_ERR_COMPONENT_NOT_FOUND", ksCOM_ERR_COMPONENT_NOT_FOUND, static_cast<int32_t>(0xC0910108u)},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports each changed value. The
  // streamed name tells the rows apart, since they fail at the same source line.
  for (const Pinned& p : statuses) EXPECT_EQ(p.value, p.expected) << p.name;
}

TEST(KsComHeader, StatusesOfTheBlockRunnerAreTheFrameworksCodes) {
  // The expected side is the framework's constant instead of a literal, so a number changed on one
  // side alone fails here.
  const Pinned shared[] = {
      {"ksCOM_ERR_ACTIVATION", ksCOM_ERR_ACTIVATION, kest::Code::ERR_ACTIVATION},
      {"ksCOM_ERR_KSLINK_NULL", ksCOM_ERR_KSLINK_NULL, kest::Code::ERR_KSLINK_NULL},
      {"ksCOM_ERR_KSLINK_INVALID", ksCOM_ERR_KSLINK_INVALID, kest::Code::ERR_KSLINK_INVALID},
      {"ksCOM_ERR_KSLINK_CHANGED", ksCOM_ERR_KSLINK_CHANGED, kest::Code::ERR_KSLINK_CHANGED},
      {"ksCOM_ERR_KSLINK_CORRUPT", ksCOM_ERR_KSLINK_CORRUPT, kest::Code::ERR_KSLINK_CORRUPT},
  };
  for (const Pinned& p : shared) EXPECT_EQ(p.value, p.expected) << p.name;
}

TEST(KsComHeader, EnumerationsAreTheInterfacesNumbers) {
  // Facility numbers have gaps, such as 99 to 103 and 105 to 144, so a row states its number
  // outright and nothing may be derived from its position.
  const Pinned values[] = {
      {"ksCOM_CONFIG_SCOPE_COMPONENT", ksCOM_CONFIG_SCOPE_COMPONENT, 0},
      {"ksCOM_CONFIG_SCOPE_BRANCH", ksCOM_CONFIG_SCOPE_BRANCH, 1},
      {"ksCOM_LOGGERUI_IDLE", ksCOM_LOGGERUI_IDLE, 0},
      {"ksCOM_LOGGERUI_REFRESH", ksCOM_LOGGERUI_REFRESH, 1},
      {"ksCOM_LOGGERUI_ERROR", ksCOM_LOGGERUI_ERROR, 2},
      {"ksCOM_SEV_SUCCESS", ksCOM_SEV_SUCCESS, 0},
      {"ksCOM_SEV_INFORMATIONAL", ksCOM_SEV_INFORMATIONAL, 1},
      {"ksCOM_SEV_WARNING", ksCOM_SEV_WARNING, 2},
      {"ksCOM_SEV_ERROR", ksCOM_SEV_ERROR, 3},
      {"ksCOM_FAC_UNDEFINED", ksCOM_FAC_UNDEFINED, -1},
      {"ksCOM_FAC_ZRCORE", ksCOM_FAC_ZRCORE, 0},
      {"ksCOM_FAC_SAFETY1", ksCOM_FAC_SAFETY1, 1},
      {"ksCOM_FAC_SAFETY2", ksCOM_FAC_SAFETY2, 2},
      {"ksCOM_FAC_YDN1", ksCOM_FAC_YDN1, 96},
      {"ksCOM_FAC_YDN2", ksCOM_FAC_YDN2, 97},
      {"ksCOM_FAC_YDNAXIS", ksCOM_FAC_YDNAXIS, 98},
      {"ksCOM_FAC_YDNAXESGROUP", ksCOM_FAC_YDNAXESGROUP, 99},
      {"ksCOM_FAC_YDNBOLUDGROUP", ksCOM_FAC_YDNBOLUDGROUP, 103},
      {"ksCOM_FAC_DUNAK", ksCOM_FAC_DUNAK, 105},
      {"ksCOM_FAC_KEST_INTERNAL", ksCOM_FAC_KEST_INTERNAL, 144},
      {"ksCOM_FAC_KEST_CORE", ksCOM_FAC_KEST_CORE, 145},
      {"ksCOM_FAC_KEST_INFRASTRUCTURE", ksCOM_FAC_KEST_INFRASTRUCTURE, 146},
      {"ksCOM_FAC_KEST_MECHATRONIC", ksCOM_FAC_KEST_MECHATRONIC, 147},
      {"ksCOM_FAC_KEST_INDUSTRY", ksCOM_FAC_KEST_INDUSTRY, 148},
  };
  for (const Pinned& p : values) EXPECT_EQ(p.value, p.expected) << p.name;
}

}  // namespace
