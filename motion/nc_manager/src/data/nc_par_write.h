/* Parameter write lists of the idle task's drive jobs: entries of 0 to 4 bytes written
 * one after the other over the module's acyclic channel to an object's drive channel,
 * the module's pending high-priority idle commands served before each (the single-axis
 * drive trace and the multi-axis trace configure their drive trace objects so). */
#ifndef NC_PAR_WRITE_H
#define NC_PAR_WRITE_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A parameter write list: entries written one after the other by rzt_init_execute. */
#define NC_PAR_WRITE_MAX 48u
typedef struct NC_PAR_WRITE_ENTRY {
  uint8_t data[4];   /* 1, 2 or 4 bytes, little-endian */
  uint16_t ParID;
  uint8_t length;
  uint8_t res7;
} NC_PAR_WRITE_ENTRY;
ORV10_SIZE(NC_PAR_WRITE_ENTRY, 8);
typedef struct NC_PAR_WRITE_LIST {
  uint16_t count;
  uint16_t index;    /* current entry */
  NC_PAR_WRITE_ENTRY entry[NC_PAR_WRITE_MAX];
} NC_PAR_WRITE_LIST;

/* Appends an entry of 0, 1, 2 or 4 bytes (value little-endian); 1 when the list is full. */
unsigned nc_par_write_add(NC_PAR_WRITE_LIST* pl, uint16_t par_id, uint32_t value, uint8_t length);
unsigned nc_par_write_add_real(NC_PAR_WRITE_LIST* pl, uint16_t par_id, float value);

/* A blocking request of the module's acyclic channel to the object's drive channel: 0, or
 * 1 with err. */
unsigned nc_object_request(NC_MOD* mod, const NC_OBJ_ELE* ele, ErrorRecord* err, uint16_t par_id, uint8_t service,
                           uint16_t req_len, uint16_t resp_len);
/* Writes the list's entries from its current index on: 0, or 1 on an error below 32768. */
unsigned rzt_init_execute(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, ErrorRecord* err, NC_PAR_WRITE_LIST* pl);

#ifdef __cplusplus
}
#endif
#endif
