/* The action entries: who calls which one, the flags each passes to the dispatcher, the
 * checks of the CNC and command-link entries, and the entries' network-trace events. */
#include "cmd/nc_action.h"
#include "nc_errrec.h"
#include "nc_trace.h"

static int valid(const NC_OBJ_ELE* ele) { return ele && ele->self == ele && ele->module; }

static int traced(const NC_OBJ_ELE* ele) { return ele->module && ele->module->trace_on; }

static void trace(NC_OBJ_ELE* ele, uint16_t event, uint16_t a, uint16_t b, uint16_t c) {
  write_info_net_trace(ele->module, ele->obj_type, ele->index, event, a, b, c);
}

static unsigned short refuse_bad(const NC_OBJ_ELE* ele) { return ele ? NC_ACT_BAD_SELF : NC_ACT_NO_ELEMENT; }

unsigned short ncaction_hw(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action) {
  if (!valid(ele)) return refuse_bad(ele);
  /* The parameter-information poll of the diagnostics is traced only when it fails. */
  const int quiet = subject == 165u && action == 0x8109u;
  if (!quiet && traced(ele)) trace(ele, NC_EV_ACT_APP, subject, action, 0);
  const unsigned short r = ncaction_hw_execute(ele, subject, action, 0);
  if (r != 0 && traced(ele)) {
    if (quiet) trace(ele, NC_EV_ACT_APP, subject, action, 0);
    trace(ele, NC_EV_ACT_RES, r, 0, 0);
  }
  return r;
}

unsigned short MC_ncaction_hw(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action,
                              unsigned short fb_id) {
  if (!valid(ele)) return refuse_bad(ele);
  const int on = fb_id != 0 && traced(ele);
  const int quiet = subject == 165u && action == 0x8109u;
  if (on && !quiet) trace(ele, NC_EV_ACT_MC, fb_id, subject, action);
  const unsigned short r = ncaction_hw_execute(ele, subject, action, 0);
  if (on && r != 0) {
    if (quiet) trace(ele, NC_EV_ACT_MC, fb_id, subject, action);
    trace(ele, NC_EV_ACT_RES, r, 0, 0);
  }
  return r;
}

unsigned short CNC_ncaction_hw(void* axis, unsigned short subject, unsigned short action, unsigned short flags) {
  if (!axis) return NC_ACT_BAD_SELF;
  NC_OBJ_ELE* ele = *(NC_OBJ_ELE**)axis;
  if (!ele) return NC_ACT_NO_ELEMENT;
  if (ele->self != ele || !ele->module) return NC_ACT_BAD_SELF;
  if (ele->busy & 0x01u) return NC_ACT_BUSY;
  const int on = !(flags & 1u) && traced(ele);
  if (on) trace(ele, NC_EV_ACT_CNC, subject, action, 0);
  const unsigned short r = ncaction_hw_execute(ele, subject, action, (unsigned short)(flags & ~1u));
  if (on && r != 0) trace(ele, NC_EV_ACT_RES, r, 0, 0);
  return r;
}

unsigned short MotionComp_ncaction_hw(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action) {
  if (!valid(ele)) return refuse_bad(ele);
  if (traced(ele)) trace(ele, NC_EV_ACT_LINK, subject, action, 0);
  /* The object's data must name its element (an application variable with an INIT value
   * would not): anything but the acknowledgement is refused with an error entry. */
  unsigned short r;
  if (!(subject == 1u && action == 257u) && (!ele->data || *(NC_OBJ_ELE**)ele->data != ele)) {
    r = 1;  /* without an error display the error cannot be entered */
    if (ele->err_display) {
      const ErrorRecord rec = {0, NC_ERR_OBJ_DATA_INVALID, 0};
      write_err_rec(ele, &rec);
      r = 0;
    }
  } else {
    r = ncaction_hw_execute(ele, subject, action, NC_ACT_FLAG_OUTSIDE);
  }
  if (r != 0 && traced(ele)) trace(ele, NC_EV_ACT_RES, r, 0, 0);
  return r;
}

unsigned short TqbMotion_ncaction_hw(NC_OBJ_ELE* ele, unsigned short subject, unsigned short action) {
  if (!valid(ele)) return refuse_bad(ele);
  if (traced(ele)) trace(ele, NC_EV_ACT_TQB, subject, action, 0);
  const unsigned short r = ncaction_hw_execute(ele, subject, action, NC_ACT_FLAG_OUTSIDE);
  if (r != 0 && traced(ele)) trace(ele, NC_EV_ACT_RES, r, 0, 0);
  return r;
}
