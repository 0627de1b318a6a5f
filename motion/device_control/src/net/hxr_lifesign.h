/* The life signs of the cyclic exchange: the supervision of the frames to the drive
 * (ParID 198, a limit in microseconds without a new frame sequence while the controller
 * is on; error 1022 and a stop when it runs out) and the network live sign (ParID 189),
 * which stands for the controller error 0x100 of a lost network. */
#ifndef HXR_LIFESIGN_H
#define HXR_LIFESIGN_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_LIFESIGN_MAX_US 100000
#define HXR_CTRL_ERR_NETWORK 0x100u
#define HXR_GEN_LIVE_SIGN_ARMED 0x10u /* "Status: General bits": a live sign raises the network error */

/* The supervision's start state: off. */
void hxr_lifesign_defaults(HxrInst* h, AxisData* ax);
/* ParID handlers */
void msg_wr_cyclic_todrv_t_ctrl(HxrInst* h, const HxrValue* v);
void pmod_wr_network_live_ctrl(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif
