/* The cyclic data of an axis: the list of up to ten ParIDs whose values arrive in the
 * frame to the drive, eight records of up to twelve ParIDs whose values go back in the
 * frame from the drive (one of them active), and the four monitor values of the cyclic
 * parameter response. Sources and targets are bound once, when configured, through the
 * one ParID resolution (hxr_idptr.h); the cycle only copies. A configuration never lets a
 * list or record outgrow its frame: the values start at the frame's offset 2, so they
 * must fit the frame's length less 2. */
#ifndef HXR_CYCDATA_H
#define HXR_CYCDATA_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Start defaults: empty lists and records, record 0 active, the monitors 113, 114, 412
 * and 413. */
void hxr_cyclic_data_defaults(HxrInst* h, AxisData* ax);
/* A new frame to the drive: each entry's value from `values` handed to its ParID's
 * handler, in list order. */
void msg_cyclic_data_todrv(HxrInst* h, AxisData* ax, const uint8_t* values);
/* The active record's values into the frame from the drive at `values`. */
void msg_cyclic_data_frdrv(HxrInst* h, AxisData* ax, uint8_t* values);
/* The four monitor values into the cyclic parameter response. */
void hxr_monitors_copy(const AxisData* ax, HxrCycParRecord* resp);

/* handlers */
void msg_wr_cyclic_todrv_par_index(HxrInst* h, const HxrValue* v);  /* 232 */
void msg_wr_cyclic_todrv_parid(HxrInst* h, const HxrValue* v);      /* 207 */
void msg_wr_cyc_frdrv_rec_index(HxrInst* h, const HxrValue* v);     /* 234 */
void msg_wr_cyclic_frdrv_par_index(HxrInst* h, const HxrValue* v);  /* 235 */
void msg_wr_cyclic_frdrv_parid(HxrInst* h, const HxrValue* v);      /* 236 */
void msg_wr_cyclic_mon_par_index(HxrInst* h, const HxrValue* v);    /* 787 */
void msg_wr_cyclic_mon_parid(HxrInst* h, const HxrValue* v);        /* 788 */

#ifdef __cplusplus
}
#endif
#endif
