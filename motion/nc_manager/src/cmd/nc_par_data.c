/* The parameter-data functions over the NC list (see nc_par_data.h). */
#include "cmd/nc_par_data.h"
#include "nc_msg_text.h"
#include <string.h>

/* The table is looked up on each call: a NULL list or a zero tables[0] selects the built-in one. */
const uint8_t* nc_list_par_desc(const MC_NC_LIST* list) {
  const uint8_t* d = list ? (const uint8_t*)(uintptr_t)list->tables[0] : NULL;
  return d ? d : nc_builtin_par_desc_table();
}

void copy_service_par_dat(const MC_NC_LIST* list, uint16_t par_id, const void* src, void* dst, uint32_t* length) {
  nc_pd_copy(nc_list_par_desc(list), par_id, src, dst, length);
}

uint32_t len_par_dat(const MC_NC_LIST* list, uint16_t par_id) { return nc_pd_len(nc_list_par_desc(list), par_id); }

void info_par_dat(const MC_NC_LIST* list, uint16_t par_id, void* out) {
  uint16_t type, length;
  nc_pd_info(nc_list_par_desc(list), par_id, &type, &length);
  uint8_t* o = (uint8_t*)out;
  /* Stored byte by byte, low byte first, as out may be unaligned: a length of 0x0104 gives 04 01. */
  o[0] = (uint8_t)type; o[1] = (uint8_t)(type >> 8);
  o[2] = (uint8_t)length; o[3] = (uint8_t)(length >> 8);
}

uint32_t convert_rd_dat_to_text(const MC_NC_LIST* list, uint16_t par_id, const void* data, char* text,
                                uint32_t* length) {
  return nc_pd_to_text(nc_list_par_desc(list), par_id, data, text, NC_PAR_TEXT_SIZE, length);
}

uint32_t convert_text_to_wr_dat(const MC_NC_LIST* list, uint16_t par_id, const char* text, void* data,
                                uint32_t* length) {
  char t[NC_PAR_TEXT_SIZE + 1];
  /* Reads all 32 bytes whatever the text's length, so the caller must own a full field; the added
     NUL ends a text that fills it. */
  memcpy(t, text, NC_PAR_TEXT_SIZE);
  t[NC_PAR_TEXT_SIZE] = '\0';
  return nc_pd_from_text(nc_list_par_desc(list), par_id, t, data, length);
}

uint32_t parid_ok_for_NoNetTrace(const MC_NC_LIST* list, uint16_t par_id) {
  return nc_pd_ok_for_no_net_trace(nc_list_par_desc(list), par_id);
}

void nc_list_init_pardatlen(MC_NC_LIST* list) {
  const uint8_t* desc = nc_list_par_desc(list);
  for (uint32_t id = 0; id < NC_PARDATLEN_COUNT; ++id) {
    uint32_t n = nc_pd_len(desc, (uint16_t)id);
    /* Capped before the cast, as a length of 300 would otherwise be stored as 44 and look valid. */
    list->pardatlen[id] = (uint8_t)(n > 0xFEu ? 0xFFu : n);
  }
}

/* Ends within the call, so it answers 0; an element without a module is answered from the built-in
   table. */
unsigned nc_info_par_answer(NC_OBJ_ELE* ele, uint16_t par_id, void* answer) {
  info_par_dat(ele && ele->module ? ele->module->list : NULL, par_id, answer);
  return 0;
}
