/* The boot personality of a simulated network drive (zr/sim/drive.h): in front of the
 * node's behaviour (the ParID store or the motion behaviour), the drive has a boot loader
 * and an operating system, identification data and a POWERLINK state on simulated time.
 *
 * - 1052 answers the boot state (u16): 16 boot loader, 32 operating system.
 * - 1050 (software reset) and 1051 {24, 0} (start of the operating system) drop the node
 *   to POWERLINK state 2 for `reset_us`; it then comes back in state `state_after` (4 in
 *   the boot loader) with the boot state `reset_to` (normally 16) or 32. The answer to
 *   1050 may be lost (`lose_reset_answer`: one more answer lost, a silent drive stays
 *   silent).
 * - 1438 answers the identification block's length (28); the block is read with 1060 and
 *   1061 (byte 0 drive ID, 1 NC hardware version, 4-15 the operating system and 16-27 the
 *   boot loader: u32 length, u16 version, 5 bytes date and time). With `no_ident` 1438
 *   answers error 1 and the older path serves: 1001/1002 the length (1002 error 2 with
 *   `no_os`), 1010 version and 1011 date and time of the module named last, 1013 opens a
 *   section (refused with error 1 by `refuse_section`), 1063 sets the read offset, 1064
 *   answers the bytes remaining, 1060/1061 read the section (byte 29 the drive ID, 32 the
 *   NC hardware version). A second open while a block is open answers error 8; 1062 and
 *   1072 close it. While none of these blocks is open, 1060, 1061, 1063, 1064 and 1062
 *   belong to the behaviour behind (the segments of its data blocks and order texts).
 * - 178 (general status, 4 bytes): bit 0 ready; bit 7 (homing active) as the behaviour
 *   behind answers its own 178, bit 9 (homing succeeded) while its 466 reads 512, once the
 *   operating system runs; bits 4 and 5 set until `par_enable_us`
 *   after the start of the operating system. Status bit 20 of every channel's cyclic
 *   frame follows `sync_us` after the start. 1054 burn status answers `burn_status`.
 * - Download of a system module: a write of 1001 (boot loader) or 1002 (operating system)
 *   with the module's length (4 bytes, at most ZR_DRIVE_SYSMOD_MAX) opens a block write; 1070 carries a segment, 1071
 *   the last (segments without an open block write go to the behaviour behind; 1072 gives
 *   it up). 1053 burns what arrived (before the first block write it goes behind too): 1054 then answers 1 (busy) for `burn_us` and then
 *   `burn_result` (16 done, 0 taken as 16; bit 7 set: an error), or 0x81 when fewer bytes
 *   than the length arrived. After a burn with 16 the next software reset makes the module
 *   the drive's own: 1001/1002, 1010, 1011 and the identification block answer its length,
 *   the version (bytes 0 and 6 of its section 0, whose offset is the big-endian u32 at
 *   byte 32 of the module) and its date and time (section 0 bytes 7 to 11); 1054 answers
 *   `burn_status` again. With `keep_old_module` the drive goes on answering its old
 *   module after that reset (a module that reads back different). Segments sent on the bus's broadcast channel arrive too.
 * - The hardware information of the drive, its cards and motors once it is given
 *   (zr/sim/drive_hwinfo.h): 10240 to 10312, 1162, 1170, 1171 and 1547.
 * - The data blocks declared for it (zr/sim/drive_blocks.h): their reads and writes,
 *   their segments 1060/1061 and 1070/1071 while one is open, 1062 and 1072.
 * - Every other ParID goes to the behaviour behind (1583 is stored there). 144 (4 bytes,
 *   8192 until written), 626, 189, 1179 (4 bytes) and 110 (2 bytes) are kept per channel
 *   by the operating system itself when the behaviour behind does not know them. */
#ifndef ZR_SIM_DRIVE_BOOT_H
#define ZR_SIM_DRIVE_BOOT_H
#include "zr/types.h"
ZR_BEGIN_C

typedef struct ZR_DRIVE_BOOT_CFG {
  UINT boot_state;       /* 16 or 32 at power-on */
  USINT drive_id;
  USINT hw_version;
  UINT os_version;
  UDINT os_length;
  UINT bsl_version;
  UDINT bsl_length;
  BOOL no_ident;         /* no identification data: the older path */
  BOOL no_os;            /* 1002 answers error 2 */
  BOOL refuse_section;   /* 1013 answers error 1 */
  BOOL lose_reset_answer;
  UINT reset_to;         /* boot state after a software reset (16, or 32 for a faulty drive) */
  UINT state_after;      /* POWERLINK state once the operating system runs (5; 4: never 5) */
  UDINT reset_us;        /* time in POWERLINK state 2 after 1050 and 1051 */
  UDINT par_enable_us;   /* 178 bits 4 and 5 after the start */
  UDINT sync_us;         /* status bit 20 after the start */
  UINT burn_status;      /* answer of 1054 */
  UDINT burn_us;         /* a burn's duration (1054 busy meanwhile) */
  UINT burn_result;      /* 1054 once the burn is over: 16, or with bit 7 set an error */
  BOOL keep_old_module;  /* a burn ends with 16, but the next reset keeps the old module */
} ZR_DRIVE_BOOT_CFG;

/* The last block write of a system module that the drive received. */
typedef struct ZR_DRIVE_DOWNLOAD {
  UINT par_id;      /* 1001 or 1002, 0 none */
  UDINT length;     /* the length that opened it */
  UDINT received;   /* bytes the segments carried (a last segment's padding included) */
  UDINT segments;   /* 1070 and 1071 taken, over the drive's channel or the broadcast channel */
  UDINT burns;      /* 1053 taken */
} ZR_DRIVE_DOWNLOAD;

/* The longest system module the drive takes: a block write opened with a longer length
 * is refused with ZR_DRIVE_ERR_REFUSED (zr/sim/drive.h) and opens nothing. */
#define ZR_DRIVE_SYSMOD_MAX 0x01000000u

/* Defaults: boot state 32, drive ID 4, version 0x5092, 20 ms reset, 50 ms to parameter
 * enable, 30 ms to synchronisation, a burn of 1 s ending with 16. */
ZR_API void zr_drive_boot_defaults(ZR_DRIVE_BOOT_CFG* cfg);
/* Puts the boot personality in front of the node's current behaviour (0 done); on a node
 * that has one already, the new one takes its place in front of the behaviour behind. */
ZR_API UINT zr_drive_boot_on(USINT bus, USINT node, const ZR_DRIVE_BOOT_CFG* cfg);
/* The drive's boot state now, and the number of software resets and operating-system
 * starts it received. */
ZR_API UINT zr_drive_boot_state(USINT bus, USINT node);
ZR_API UDINT zr_drive_boot_resets(USINT bus, USINT node);
ZR_API UDINT zr_drive_boot_starts(USINT bus, USINT node);
/* The drive's last system-module block write; up to `size` bytes of what it received
 * into `image` (may be null). 0, or PL_ERR_NAME for a node without the personality. */
ZR_API UINT zr_drive_boot_download(USINT bus, USINT node, ZR_DRIVE_DOWNLOAD* info, void* image, UDINT size);

ZR_END_C
#endif
