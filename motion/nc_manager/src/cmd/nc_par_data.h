/* The parameter-data functions of the NC manager over its NC list: sizing, copying and
 * converting a ParID's data by the list's parameter descriptors (those of the NC
 * manager's data module at +3744, the built-in ones while it has none), the ParID
 * data-length table at +516, and the answer of the parameter-information action. */
#ifndef NC_PAR_DATA_H
#define NC_PAR_DATA_H
#include "orv10/nc_list.h"
#include "nc_par_desc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The descriptor table that the list's functions use. */
const uint8_t* nc_list_par_desc(const MC_NC_LIST* list);

void copy_service_par_dat(const MC_NC_LIST* list, uint16_t par_id, const void* src, void* dst, uint32_t* length);
uint32_t len_par_dat(const MC_NC_LIST* list, uint16_t par_id);
/* out: {u16 type, u16 length}, unaligned. */
void info_par_dat(const MC_NC_LIST* list, uint16_t par_id, void* out);
/* text holds 32 characters: a longer text stops at 31 and a NUL and answers 32065. */
uint32_t convert_rd_dat_to_text(const MC_NC_LIST* list, uint16_t par_id, const void* data, char* text,
                                uint32_t* length);
uint32_t convert_text_to_wr_dat(const MC_NC_LIST* list, uint16_t par_id, const char* text, void* data,
                                uint32_t* length);
uint32_t parid_ok_for_NoNetTrace(const MC_NC_LIST* list, uint16_t par_id);
/* Fills +516 for ParIDs 0 to 3071: the data length, 0xFF for one without descriptor
 * (or longer than 254 bytes). */
void nc_list_init_pardatlen(MC_NC_LIST* list);
/* The answer of the parameter-information action (165, 268) for the element's list. */
unsigned nc_info_par_answer(NC_OBJ_ELE* ele, uint16_t par_id, void* answer);

#define NC_PAR_TEXT_SIZE 32u

#ifdef __cplusplus
}
#endif
#endif
