// The values of the alarm library's public header: every status word and state of
// KsVigil.h, pinned here once.
#include <gtest/gtest.h>
#include <cstdint>
#include "KsVigil.h"

namespace {

// These numbers also leave the library as plain integers, in faceplate and view answers, so
// renumbering a constant changes what readers of those answers receive.
TEST(VigilHeader, StatusWordsAndStates) {
  struct Case {
    int32_t value;
    // The leading digit follows the kind in the name: C for ERR, 8 for WRN, 4 for INF.
    uint32_t word;
  } cases[] = {
      {ksVIGIL_NO_ERROR, 0},
      {ksVIGIL_ERR_ACTIVATION, 0xC0910001u},         {ksVIGIL_ERR_KSLINK_NULL, 0xC0910002u},
      {ksVIGIL_ERR_KSLINK_INVALID, 0xC0910003u},     {ksVIGIL_ERR_KSLINK_CHANGED, 0xC0910004u},
      {ksVIGIL_ERR_KSLINK_CORRUPT, 0xC0910005u},     {ksVIGIL_ERR_KSLINK_IN_USE, 0xC0910006u},
      {ksVIGIL_ERR_CONFIG_NULL, 0xC0910008u},        {ksVIGIL_ERR_CONFIG_INVALID, 0xC091000Du},
      {ksVIGIL_ERR_NAME_NULL, 0xC092E000u},          {ksVIGIL_ERR_NAME_EMPTY, 0xC092E001u},
      {ksVIGIL_WRN_MISSING_UICONNECT, 0x8092E003u},  {ksVIGIL_ERR_ALARM_NOT_ACTIVE, 0xC092E004u},
      {ksVIGIL_ERR_ALARM_NOT_SELECTED, 0xC092E005u}, {ksVIGIL_ERR_ACK_NOT_ALLOWED, 0xC092E006u},
      {ksVIGIL_ERR_INVALID_FILE_DEV, 0xC092E007u},   {ksVIGIL_INF_WAIT_CORE_FB, 0x4092E008u},
      {ksVIGIL_ERR_CORE_INST_EXISTS, 0xC092E009u},   {ksVIGIL_ERR_MEMORY_INIT, 0xC092E00Au},
      {ksVIGIL_ERR_WRITE_EXPORT_FILE, 0xC092E00Bu},  {ksVIGIL_ERR_NAME_NOT_FOUND, 0xC092E00Cu},
      {ksVIGIL_ERR_QUERY_NOT_FOUND, 0xC092E00Du},    {ksVIGIL_INF_QUERY_NO_DATA, 0x4092E00Eu},
      {ksVIGIL_WRN_ALARMS_NO_ACK, 0x8092E00Fu},
  };
  // The constants are signed, so a word such as 0xC0910001 is negative as int32_t; the cast lets
  // it be compared with its hexadecimal form.
  for (const Case& c : cases) EXPECT_EQ(static_cast<uint32_t>(c.value), c.word) << c.value;
  // The history view sends states as these numbers: a reset alarm goes from 1 to 2.
  EXPECT_EQ(ksVIGIL_STATE_NONE, 0);
  EXPECT_EQ(ksVIGIL_STATE_ACTIVE, 1);
  EXPECT_EQ(ksVIGIL_STATE_INACTIVE, 2);
  EXPECT_EQ(ksVIGIL_STATE_ACKNOWLEDGED, 3);
  EXPECT_EQ(ksVIGIL_STATE_UNACKNOWLEDGED, 4);
  // The same 3 stands in the top two bits of each ERR word above: 0xC0910001 >> 30 is 3.
  EXPECT_EQ(ksCOM_SEV_ERROR, 3);
  EXPECT_EQ(ksVIGIL_LIST_UI_STATUS_IDLE, 0);
  EXPECT_EQ(ksVIGIL_LIST_UI_STATUS_ERROR, 99);
}

}  // namespace
