/* The network coupling's send channels 1 to 3 of an axis (ParIDs 484, 485, 494): each
 * publishes the position pair of one ParID in the axis's cyclic parameter response, where
 * receive channels of other axes of the interface read it (hxr_rx_chan.c). The source is
 * bound once through the one ParID resolution (hxr_idptr.h), with its encoder's error
 * flag; a channel whose encoder reports an error reports 1008 once and goes off. */
#ifndef HXR_SEND_CHAN_H
#define HXR_SEND_CHAN_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

void hxr_send_channels_defaults(AxisData* ax);
/* Each cycle at its end: the position pairs into resp->send. */
void hxr_send_channels(HxrInst* h, AxisData* ax, HxrCycParRecord* resp);
void pmod_wr_ma1_cyclic_send(HxrInst* h, const HxrValue* v);
void pmod_wr_ma2_cyclic_send(HxrInst* h, const HxrValue* v);
void pmod_wr_ma3_cyclic_send(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif
