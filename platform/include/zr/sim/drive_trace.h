/* The trace of a simulated drive (zr/sim/drive.h), the stand-in that the NC manager's own
 * trace tests put on their drives; a node whose behaviour is the device-controller
 * library gets none, its ParIDs 129 to 144, 451, 458 and 1100 reach the library's own
 * trace. In front of the node's behaviour (the
 * ParID store, the motion behaviour or the boot personality; put it on last), each axis
 * channel of the drive records up to ten test data of its own on simulated time, frame by
 * frame, and hands the recording back as one data block.
 *
 * Configuration, kept per channel (written and read back as stored):
 *   131 trigger ParID (2 bytes), 132 trigger event (1), 133 threshold, 134 window (REAL),
 *   140 index of the test datum (2), 135 its ParID (2; 0 ends the list), 136 its data type
 *   (1), 451 its address (4; the datum is then described with ParID 451), 458 the trigger's
 *   address (4), 141 recording time, 142 sampling time, 143 delay relative to the trigger
 *   (REAL seconds).
 * Command 137 (2 bytes):
 *   260 start with the drive's own trigger; 280 start, armed by bit 6 of the channel's
 *       cyclic request service byte, then triggered by the drive's own condition (status
 *       word bit 6, 0x40, set while the condition is met); 289 start, armed by bit 6 and
 *       triggered by bit 7 of that service byte (the network trigger);
 *   261 stop: a triggered recording ends with the rows it has, an untriggered one with no
 *       data.
 * The own condition is met `trigger_frames` frames after arming (at once for event 0 and
 * for zr_drive_trace_fire). The recording ends `record_frames` frames after the trigger.
 * 129 (trace status, first byte): 0 idle, 1 done (data ready), 2 waiting for the trigger,
 * 3 recording behind the trigger.
 * Data: 1100 answers the block's length (u32, 0 without data) and opens the block for
 * reading; 1060 and 1061 read it in segments of up to 252 bytes (1061 closes it), 1062
 * sets the read back to the start (and goes on to the behaviour behind). Other ParIDs go
 * to the behaviour behind.
 *
 * The block: u32 rows; REAL sampling time [s]; 4 bytes 0; u32 time stamp of the first
 * row [us]; u32 byte position of the trigger row in the row data; ten descriptors {u16
 * ParID (0 ends), u8 data type, u8 0}; from byte 60 the rows, per row the values in
 * descriptor order, 8 bytes for type 17 and 4 for every other type. Rows = recording time
 * / sampling time (at least 1, at most `max_rows`); the trigger row is -delay / sampling
 * time (0 for a delay of 0 or more). The value of row r of a datum with ParID p: p x 1000
 * + r for the integer types 1 to 7, p + r / 8 for REAL (8) and LREAL (17). The type of a
 * ParID is 8 unless zr_drive_trace_par_type says otherwise. */
#ifndef ZR_SIM_DRIVE_TRACE_H
#define ZR_SIM_DRIVE_TRACE_H
#include "zr/types.h"
ZR_BEGIN_C

#define ZR_TRACE_IDLE      0u
#define ZR_TRACE_DONE      1u
#define ZR_TRACE_WAITING   2u
#define ZR_TRACE_RECORDING 3u
#define ZR_TRACE_TRIGGERED_BIT 0x40u   /* status word of the channel's cyclic frame */
#define ZR_TRACE_BLOCK_HEADER 60u

typedef struct ZR_DRIVE_TRACE_CFG {
  UDINT trigger_frames;  /* frames from arming until the own condition is met */
  UDINT record_frames;   /* frames from the trigger until the recording ends */
  UDINT max_rows;        /* rows a recording holds at most */
} ZR_DRIVE_TRACE_CFG;

/* Puts the trace in front of the node's current behaviour (0 done); cfg 0: {2, 3, 1000}. */
ZR_API UINT zr_drive_trace_on(USINT bus, USINT node, const ZR_DRIVE_TRACE_CFG* cfg);
/* The data type that the drive records for a ParID (1 to 8, 17; others as 8). */
ZR_API UINT zr_drive_trace_par_type(USINT bus, USINT node, UINT par_id, USINT type);
/* The channel's own trigger condition is met in its next frame. */
ZR_API UINT zr_drive_trace_fire(USINT bus, USINT node, USINT channel);
/* The channel's trace state (129) and its recording's length (0 without data). */
ZR_API UINT zr_drive_trace_state(USINT bus, USINT node, USINT channel);
ZR_API UDINT zr_drive_trace_length(USINT bus, USINT node, USINT channel);
/* Copies the channel's block (at most size bytes); its length. */
ZR_API UDINT zr_drive_trace_block(USINT bus, USINT node, USINT channel, void* buffer, UDINT size);
/* Ends the channel's trace with this block as its data, as it stands (rows, descriptors
 * and trigger position are not checked: for malformed blocks too); state 1. */
ZR_API UINT zr_drive_trace_set_block(USINT bus, USINT node, USINT channel, const void* block, UDINT length);
/* Builds a block of `rows` rows for `count` (up to 10) descriptors {ParID, type} with the
 * values above, into buffer (size bytes); its length, 0 when it does not fit. */
typedef struct ZR_DRIVE_TRACE_DATUM {
  UINT par_id;
  USINT type;
} ZR_DRIVE_TRACE_DATUM;
ZR_API UDINT zr_drive_trace_make_block(const ZR_DRIVE_TRACE_DATUM* data, UDINT count, UDINT rows, REAL sampling_s,
                                       UDINT first_us, UDINT trigger_row, void* buffer, UDINT size);
/* Bytes of one value of the type (8 for 17, else 4). */
ZR_API UDINT zr_drive_trace_value_size(USINT type);

ZR_END_C
#endif
