/* The data blocks of a simulated network drive: parameters too long for one request,
 * which its firmware takes and hands out in segments. The boot personality
 * (zr/sim/drive_boot.h) answers them in front of the behaviour behind, for the ParIDs
 * declared here:
 *
 * - A read of a block's ParID answers its length (4 bytes) and opens it; 1060 reads the
 *   next segment (1061 the last, which closes it): up to 252 bytes acyclically, 6 over
 *   the cyclic parameter channel, zeros behind the block's end; 1062 closes it.
 * - A write of a block's ParID opens a block write: with its length (4 bytes), or with
 *   a header (u16 index, u32 length, 6 reserved bytes) and the block's first bytes
 *   behind it, which end the write when they hold the whole length. A length above
 *   ZR_DRIVE_BLOCK_MAX, or a write of another size, is refused with ZR_DRIVE_ERR_REFUSED
 *   and opens nothing. 1070 carries a segment and 1071 the last, after which the block
 *   holds what arrived, cut or zero-padded to the length, and is read back so; 1072
 *   gives the write up (the block keeps what it held).
 * - Every block write that was opened is logged whole (the bytes behind a header and
 *   what the segments carried, the padding of the last one included): the node's
 *   request log keeps only a request's first bytes.
 * The controls answer 0, or PL_ERR_NAME for a node without the boot personality (and
 * for a ParID that is no block, or an entry beyond the log). */
#ifndef ZR_SIM_DRIVE_BLOCKS_H
#define ZR_SIM_DRIVE_BLOCKS_H
#include "zr/types.h"
ZR_BEGIN_C

#define ZR_DRIVE_BLOCK_MAX 0x00100000u  /* the longest data block the drive takes */

/* Declares `par_id` a data block holding `length` bytes of `data` (0: empty). */
ZR_API UINT zr_drive_block_set(USINT bus, USINT node, UINT par_id, const void* data, UDINT length);
/* What the block holds now: up to `size` bytes into `data` (may be null), its length. */
ZR_API UINT zr_drive_block_get(USINT bus, USINT node, UINT par_id, void* data, UDINT size, UDINT* length);

typedef struct ZR_DRIVE_BLOCK_WRITE {
  UINT par_id;
  UDINT length;     /* the length that opened it */
  UDINT received;   /* bytes the segments carried */
  UDINT segments;   /* 1070 and 1071 taken */
  BOOL complete;    /* ended with 1071 */
} ZR_DRIVE_BLOCK_WRITE;
/* The block writes the drive received, oldest first (the last 64); entry `index` and up
 * to `size` bytes of what its segments carried into `data` (may be null). */
ZR_API UDINT zr_drive_block_write_count(USINT bus, USINT node);
ZR_API UINT zr_drive_block_write_get(USINT bus, USINT node, UDINT index, ZR_DRIVE_BLOCK_WRITE* entry, void* data,
                                     UDINT size);
ZR_API UINT zr_drive_block_write_clear(USINT bus, USINT node);

ZR_END_C
#endif
