/* Message texts: an error record (ParID, error number, information) turned into
 * readable lines from text elements - the built-in English tables "$$TqbEtxEn" and the
 * text modules (NC module type 13, sub-type 128) linked in at start-up - with the
 * information value formatted by the data type that the error descriptor table gives.
 *
 * Text index table (built-in etx_001_01/etx_001_03, sections 1 and 3 of a text module):
 * u16 record count, u32 total length of the texts, then 6-byte records sorted by key
 * {u16 key, 3-byte text offset (low byte first), u8 offset of the information text
 * counted from the start of the text (0 = none)}; the last key is 65535. Texts
 * (etx_001_02/etx_001_04, sections 2 and 4): NUL-terminated.
 * Descriptor tables: u16 record count (a power of two), then 4-byte records
 * {u16 key, u8 data type, u8 not used} sorted ascending, padded with key 0xFFFF. */
#ifndef NC_MSG_TEXT_H
#define NC_MSG_TEXT_H
#include "nc_config.h"
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Data types of an information value. */
#define NC_DT_NONE 0u
#define NC_DT_SINT 2u
#define NC_DT_INT 3u
#define NC_DT_DINT 4u
#define NC_DT_USINT 5u
#define NC_DT_UINT 6u
#define NC_DT_UDINT 7u
#define NC_DT_REAL 8u
#define NC_DT_PARTYPE 15u /* the data type of the parameter of the record's ParID */
#define NC_DT_PARID 16u   /* a ParID, printed with its name */

/* Message-text request (little-endian, filled by the caller). */
typedef struct MC_MSG_TEXT_REQ {
  uint8_t res0[4];             /* +0 not read */
  NC_CFG_ERR_REC err;          /* +4 the error record */
  uint16_t lines;              /* +12 result: lines written */
  uint16_t status;             /* +14 result: 0 done, 1 no buffer, 2 buffer < 40, 3 message instead */
  uint16_t format;             /* +16 bit 0 NUL per line, bit 1 wrap at blanks */
  uint16_t columns;            /* +18 line width */
  char etx_name[12];           /* +20 text element name ("" = built-in English) */
  uint16_t buf_len;            /* +32 */
  uint16_t res34;
  char* buf;                   /* +36 */
  const NC_CFG_ERR_REC* p_err; /* +40 another error record to use, 0 = none */
} MC_MSG_TEXT_REQ;

/* Text element: one per source, chained. */
typedef struct NC_ETX_ELE {
  char name[12];                 /* +0 */
  uint16_t init_err;             /* +12 0 = usable */
  uint16_t init_info;            /* +14 */
  struct NC_ETX_ELE* next;       /* +16 */
  const uint8_t* err_idx;        /* +20 error index table (with its 6-byte head) */
  const char* err_txt;           /* +24 error texts */
  uint16_t err_cnt;              /* +28 */
  uint16_t res30;
  const uint8_t* par_idx;        /* +32 parameter index table (with its head) */
  const char* par_txt;           /* +36 parameter names */
  uint16_t par_cnt;              /* +40 */
  uint16_t res42;
} NC_ETX_ELE;

/* Function-block name table. */
typedef struct MC_FB_INFO_REC {
  uint32_t nr;
  char name[40];
} MC_FB_INFO_REC;
typedef struct MC_FB_INFO_BIN_DAT {
  uint32_t capacity;             /* 256 */
  MC_FB_INFO_REC rec[256];
} MC_FB_INFO_BIN_DAT;
extern const MC_FB_INFO_BIN_DAT mc_fb_info_bin_dat;

/* What the formatter needs of the NC list: the descriptor tables of the NC manager's
 * data module, the chain of text elements, the block names, and the idle task's
 * message FIFO for requests in mode 1. */
typedef uint32_t (*NC_MSG_FIFO_WRITE)(uint32_t fifo, const void* msg, uint32_t len);
typedef struct NC_MSG_CTX {
  const uint8_t* par_desc;       /* parameter descriptor table */
  const uint8_t* err_desc;       /* error descriptor table */
  NC_ETX_ELE* etx_head;          /* chain of text elements */
  const MC_FB_INFO_BIN_DAT* fb;  /* block names */
  uint32_t fifo;                 /* message FIFO of the idle task, 0 = none */
  NC_MSG_FIFO_WRITE fifo_write;
  uint16_t man_version;          /* the NC manager's version (text module check) */
} NC_MSG_CTX;

/* The built-in English tables and descriptor tables; the element is "$$TqbEtxEn". */
extern const uint8_t* const etx_001_01;
extern const char* const etx_001_02;
extern const uint8_t* const etx_001_03;
extern const char* const etx_001_04;
extern const uint8_t* const nc_builtin_err_desc;
extern const uint8_t* const nc_builtin_par_desc;
/* The built-in parameter descriptor table, laid out on first use. */
const uint8_t* nc_builtin_par_desc_table(void);
/* Enters the built-in element at the head of the chain and the built-in descriptor
 * tables where the context has none. */
void nc_etx_register_builtin(NC_MSG_CTX* ctx);

/* Look-ups in sorted tables: the record index, or -1 when absent. */
int32_t ptr_par_desc(const uint8_t* desc, uint16_t par_id);
int32_t ptr_errinf_desc(const uint8_t* desc, uint16_t err_nr);
const MC_FB_INFO_REC* ptr_mc_fb_info_rec(const MC_FB_INFO_BIN_DAT* tab, uint32_t nr);
NC_ETX_ELE* ptr_etx_ele(const NC_MSG_CTX* ctx, const char* name);
/* Data type byte of descriptor record i. */
uint8_t nc_desc_type(const uint8_t* desc, int32_t i);

/* 0 with the value's text, 1 for an unknown data type. dst holds at least 48 bytes. */
uint32_t info_value_to_text(const NC_MSG_CTX* ctx, const NC_CFG_ERR_REC* rec, char* dst, uint32_t type,
                            int block_names);
/* Formats the request's error record into its buffer. */
void message_text_ctx(const NC_MSG_CTX* ctx, MC_MSG_TEXT_REQ* req);
/* Mode 0 formats at once, mode 1 queues the request to the idle task. */
void message_text_export_ctx(const NC_MSG_CTX* ctx, MC_MSG_TEXT_REQ* req, uint32_t mode);
/* Links every text module (type 13, sub-type 128) in; 0, or 1 with start-up error 32100. */
uint32_t read_nc_etx_ctx(NC_MSG_CTX* ctx, const NC_ZR_FUNCT* f, NC_CFG_ERR_REC* startup_err);

/* ---- the same on the NC list ----
 * The list holds the parameter descriptor table's address at +3744, the error
 * descriptor table's at +3748 (the built-in ones are used where these are 0), the head
 * of the text-element chain at +3788 and the message FIFO at +3792. */
void nc_msg_ctx_from_list(NC_MSG_CTX* ctx, const MC_NC_LIST* list);
void message_text(const MC_NC_LIST* list, MC_MSG_TEXT_REQ* req);
/* The entry that the allocation service hands out (code 0xFFF8); answers 0. It lies in
 * an object file of its own, so that a refusing stand-in of the same name elsewhere
 * does not clash until it is removed. */
unsigned short message_text_export(MC_NC_LIST* list, void* request, unsigned short mode);
/* Registers the built-in element at the chain's head (+3788). */
void nc_etx_register_builtin_list(MC_NC_LIST* list);
/* Links the text modules in; 1 with start-up error 32100 in the list (+3668). */
uint32_t read_nc_etx(MC_NC_LIST* list, const NC_ZR_FUNCT* f);

#ifdef __cplusplus
}
#endif
#endif
