/* The digital outputs of the simulated network drive (hxr_net_drive.c): each of its four
 * digital I/O modules m has ten outputs n, each of which may be bound to a source ParID
 * ("parameter ID of output n", 5776 + 8 (n - 1) + m); while output n is configured as an
 * output (its pair's two bits of 6008 + m, 3 << 2 ((n - 1) div 2), both set) and bound,
 * the drive evaluates it every cycle: on while the source, read from the library behind
 * the drive on the node's axis, is not 0. Its bit n - 1 of the output word (5640 + m)
 * shows it; unbound outputs keep what the set and clear commands made. */
#ifndef HXR_NET_DIO_H
#define HXR_NET_DIO_H
#include <stdint.h>
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_NET_DIO_MODULES 4u
#define HXR_NET_DIO_OUTPUTS 10u
#define HXR_NET_DIO_SRC_BASE 5776u

/* The ParID of output n's source on module m. */
#define HXR_NET_DIO_SRC_PAR(m, n) ((uint16_t)(HXR_NET_DIO_SRC_BASE + 8u * ((n) - 1u) + (m)))
/* 1 when output n (1 to 10) is configured as an output by the configuration word. */
static inline int hxr_net_dio_is_output(uint32_t cfg, unsigned n) { return ((cfg >> (2u * ((n - 1u) / 2u))) & 3u) == 3u; }
/* The output word of one module: the bound and configured outputs from their sources on
 * the library's current axis (a source the library does not resolve reads 0), the others
 * as `out` has them. */
uint16_t hxr_net_dio_eval(HxrInst* h, const uint16_t src[HXR_NET_DIO_OUTPUTS], uint32_t cfg, uint16_t out);

#ifdef __cplusplus
}
#endif
#endif
