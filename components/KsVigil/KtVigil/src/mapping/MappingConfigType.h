/* The IEC structure of the mapping configuration block: up to 20 actions of one
 * mapping, each a type number and the text it needs (the reaction of a "Reaction" or
 * "EscalateReaction", the alarm of a "Replace", "Aggregate" or "AggregateLocal").
 * Action numbers: 0 none, 1 Reaction, 2 Escalate, 3 EscalateReaction, 4 Replace,
 * 5 SendMessage, 6 Remain, 7 Aggregate, 8 AggregateLocal; the enumeration names the
 * first seven, 7 and 8 pass as numbers. Laid out by the host ABI rule (STRING[255] is
 * 256 characters), checked below for both targets. */
#ifndef KTVIGIL_MAPPING_CONFIG_TYPE_H
#define KTVIGIL_MAPPING_CONFIG_TYPE_H
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define KTVIGIL_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define KTVIGIL_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

/* 32 bits in both languages; in C++ with that type fixed, so that the numbers 7 and 8
 * (and any other a block holds) are values of it. */
#ifdef __cplusplus
typedef enum KsVigilActionEnum : int32_t {
#else
typedef enum KsVigilActionEnum {
#endif
  ksVIGIL_ACT_NONE = 0,
  ksVIGIL_ACT_REACTION = 1,
  ksVIGIL_ACT_ESCALATE_ALARM = 2,
  ksVIGIL_ACT_ESCALATE_REACTION = 3,
  ksVIGIL_ACT_REPLACE_ALARM = 4,
  ksVIGIL_ACT_SEND_MESSAGE = 5,
  ksVIGIL_ACT_REMAIN = 6
} KsVigilActionEnum;

#define KSVIGIL_MAPPING_ACTIONS 20
#define KSVIGIL_ACTION_NAME_LENGTH 255

typedef struct KsVigilActionConfigType {
  KsVigilActionEnum Type;
  char Name[KSVIGIL_ACTION_NAME_LENGTH + 1];
} KsVigilActionConfigType;

typedef struct KsVigilMappingConfigType {
  KsVigilActionConfigType Action[KSVIGIL_MAPPING_ACTIONS];
} KsVigilMappingConfigType;

KTVIGIL_STATIC_ASSERT(sizeof(KsVigilActionEnum) == 4, "an IEC enumeration is 32 bits");
KTVIGIL_STATIC_ASSERT(offsetof(KsVigilActionConfigType, Name) == 4, "Name follows Type");
KTVIGIL_STATIC_ASSERT(sizeof(KsVigilActionConfigType) == 260, "Type and STRING[255]");
KTVIGIL_STATIC_ASSERT(sizeof(KsVigilMappingConfigType) == 5200, "20 actions");

#ifdef __cplusplus
}
#endif
#undef KTVIGIL_STATIC_ASSERT
#endif
