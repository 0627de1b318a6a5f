/* The per-axis records of the digital inputs (forcing, active levels, edge times and the
 * quickstop input), of the life-sign supervision of the data to the drive, of the cyclic
 * data to and from the drive with the monitors, and of the network-coupling send and
 * receive channels. Plain records: AxisData holds one of each (the channels three and
 * five times); the files that own them are hxr_dig_in.c, hxr_quickstop.c,
 * hxr_lifesign.c, hxr_cycdata.c, hxr_send_chan.c and hxr_rx_chan.c. */
#ifndef HXR_IO_TYPES_H
#define HXR_IO_TYPES_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- digital inputs ---- */
#define HXR_DIN_COUNT 5u   /* reference switch, positive and negative end switch, trigger 1, 2 */
#define HXR_DIN_REF   0x01u
#define HXR_DIN_POS   0x02u
#define HXR_DIN_NEG   0x04u
#define HXR_DIN_TRIG1 0x08u
#define HXR_DIN_TRIG2 0x10u
#define HXR_DIN_ALL   0x1Fu
typedef struct HxrDigIn {
  uint32_t ref_rise, ref_fall;     /* edge times of the reference switch (no ParID) */
  uint8_t switch_hi;               /* switch inputs active at level 1 (from 186) */
  uint8_t switch_lo;               /* switch inputs active at level 0 */
  const uint32_t* qs_input;        /* the quickstop input's state, or a constant 0 */
  uint32_t qs_last;                /* its last seen state */
} HxrDigIn;

/* ---- life sign of the data to the drive (198) ---- */
typedef struct HxrLifeSign {
  int32_t elapsed;                 /* microseconds without a new frame; negative once reported */
  uint8_t last_seq;                /* the frame sequence seen last */
} HxrLifeSign;

/* ---- cyclic data to and from the drive, monitors ---- */
#define HXR_TODRV_ENTRIES 10u
#define HXR_FRDRV_RECORDS 8u
#define HXR_FRDRV_ENTRIES 12u
#define HXR_MONITORS 4u
#define HXR_FRAME_VALUES_AT 2u    /* the values of a cyclic frame start behind sequence and a spare byte */
struct HxrInst;
struct HxrValue;
struct FbWrRec;
/* One value of the frame to the drive: its ParID (0 ends the list), its bytes in the
 * frame, and where it goes: a ParID-table handler or a block parameter's handler. */
typedef struct HxrToDrvEntry {
  uint16_t par_id;
  uint8_t len;
  uint8_t record_switch;           /* ParID 234: switches the active record from the drive */
  void (*handler)(struct HxrInst* h, const struct HxrValue* v);
  void (*fb_wr)(struct HxrInst* h, const struct FbWrRec* r);
  void* fb_inst;
  uint16_t fb_index;
  uint8_t fb_b8;                   /* the block parameter's type and access byte */
  uint8_t r4;                      /* a REAL ParID of a table: a value that is no finite number is not taken */
} HxrToDrvEntry;
/* One value of the frame from the drive: its address and its bytes (0 ends the record). */
typedef struct HxrFrDrvEntry {
  const void* src;
  uint8_t len;
} HxrFrDrvEntry;
typedef struct HxrCycData {
  HxrToDrvEntry to[HXR_TODRV_ENTRIES];
  uint32_t to_len;                 /* bytes of the list to the drive */
  HxrFrDrvEntry from[HXR_FRDRV_RECORDS][HXR_FRDRV_ENTRIES];
  uint8_t active_rec;              /* the record sent from the drive */
  uint16_t mon_parid[HXR_MONITORS];
  const void* mon_src[HXR_MONITORS];
} HxrCycData;

/* ---- network-coupling send channels (484, 485, 494) ---- */
#define HXR_SEND_CHANNELS 3u
typedef struct HxrSendChan {
  uint16_t par_id;                 /* 0 = off */
  const void* i;                   /* the integer (32 bits) */
  uint8_t i_width;                 /* its width (HxrSrc of hxr_idptr.h) */
  const float* f;                  /* the fraction */
  const int32_t* err;              /* the source's encoder error flag */
  int32_t error;                   /* set when the channel went off on an encoder error */
} HxrSendChan;

/* ---- network-coupling receive channels ---- */
#define HXR_RX_CHANNELS 5u
#define HXR_RX_STATE_RUN 0u
#define HXR_RX_STATE_OFF 3u       /* switched off */
#define HXR_RX_STATE_TIMEOUT 5u   /* stopped: its time-stamped source went quiet */
#define HXR_RX_SRC_DATA_POINT 255u

/* What the interpolation works on (hxr_rx_ipl.h): the position received last, the
 * current position, speed and acceleration per cycle, the factors and the mode. */
typedef struct HxrRxIpl {
  int32_t recv_i;
  float recv_f;
  int32_t cur_i;
  float cur_f;
  float speed, acc;
  float f, g;
  uint8_t mode;
} HxrRxIpl;
typedef void (*HxrRxIplFn)(HxrRxIpl* s);

typedef struct HxrRxChan {
  uint8_t active;
  uint8_t state;
  uint16_t station;
  uint8_t kind;                    /* 0, 1, 2 send channel of the station, 255 data point */
  uint8_t data_type;
  uint32_t mask;
  const struct HxrAxis* sender;    /* the station's axis, or 0 for the broadcast area */
  uint32_t at;                     /* byte offset of the source integer in the area */
  uint8_t need;                    /* bytes the source occupies there */
  uint8_t has_frac;                /* a fraction follows the integer (else it reads as 0) */
  uint8_t stamped;                 /* a u16 time stamp follows the fraction */
  uint16_t last_ts;
  uint16_t missed, missed_limit;
  HxrRxIpl ipl;
  HxrRxIplFn ipl_fn;
  int32_t master_error;            /* the sender's send channel's error flag, as of this cycle */
} HxrRxChan;

#ifdef __cplusplus
}
#endif
#endif
