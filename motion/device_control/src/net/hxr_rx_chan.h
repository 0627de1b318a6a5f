/* The five network-coupling receive channels of an axis (MA1 to MA5): each follows a
 * position published by a station of the axis's interface, either a send channel of
 * another axis (its cyclic parameter response record) or, for station 0, a send channel
 * or a data point in the interface's broadcast area; a time-stamped data point is
 * interpolated between its updates. The current positions read as ParIDs 542, 543, 548,
 * 902 and 903. Configuration by the group ParIDs 593, 594, 595, 904, 905 (station 591,
 * master ParID 592), the modes 602, 603, 604, 906, 907 and the data-point settings 922,
 * 923, 1183; every source is checked to lie inside the record or the area it names. */
#ifndef HXR_RX_CHAN_H
#define HXR_RX_CHAN_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXR_RX_BIT_OFFSET_MAX 12000u  /* bit offset of a data point on a station other than 0 */

/* The start defaults of the network coupling: every channel off (state 3, mode 1), the
 * life-sign supervision off. */
void hxr_net_coupling_defaults(HxrInst* h, AxisData* ax);
/* Brings the axis's active channels up to date, in channel order (each cycle). */
void get_cyclic_data(HxrInst* h, AxisData* ax);
/* ParID handlers */
void plk_wr_config_ma_cyclic_pos(HxrInst* h, const HxrValue* v);
void pmod_wr_ma1_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void pmod_wr_ma2_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void pmod_wr_ma3_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void pmod_wr_ma4_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void pmod_wr_ma5_cyclic_ipl_mode(HxrInst* h, const HxrValue* v);
void plk_wr_cyclic_dp_data_offset(HxrInst* h, const HxrValue* v);
void plk_wr_cyclic_dp_data_type(HxrInst* h, const HxrValue* v);
void plk_wr_cyclic_dp_cycle_time(HxrInst* h, const HxrValue* v);

#ifdef __cplusplus
}
#endif
#endif
