/* Parameter write lists and their writing to a drive channel (see nc_par_write.h). */
#include "data/nc_par_write.h"
#include "data/nc_hprio.h"
#include "net/nc_net.h"
#include <string.h>

/* Collects parameter values as little-endian bytes and writes them to a drive one request at a
   time. The add functions fill the list, and rzt_init_execute sends it from its current index on;
   a value 0x1234 of length 2 is stored as 34 12. */
unsigned nc_par_write_add(NC_PAR_WRITE_LIST* pl, uint16_t par_id, uint32_t value, uint8_t length) {
  if (pl->count >= NC_PAR_WRITE_MAX || length > 4) return 1;
  NC_PAR_WRITE_ENTRY* e = &pl->entry[pl->count++];
  memset(e, 0, sizeof *e);
  for (unsigned i = 0; i < length; ++i) e->data[i] = (uint8_t)(value >> (8 * i));
  e->ParID = par_id;
  e->length = length;
  return 0;
}

unsigned nc_par_write_add_real(NC_PAR_WRITE_LIST* pl, uint16_t par_id, float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  return nc_par_write_add(pl, par_id, bits, 4);
}

unsigned nc_object_request(NC_MOD* mod, const NC_OBJ_ELE* te, ErrorRecord* err, uint16_t par_id, uint8_t service,
                           uint16_t req_len, uint16_t resp_len) {
  return acyc_requ_wait_resp(mod, err, par_id, service, req_len, resp_len, (uint8_t)te->obj_type,
                             (uint8_t)(te->index % NC_AXIS_CHANNELS), 3);
}

unsigned rzt_init_execute(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, ErrorRecord* err, NC_PAR_WRITE_LIST* pl) {
  /* The index lives in the list, so after an error it still points at the failed entry. */
  for (; pl->index < pl->count; ++pl->index) {
    const NC_PAR_WRITE_ENTRY* e = &pl->entry[pl->index];
    /* Must come before the request data is filled in, since the queued jobs may use the same
       channel. */
    rzt_hprio_command_execute(list, mod);
    memcpy(nc_acyc(mod)->req + 4, e->data, e->length);
    if (nc_object_request(mod, ele, err, e->ParID, 1, e->length, 6) && err->Number < 32768u) return 1;
  }
  return 0;
}
