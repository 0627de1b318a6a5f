/* Boot parameter lists: a short list of ParID reads and writes that the network
 * initialisation exchanges with a drive over the module's cyclic parameter channels
 * rather than the slower acyclic channel (the drive's default values, the test read after
 * a re-initialisation). A list is built, then advanced one step per call: the cyclic task
 * sends each request and stores its response, the idle task polls until the list ends.
 *
 * Each module keeps one list (488 bytes) in a block of its own, taken from system memory
 * when first needed; its address lies in the module record's tail (NC_BOOT_CYCPAR_OFS,
 * nc_mod_areas.c). */
#ifndef NC_BOOT_CYCPAR_H
#define NC_BOOT_CYCPAR_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_CYCPAR_ENTRIES 20u

/* Transfer states of a list. */
#define NC_CYCPAR_SEND      0u
#define NC_CYCPAR_WAIT      1u
#define NC_CYCPAR_DIFFERS   10u
#define NC_CYCPAR_DONE      20u
#define NC_CYCPAR_NOT_SENT  30u
#define NC_CYCPAR_DRIVE_ERR 31u
#define NC_CYCPAR_NO_ANSWER 32u

typedef struct NC_CYCPAR_ENTRY {
  uint16_t par_id;     /* +0 */
  uint8_t data[6];     /* +2 the value to write, or the read's destination without address */
  void* address;       /* +8 write source or read destination; NULL: bytes 2-7 */
  uint8_t cmp[6];      /* +12 comparison value */
  uint8_t compare;     /* +18 the value read must equal bytes 12 onwards */
  uint8_t write;       /* +19 1 write, 0 read */
  uint8_t length;      /* +20 1, 2, 4, 5 or 6 */
  uint8_t obj_type;    /* +21 object type of the request's trace entry */
  uint8_t channel;     /* +22 axis channel whose parameter channel carries the request */
  uint8_t no_trace;    /* +23 the request is not traced */
} NC_CYCPAR_ENTRY;
ORV10_SIZE(NC_CYCPAR_ENTRY, 24);

typedef struct NC_CYCPAR_LIST {
  uint16_t count;      /* +0 */
  uint16_t index;      /* +2 current entry */
  uint8_t state;       /* +4 transfer state */
  uint8_t phase;       /* +5 the caller's phase */
  NC_CYCPAR_ENTRY entry[NC_CYCPAR_ENTRIES]; /* +8 (aligned for the addresses) */
} NC_CYCPAR_LIST;
ORV10_SIZE(NC_CYCPAR_LIST, 488);

#define NC_BOOT_CYCPAR_OFS 8248u  /* behind the hardware information (nc_mod_areas.c) */
ORV10_STATIC_ASSERT(NC_BOOT_CYCPAR_OFS + sizeof(NC_CYCPAR_LIST*) <= sizeof(NC_MOD), "list address inside NC_MOD");

/* The tick at which the module's synchronisation wait before the cyclic reading of its
 * module data began (behind the drive-parameter states' address, nc_mod_areas.c). */
#define NC_BOOT_SYSMOD_TICK_OFS 8256u
ORV10_STATIC_ASSERT(NC_BOOT_SYSMOD_TICK_OFS + sizeof(uint32_t) <= sizeof(NC_MOD), "start tick inside NC_MOD");

/* The module's list, taken from system memory on first use; NULL without memory. */
NC_CYCPAR_LIST* nc_boot_cycpar_list(NC_MOD* mod);

/* Empties the list (state 0, phase 0); entries are added behind the last, at most 20. */
void nc_cycpar_clear(NC_CYCPAR_LIST* list);
NC_CYCPAR_ENTRY* nc_cycpar_add(NC_CYCPAR_LIST* list, uint16_t par_id, uint8_t write, uint8_t length,
                               uint8_t obj_type, uint8_t channel);

/* Polls every module that `served` accepts with `step` (1 while busy) in passes, giving
 * the rest of each pass to the cyclic task that carries the requests, until none is busy. */
typedef int (*NC_BOOT_SERVED_FN)(NC_MOD* mod);
typedef unsigned (*NC_BOOT_STEP_FN)(NC_MOD* mod);
void nc_boot_poll_modules(MC_NC_LIST* list, NC_BOOT_SERVED_FN served, NC_BOOT_STEP_FN step);

/* One step of the list: 1 while it waits for a response, 0 when it has ended (its state
 * says how; a failure's error is in `err`). */
unsigned BootCycParTransfer(NC_MOD* mod, NC_CYCPAR_LIST* list, ErrorRecord* err);

/* The drive's default values. */
void BootCycPar_InitOrvantDefaultValues_NcMod_Init(NC_MOD* mod);
unsigned BootCycPar_InitOrvantDefaultValues_NcMod_Execute(NC_MOD* mod, ErrorRecord* err);
void BootCycPar_InitOrvantDefaultValues_NcMod(NC_MOD* mod, ErrorRecord* err);
void BootCycPar_InitOrvantDefaultValues_AllNcMod(MC_NC_LIST* list);

/* The test read after a re-initialisation: ParID 144 of every present channel; the
 * result is the error number (0 success). */
unsigned BootCycPar_ReadParTestCycComm(NC_MOD* mod, ErrorRecord* err);

/* Waits, after the start of cyclic operation, until the drive is synchronous with the
 * network master (status bit 20 of channel 0's cyclic status) and ready (ParID 178 read
 * over the cyclic parameter channel: bit 0 set, bit 4 clear), at most 999 ticks from the
 * read's start tick: 1 while waiting, 0 when finished; 64006 (information 10) in `err`
 * when the drive did not become synchronous or ready, the channel's error when the read
 * failed (the list's state says how). 0 at once for HXR and simulated nodes. */
unsigned BootCycPar_WaitDriveSynchron(NC_MOD* mod, NC_CYCPAR_LIST* list, ErrorRecord* err);

/* The module data of the boot loader and the operating system read over channel 0's cyclic
 * parameter channel instead of the acyclic one, where the drive offers it: _Enable decides
 * and starts the cyclic operation (its byte at NC_BOOT_MOD +157); _Init builds the list;
 * _Execute runs it by the list's phase (1 while busy): the synchronisation wait, the
 * reads, then the records' states, drive ID and hardware version. A drive that does not
 * become synchronous is left to the acyclic reading's second pass. */
unsigned BootCycPar_GetNcSysModDat_Enable_NcMod(NC_MOD* mod, ErrorRecord* err);
void BootCycPar_GetNcSysModDat_Enable_AllNcMod(MC_NC_LIST* list);
void BootCycPar_GetNcSysModDat_NcMod_Init(NC_MOD* mod);
unsigned BootCycPar_GetNcSysModDat_NcMod_Execute(NC_MOD* mod, ErrorRecord* err);
void BootCycPar_GetNcSysModDat_AllNcMod(MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif
