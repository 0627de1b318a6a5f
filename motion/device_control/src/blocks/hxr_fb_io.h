/* The stand-in blocks of hardware that an axis of controller I/O does not have: DIO
 * (type 11, a digital I/O module that keeps the bindings of its sixteen outputs and
 * drives nothing), AIO (12, an analogue I/O module that accepts and ignores its two
 * channel filters, refuses its other parameters and shows the output binding 292) and
 * EPROM (20, the identification memory of a module without one). None of them has a
 * cyclic function; their parameters are read from their slots. The identification
 * record of memory 0 is filled when an axis is initialised; EPROM instance 0 of each
 * axis, which the framework creates then (hxr_fctblk.c), gets the operations that copy
 * it. */
#ifndef HXR_FB_IO_H
#define HXR_FB_IO_H
#include "hxr_fb_base.h"
#include "hxr_idptr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_DIO_OUTPUTS 16u

typedef struct FbDioBlock {
  uint32_t slot[56];
  HxrSrc out[HXR_DIO_OUTPUTS]; /* the bound source of each output */
} FbDioBlock;

/* AIO's parameter indices: the two channel filters and the output binding */
#define HXR_AIO_FILTER_1 0u
#define HXR_AIO_FILTER_2 1u
#define HXR_AIO_OUTPUT_SOURCE 2u
typedef struct FbAioBlock {
  uint32_t slot[34];
} FbAioBlock;

typedef struct FbEpromBlock {
  uint32_t slot[10];
  uint8_t ops;        /* set ID and set data-block index run (instance 0 of the axis) */
} FbEpromBlock;

/* The identification of memory 0. */
typedef struct HxrEpromIdent {
  uint32_t product_code, serial_number, product_type;
  uint16_t hw_revision;
  uint32_t hw_variant, end_date;
} HxrEpromIdent;
extern const HxrEpromIdent hxr_eprom_ident;

extern const FbParInfo dio_parinfo[56], aio_parinfo[34], eprom_parinfo[10];
void fb_dio_init(HxrInst* h, AxisData* ax, void* inst);
void fb_aio_init(HxrInst* h, AxisData* ax, void* inst);
void fb_eprom_init(HxrInst* h, AxisData* ax, void* inst);
/* Gives an EPROM instance the operations set ID and set data-block index. */
void fb_eprom_give_ops(void* inst);
/* The axis's initialisation step before the holding brake: the identification record
 * and the library-wide 1162 "Inverter: Number of power stages" (1) and 1170 "Number of
 * modul slots" (0). */
void hxr_eprom_ident_init(HxrInst* h, AxisData* ax);

#ifdef __cplusplus
}
#endif
#endif
