/* The drive trace of an axis: up to ten values recorded at the end of every axis cycle
 * by the trace's state function, with a trigger of its own (a value tested against a
 * window) or the NC manager's trigger bit, a recording before the trigger in a ring,
 * and a synchronous start bit; both bits arrive in the copy of the cyclic request's
 * service byte (ax->service). The recording is uploaded as a data block (1100). Below
 * the trace's ParID handlers (hxr_trace_pars.c); the trigger test and the value reading
 * are pure functions. */
#ifndef HXR_TRACE_H
#define HXR_TRACE_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_TRC_SYNC_START 0x40u /* service byte: synchronous start */
#define HXR_TRC_TRIGGER 0x80u    /* service byte: the NC manager's trigger */
#define HXR_TRC_BIT 0x40u        /* cyclic status bits: the trace has triggered */
#define HXR_TRC_ADDR_PARID 65500u

/* The trace's status (ParID 129). */
enum { TRC_READY = 1, TRC_AFTER = 2, TRC_WAIT_TRIG = 3, TRC_BEFORE = 4, TRC_RING_AFTER = 5, TRC_DELAY = 6, TRC_STARTED = 20 };
/* The trigger tests; the events 20 to 54 map onto them. */
enum { TRC_T_NEVER, TRC_T_ALWAYS, TRC_T_IN, TRC_T_ENTER, TRC_T_OUT, TRC_T_LEAVE, TRC_T_ABOVE, TRC_T_RISE, TRC_T_BELOW, TRC_T_FALL };

/* The test of event `event`, or -1 for a value that is no event. */
int hxr_trc_event_test(uint8_t event);
/* 1 when the test *test fires for x between lower and upper; a "once" test that has seen
 * its condition becomes its plain successor. */
int hxr_trc_fires(uint8_t* test, float x, float upper, float lower);
/* The reading of a value of data type `type` (1 to 8) at its width; `block` a 32-bit slot. */
uint8_t hxr_trc_reading(uint8_t type, int block);
/* Bytes the reading covers. */
uint32_t hxr_trc_width(uint8_t rd);
static inline uint32_t hxr_trc_word(const HxrTrcVal* v) {
  switch (v->rd) {
    case HXR_TRC_U8: return *(const uint8_t*)v->p;
    case HXR_TRC_I8: return (uint32_t)(int32_t) * (const int8_t*)v->p;
    case HXR_TRC_U16: return *(const uint16_t*)v->p;
    case HXR_TRC_I16: return (uint32_t)(int32_t) * (const int16_t*)v->p;
    default: return *(const uint32_t*)v->p;
  }
}
float hxr_trc_value_r4(const HxrTrcVal* v);

/* Start defaults, and the data buffer from the segment heap. */
void hxr_trace_init(HxrInst* h, AxisData* ax);
/* Commands 260, 280, 289 (start) and 261 (stop): 0, or the error number (information 0). */
uint16_t hxr_trace_start(HxrInst* h, AxisData* ax, uint16_t cmd);
void hxr_trace_stop(HxrInst* h, AxisData* ax);
/* Prepares the upload of header and samples (status 1 only; else error 2001 answered). */
void hxr_trace_upload(HxrInst* h, AxisData* ax);

#ifdef __cplusplus
}
#endif
#endif
