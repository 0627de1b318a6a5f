/* The command link's records (see nc_link.h): its errors, the link record's table of one
 * 24-byte entry per NC object, the work record, and the words of the axis structure, of
 * the module and trace objects' records and of the elements that the link uses. */
#ifndef NC_LINK_REC_H
#define NC_LINK_REC_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_LINK_ERR_NO_OBJECTS   10652u
#define NC_LINK_ERR_NO_MEMORY    10901u
#define NC_LINK_ERR_IDLE_SEND    10906u
#define NC_LINK_ERR_NOT_EXCL     10910u
#define NC_LINK_ERR_NO_SLOT      10911u
#define NC_LINK_ERR_NO_COPY      10912u
#define NC_LINK_STARTUP_ERROR    10600u
#define NC_LINK_MARK1            0xBA98u
#define NC_LINK_MARK2            0xFEDCu
#define NC_LINK_IDLE_CODE        2u
#define NC_LINK_SLOTS            10u
#define NC_LINK_SWITCH_TICKS     401u   /* 4.01 s in system ticks */
#define NC_LINK_ENTRY_SIZE       24u
#define NC_LINK_HDR_SIZE         10u
#define NC_LINK_ALLOC_EXTRA      12332u /* header, alignment and the work record */

/* Axis-structure words of the link (ORV10AXIS_typ). */
#define LX_NO_COPY      1164u  /* u8 the tool works on the application's own structure */
#define LX_KEEP_MOVING  1165u  /* u8 the off command leaves a moving axis moving */
#define LX_COMMAND      1168u  /* u16 1 on, 2 off; 0 done, 0xFFFF refused */
#define LX_REQUEST      1170u  /* u16 action request (0xFFFF: try again) */
#define LX_SUBJECT      1172u
#define LX_ACTION       1174u
#define LX_STATUS       1176u  /* u16 1 on, 2 off, 3 switching, 10911, 10912 */
#define LX_RESULT       1178u  /* u16 the action's answer, 10910 */
#define LX_WORKING      1180u  /* address of the structure the tool works on */
#define LX_STATUS_ON        1u
#define LX_STATUS_OFF       2u
#define LX_STATUS_SWITCHING 3u
/* The request of a module object (data +288) and of a trace object (data +1052):
 * u32 tested, +2 request (0xFFFF: try again), +4 subject, +6 action, +10 result. */
#define LM_MODULE_OBJECT 288u
#define LM_TRACE_OBJECT  1052u
#define LM_REQUEST 2u
#define LM_SUBJECT 4u
#define LM_ACTION  6u
#define LM_RESULT  10u

/* Element fields of the link: +420 time stamp of a switching step, +440 its table entry
 * (in the element's reserved words). */
#define LE_STAMP 420u
#define LE_ENTRY 440u
#define LE_HELD  0x01u   /* bit of the busy byte (+13) */

/* The table's header and entries, and the work record behind them (4-aligned). */
typedef struct NC_LINK_TABLE_HDR {
  uint16_t error;         /* +0 10906 when the idle task refused the command */
  uint16_t status;        /* +2 the queue's status of that attempt */
  uint16_t version;       /* +4 */
  uint16_t startup_err;   /* +6 10600 with a start-up error */
  uint16_t entries;       /* +8 */
} NC_LINK_TABLE_HDR;
ORV10_SIZE(NC_LINK_TABLE_HDR, NC_LINK_HDR_SIZE);

typedef struct __attribute__((packed)) NC_LINK_ENTRY {
  uint16_t obj_type;      /* +0 */
  uint8_t node;           /* +2 */
  uint8_t index;          /* +3 */
  uint8_t if_index;       /* +4 */
  uint8_t res5;
  uint16_t mod_kind;      /* +6 */
  uint16_t mod_err;       /* +8 10600 with a module error */
  uint32_t data;          /* +10 the element's data address */
  char name[10];          /* +14 */
} NC_LINK_ENTRY;
ORV10_SIZE(NC_LINK_ENTRY, NC_LINK_ENTRY_SIZE);

typedef struct NC_LINK_WORK {
  NC_OBJ_ELE* next;       /* +0 next element to test */
  NC_OBJ_ELE* serving;    /* +4 */
  NC_OBJ_ELE* first;      /* +8 */
  NC_OBJ_ELE* last;       /* +12 */
  uint8_t passed;         /* +16 a command is with the idle task */
  uint8_t res17[3];
  uint16_t slot_used[NC_LINK_SLOTS];          /* +20 */
  uint8_t slot[NC_LINK_SLOTS][NC_AXIS_SIZE];  /* +40 copies of axis structures */
} NC_LINK_WORK;
ORV10_OFS(NC_LINK_WORK, passed, 16);
ORV10_OFS(NC_LINK_WORK, slot_used, 20);
ORV10_OFS(NC_LINK_WORK, slot, 40);
ORV10_STATIC_ASSERT(NC_LINK_HDR_SIZE + 2u + sizeof(NC_LINK_WORK) == NC_LINK_ALLOC_EXTRA,
                    "24 bytes per element + 12,332");

#ifdef __cplusplus
}
#endif
#endif
