/* The drive trace's record in AxisData: the configuration the NC manager writes by
 * ParID (the plain values 129 to 144 stay in the axis's ParID values), the bound test
 * and trigger values, the plan computed at start, the running counters and the upload
 * header. The data buffer comes from the segment heap when the axis starts. */
#ifndef HXR_TRACE_TYPES_H
#define HXR_TRACE_TYPES_H
#include <stdint.h>

#define HXR_TRC_VALUES 10
#define HXR_TRC_HDR_WORDS 15
#define HXR_TRC_MAX_LEN 32768u

/* How a bound value is read: at its own width, widened by the sign of its type, or as R4. */
enum { HXR_TRC_U8, HXR_TRC_I8, HXR_TRC_U16, HXR_TRC_I16, HXR_TRC_U32, HXR_TRC_I32, HXR_TRC_R4 };
typedef struct HxrTrcVal {
  const void* p;
  uint8_t rd;
} HxrTrcVal;

typedef struct HxrTrace {
  uint32_t* buf;                       /* HXR_TRC_MAX_LEN bytes, 0 when the heap had none */
  uint32_t hdr[HXR_TRC_HDR_WORDS];     /* the upload header */
  /* configuration */
  uint16_t test_parid[HXR_TRC_VALUES]; /* 65500 + index for a value given by address */
  uint8_t test_type[HXR_TRC_VALUES];
  HxrTrcVal test[HXR_TRC_VALUES];
  HxrTrcVal trig;
  uint32_t trig_id;                    /* the trigger ParID, or the address of 458; 0 none */
  float upper, lower;                  /* threshold + window, threshold - window */
  /* plan of the running recording */
  uint8_t n;                           /* test values */
  uint8_t test_cfg, test_now;          /* the configured and the current trigger test */
  uint8_t report_only;                 /* command 289 with an own trigger: the own test only reports */
  uint8_t pre_mode;                    /* the recording starts before the trigger */
  uint32_t cps;                        /* cycles per sample */
  float period;
  uint32_t period_us;
  uint32_t to_record, delay_n, ring;
  float delay_hdr;
  /* running values */
  uint32_t countdown, wr, rd_start, remaining, pre_missing, recorded, pre_bytes, first_us;
} HxrTrace;

#endif
