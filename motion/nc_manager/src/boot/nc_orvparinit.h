/* Drive parameters sent to a drive at its network initialisation (phase 70): for every
 * present axis channel, first the channel's list of the configuration module's
 * drive-parameter section, then the drive-parameter tables (XML modules) that the
 * deployment entries of the channel's objects name in "OrvantParameterModule", each table
 * after the drive's status (ParID 178) has cleared bit 5. The parameters go over the
 * channel's cyclic parameter channel, one request at a time; a value longer than 6 bytes
 * is sent as its length and then in segments (1070, 1071). All channels of all drives
 * transfer side by side, polled by the idle task.
 *
 * A failing parameter of a table is reported into the table's object (with 32144 and the
 * table's index) and the transfer goes on; a request that cannot be sent or is not
 * answered stops that channel. Nothing is reported back to the caller.
 *
 * Each module keeps the drive-parameter states of its three channels in a block of its
 * own, taken from system memory when first needed; its address lies in the module
 * record's tail (NC_ORVPAR_OFS, nc_mod_areas.c). */
#ifndef NC_ORVPARINIT_H
#define NC_ORVPARINIT_H
#include "orv10/nc_list.h"
#include "config/nc_initpar.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_ORVPAR_TABLE      32144u
#define NC_ERR_ORVPAR_NO_TABLE   32145u  /* to 32150: the look-up's code added */
#define NC_ERR_ORVPAR_TEXT       32156u
#define NC_ERR_RESERVED_PARID    32191u
#define NC_INF_ENCODER_INIT      64011u
#define NC_ORVPAR_STATUS_TICKS   15000u
#define NC_ORVPAR_LONG_MAX       256u

/* Transfer states of a channel. */
#define NC_OPI_FETCH       0u
#define NC_OPI_SEND        1u
#define NC_OPI_WAIT        2u
#define NC_OPI_DONE        5u
#define NC_OPI_PAR_ERR     10u   /* the source reported an error */
#define NC_OPI_PAR_ANSWER  11u   /* the drive answered the parameter with an error */
#define NC_OPI_NOT_SENT    15u
#define NC_OPI_NO_ANSWER   16u

/* Sources. */
#define NC_OPI_SRC_CFG     0u
#define NC_OPI_SRC_TABLES  1u
#define NC_OPI_SRC_DONE    2u

/* The drive-parameter state of an axis channel. */
typedef struct NC_ORVPAR_CHANNEL {
  uint8_t state;
  uint8_t source;
  uint8_t sub;                 /* sub-state of the source */
  uint8_t read_status;         /* the parameter is a read of the drive's status */
  uint8_t no_trace;            /* the request is traced only when it fails */
  uint8_t length;              /* of the parameter's data */
  uint16_t par_id;
  uint8_t data[8];             /* the parameter's data (a read's answer) */
  uint16_t last_req_par_id;    /* the channel's last request and response */
  uint16_t last_resp_par_id;
  uint32_t long_left;          /* a long value being sent in segments */
  const uint8_t* long_at;
  uint8_t long_data[NC_ORVPAR_LONG_MAX];
  NC_OBJ_ELE* ele;             /* the element whose object type the requests carry */
  NC_OBJ_ELE* err_ele;         /* the object that takes the errors */
  uint8_t ele_index;           /* element of the module being looked at */
  uint8_t status_bit5;         /* bit 5 of the status last read (clear at the start) */
  int16_t table_index;         /* of the current table in its object's list, from 0 */
  char table[48];              /* the current table's name */
  const char* list_pos;        /* read position in the comma-separated table list */
  const char* list_end;
  uint32_t cfg_pos;            /* read position in the configuration list */
  uint32_t status_tick;        /* the status wait began */
  NC_ORV_PAR_READER reader;    /* of the current table */
  ErrorRecord err;             /* the channel's error record */
} NC_ORVPAR_CHANNEL;

typedef struct NC_ORVPAR_MOD {
  NC_ORVPAR_CHANNEL channel[NC_AXIS_CHANNELS];
} NC_ORVPAR_MOD;

#define NC_ORVPAR_OFS 8252u  /* behind the boot parameter list's address (nc_mod_areas.c) */
ORV10_STATIC_ASSERT(NC_ORVPAR_OFS + sizeof(NC_ORVPAR_MOD*) <= sizeof(NC_MOD), "states' address inside NC_MOD");

/* The module's states, taken from system memory on first use; NULL without memory. */
NC_ORVPAR_MOD* nc_orvpar_mod(NC_MOD* mod);

/* The next parameter of a channel from one source: 1 with a parameter in the channel's
 * state or with an error in its error record, 0 when the source is exhausted. */
unsigned OrvParInit_get_next_cfg_par(NC_MOD* mod, ErrorRecord* err, unsigned channel);
unsigned OrvParInit_get_next_orv_par(NC_MOD* mod, ErrorRecord* err, unsigned channel);
unsigned OrvParInit_get_next_par(NC_MOD* mod, ErrorRecord* err, unsigned channel);

/* One step of a channel's transfer: 1 while busy, 0 when the channel has ended. */
unsigned OrvParInit_transfer_par_channel(NC_MOD* mod, unsigned channel);
/* The transfer of one module, and of every module that is not excluded, to the end. */
void OrvParInit_transfer_par_NcMod(NC_MOD* mod);
void OrvParInit_transfer_par_AllNcMod(MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif
