/* The encoders of a simulated network drive beyond what the library's I/O encoders have
 * (see hxr_net_drive.c, which stands above and calls these): encoder 1 is an absolute
 * encoder whose turn range (887 "Encoder1: Absolute measuring range") the drive keeps and
 * gives in word 3 of its position data block (999), and whose raw count survives the
 * drive's software reset (1050), which restarts the node's axes: their homing is lost and
 * the position is the encoder's absolute position again. The homing of the virtual
 * encoder (1310/1326, rows of hxr_net_drive.c), encoder 1 (1414/1416/1415) and encoder 3
 * (1074/1059/697/709) are plain words of the node (HxrNetEnc), entered as rows of the
 * library's table: the commands are kept as written, the home-valid words and offsets are
 * set by whoever plays the drive's hardware (a test), and the reset clears them. */
#ifndef HXR_NET_ENC_H
#define HXR_NET_ENC_H
#include <stdint.h>
#include "hxr_pair.h"
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_NET_ENC_RANGE 887u
#define HXR_NET_SW_RESET 1050u

/* A node's words of encoders 1 and 3. */
typedef struct HxrNetEnc {
  uint32_t enc1_cmd;    /* 1414 "Encoder1: Command start homing procedure": its position word */
  uint32_t enc1_valid;  /* 1415 "Encoder1: Status home position valid" */
  int32_t enc1_offset;  /* 1416 "Encoder1: Homing offset" */
  uint32_t enc3_cmd;    /* 1074 "Encoder3: Command start homing procedure" */
  int32_t enc3_offset;  /* 1059 "Encoder3: Homing offset" */
  int32_t enc3_pos;     /* 697 "Encoder3: Actual position" */
  uint32_t enc3_valid;  /* 709 "Encoder3: Status home position valid" */
  /* encoder 1's count of each channel: the raw position, actual position and rescale
   * count last seen, and the increments' fraction not yet counted */
  int32_t last_raw[3];
  HxrPair last_act[3];
  float frac[3];
  uint16_t last_scaling[3];
} HxrNetEnc;

/* The rows of HxrNetEnc: ROW(ParID, type, access, member), access bit 0 read, bit 1 write. */
#define HXR_NET_ENC_ROWS(ROW)                                                                    \
  ROW(1414, UI4, 3u, enc1_cmd), ROW(1415, UI4, 3u, enc1_valid), ROW(1416, I4, 3u, enc1_offset),   \
      ROW(1074, UI4, 3u, enc3_cmd), ROW(1059, I4, 3u, enc3_offset), ROW(697, I4, 3u, enc3_pos),   \
      ROW(709, UI4, 3u, enc3_valid)

/* 1 for the ParIDs the network drive answers itself in front of the library (887, 1050). */
int hxr_net_enc_takes(uint16_t par_id);
/* A write or read of one of them on the selected axis `ax` (1050 is the node's: see
 * hxr_net_enc_restart); 0 or the library's error number. */
uint16_t hxr_net_enc_write(HxrInst* h, AxisData* ax, uint16_t par_id, const uint8_t* data, uint16_t length);
uint16_t hxr_net_enc_read(HxrInst* h, AxisData* ax, uint16_t par_id, uint8_t* data, uint16_t* length);
/* After the library's cycles of a frame: encoder 1 of channel `channel` counts (the data
 * block's turn position and turn count), its turn count wrapping at its turn range when
 * it has one. Where the library's motor model sets the actual position itself (a power
 * stage it simulates), the encoder counts the actual position's change; where it counts
 * the increments within a turn, the encoder counts the turns. A rescale or homing of the
 * encoder (its homing count changed) moves the position without a movement. */
void hxr_net_enc_cycle(HxrAxis* hx, HxrNetEnc* words, uint8_t channel);
/* The software reset of one axis of the node: both encoders' homing lost (their offsets 0,
 * home-valid cleared), encoder 1's raw count and turn range kept, the axis's positions
 * those of the absolute encoder again; the node's encoder words `words` cleared but for
 * the commands. */
void hxr_net_enc_restart(HxrInst* h, AxisData* ax, HxrNetEnc* words);

#ifdef __cplusplus
}
#endif
#endif
