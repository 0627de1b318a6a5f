/* The parameter descriptors of the NC manager: the one source table of the ParIDs that
 * the manager knows (number, data type, length and name), from which both the built-in
 * parameter-name table and the descriptor table are laid out, and the functions that
 * size, copy and convert a ParID's data by its descriptor.
 *
 * Descriptor table: u16 count (a power of two), count records {u16 ParID, u8 type, u8
 * length or structure number}, sorted, the unused ones with ParID 0xFFFF; then the
 * structure table: structure e holds four u16 record numbers at 2 + 4 x count + 8 x e
 * (0 ends a shorter list). The data are little-endian and read byte by byte. */
#ifndef NC_PAR_DESC_H
#define NC_PAR_DESC_H
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NC_PT_NIL    0u
#define NC_PT_BOOL   1u
#define NC_PT_I1     2u
#define NC_PT_I2     3u
#define NC_PT_I4     4u
#define NC_PT_UI1    5u
#define NC_PT_UI2    6u
#define NC_PT_UI4    7u
#define NC_PT_R4     8u
#define NC_PT_T5     9u   /* date and time, 5 bytes */
#define NC_PT_BYTES  10u  /* raw bytes of the descriptor's length */
#define NC_PT_BYTES2 11u
#define NC_PT_STRUCT 12u  /* up to four components */
#define NC_PT_BLOCK  13u  /* data block, read and written as its 4-byte length */
#define NC_PT_BLOCK2 14u

#define NC_PAR_NO_DESC 0xFFFFu
#define NC_ERR_PAR_TEXT_TO_BIN 32064u
#define NC_ERR_PAR_BIN_TO_TEXT 32065u
#define NC_ERR_PAR_INVALID     32067u

/* One ParID of the source table. For a structure, members are the ParIDs of its
 * components; a position pair is the structure {I4, R4}. */
typedef struct NC_PAR_SRC {
  uint16_t par_id;
  uint8_t type;
  uint8_t length;      /* types 10 and 11 */
  const char* name;
  uint16_t members[4];
} NC_PAR_SRC;

/* Sorted by ParID. */
extern const NC_PAR_SRC nc_par_src[];
extern const uint32_t nc_par_src_count;

#define NC_PAR_DESC_COUNT   1024u
#define NC_PAR_STRUCT_MAX   32u
#define NC_PAR_DESC_SIZE    (2u + 4u * NC_PAR_DESC_COUNT + 8u * NC_PAR_STRUCT_MAX)

/* Lays the descriptor table of the source table out in desc (NC_PAR_DESC_SIZE bytes). */
void nc_par_desc_build(uint8_t* desc);

/* ---- by a descriptor table (pure functions; desc may be 0: no descriptor at all) ---- */
/* Data length in bytes, NC_PAR_NO_DESC without descriptor. */
uint32_t nc_pd_len(const uint8_t* desc, uint16_t par_id);
/* {type, length}; both NC_PAR_NO_DESC without descriptor. */
void nc_pd_info(const uint8_t* desc, uint16_t par_id, uint16_t* type, uint16_t* length);
/* Copies the data from src to dst by the type and reports the bytes in *length (left as
 * it is for an unsupported type; 6 bytes without descriptor). */
void nc_pd_copy(const uint8_t* desc, uint16_t par_id, const void* src, void* dst, uint32_t* length);
/* Response data to text (at most size - 1 characters and a NUL; a longer text stops
 * there and answers 32065): 0, 32065 or 32067. *length: the data bytes taken. */
uint32_t nc_pd_to_text(const uint8_t* desc, uint16_t par_id, const void* data, char* text, size_t size,
                       uint32_t* length);
/* Text to request data (the whole text, in the type's range): 0, 32064 or 32067. */
uint32_t nc_pd_from_text(const uint8_t* desc, uint16_t par_id, const char* text, void* data,
                         uint32_t* length);
/* 1 when the ParID's type is 1 to 8 or 17. */
uint32_t nc_pd_ok_for_no_net_trace(const uint8_t* desc, uint16_t par_id);

typedef struct NC_DATE_TIME {
  uint16_t year;
  uint8_t month, day, hour, minute, second, hundredth;
} NC_DATE_TIME;
/* 40 bits, most significant first: year code 7 (2000 + code up to 89, else 1900 +),
 * month 4, day 5, hour 5, minute 6, second 6, hundredths 7. */
void unpack_date_time_t5(const uint8_t t5[5], NC_DATE_TIME* out);

#ifdef __cplusplus
}
#endif
#endif
