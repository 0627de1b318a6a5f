/* The ParID handlers that the catalogue rows name, gathered for the ParID tables
 * (hxr_parid_tab.c) from the headers of the files that own them (hxr_later, the stand-in
 * of the handlers that later parts of the library bring, is declared with the error
 * answer in hxr_resp.h). */
#ifndef HXR_HANDLERS_H
#define HXR_HANDLERS_H
#include "hxr_types.h"
#include "hxr_boot_pars.h"
#include "hxr_small.h"
#include "hxr_sequ.h"
#include "hxr_unsupported.h"
#include "hxr_dig_in.h"
#include "hxr_quickstop.h"
#include "hxr_lifesign.h"
#include "hxr_rx_chan.h"
#include "hxr_fctblk.h"
#include "hxr_cycdata.h"
#include "hxr_send_chan.h"
#include "hxr_sgen_pars.h"
#include "hxr_brake.h"
#include "hxr_ctrl.h"
#include "hxr_encoder.h"
#include "hxr_output.h"
#include "hxr_pctrl.h"
#include "hxr_trace_pars.h"
#include "hxr_stop.h"
#include "hxr_homing.h"
#include "hxr_cam_pars.h"
#include "hxr_camaut_pars.h"
#include "hxr_vax.h"
#include "hxr_vax_pars.h"

#endif
