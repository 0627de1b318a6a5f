/* The boot's requests on the acyclic channel (blocking, in the idle task) and the ParIDs
 * of the drive's system administration and data-block transfer that it uses. */
#ifndef NC_BOOT_ACYC_H
#define NC_BOOT_ACYC_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_PAR_GENERAL_STATUS  178u
#define NC_PAR_MOD_BSL         1001u
#define NC_PAR_MOD_SYS         1002u
#define NC_PAR_MOD_VERSION     1010u
#define NC_PAR_MOD_STAMP       1011u
#define NC_PAR_MOD_SECTION     1013u
#define NC_PAR_SW_RESET        1050u
#define NC_PAR_CHANGE_BOOT     1051u
#define NC_PAR_BOOT_STATE      1052u
#define NC_PAR_BURN_STATUS     1054u
#define NC_PAR_SEG_READ        1060u
#define NC_PAR_SEG_READ_LAST   1061u
#define NC_PAR_READ_ABORT      1062u
#define NC_PAR_READ_OFFSET     1063u
#define NC_PAR_READ_REMAINING  1064u
#define NC_PAR_WRITE_ABORT     1072u
#define NC_PAR_IDENT           1438u
#define NC_PAR_CYCLE_MODE      1583u
#define NC_SEG_MAX             252u

/* A read of `resp_len` bytes; `out` gets the first n bytes of the answer's data. No trace
 * of the request unless it fails when `quiet`. 0, or 1 with the error in the record. */
unsigned nc_boot_read(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint16_t resp_len, uint8_t repeats,
                      int quiet, void* out, unsigned n);
/* The number of data bytes of the last answer. */
unsigned nc_boot_answer_len(NC_MOD* mod);
unsigned nc_boot_write(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, const void* data, unsigned n,
                       uint8_t repeats);
/* The blocking read of the boot state (idle message 9). */
unsigned nc_boot_read_boot_state(NC_MOD* mod, ErrorRecord* err, uint8_t out[2]);
unsigned nc_boot_write_u32(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint32_t value);

#ifdef __cplusplus
}
#endif
#endif
