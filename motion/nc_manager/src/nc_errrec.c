/* Error records of NC objects: the error FIFO of each element (20 entries behind an NC
 * FIFO header), the error display record with its class counts, and the entries that
 * write a record into one object, all named objects of a module, or the trace. FIFOs and
 * display records change only under "Orv10GlVarCritS". */
#include "nc_errrec.h"
#include "nc_trace.h"
#include "nc_util.h"

unsigned nc_err_class(uint16_t n) {
  if (n >= 29200u && n <= 29699u) return NC_ERR_CLASS_BLOCK;
  if (n >= 32768u) return NC_ERR_CLASS_WARNING;
  return NC_ERR_CLASS_OTHER;
}

void write_ma_cyclic_send_err_stop_mc_ncmod_channel(NC_MOD* mod, const ErrorRecord* rec,
                                                    uint16_t channel) {
  if (!mod || !rec || rec->Number != NC_ERR_NETCOUPLING_ENCODER || channel >= NC_AXIS_CHANNELS) return;
  if (rec->Info >= 1 && rec->Info <= 4) mod->nwc[channel].stop[rec->Info - 1] = 1;
}

unsigned write_err_rec(NC_OBJ_ELE* ele, const ErrorRecord* rec) {
  NC_MOD* mod = ele->module;
  MC_NC_LIST* list = mod ? mod->list : NULL;
  write_ma_cyclic_send_err_stop_mc_ncmod_channel(mod, rec, ele->index);
  write_ncman_err_net_trace(mod, rec, ele->obj_type, ele->index);

  uint32_t t0 = 0, t1 = 0;
  if (list && list->zr_funct.pSiosClockGetTime) list->zr_funct.pSiosClockGetTime(&t0, &t1);
  const RTK_HANDLE cs = list ? list->cs_glvar : 0;
  nc_cs_enter(cs);
  NC_FIFO_HDR* fifo = &ele->err_fifo.hdr;
  void* slot;
  uint16_t next;
  if (nc_fifo_get_p_wr_data(fifo, &slot, &next) != 0) {
    fifo->flags |= NC_FIFO_OVERFLOW;  /* the record is lost; acknowledging shows 32037 */
  } else {
    NC_ERR_FIFO_ENTRY* e = (NC_ERR_FIFO_ENTRY*)slot;
    e->rec = *rec;
    e->time[0] = t0;
    e->time[1] = t1;
    fifo->wr = next;
    NC_ERR_DISPLAY* d = ele->err_display;
    if (d) {
      if (d->counts[0] == 0 && d->counts[1] == 0 && d->counts[2] == 0) {
        d->current = *rec;
        fifo->rd = fifo->wr;  /* the current error is the only one: the FIFO is empty */
        fifo->flags = 0;
      }
      uint8_t* c = &d->counts[nc_err_class(rec->Number)];
      if (*c < 0xFF) ++*c;
    }
  }
  nc_cs_leave(cs);
  return 0;
}

unsigned short EnterErrorRecord(MC_NC_LIST* list, void* axis, const ErrorRecord* rec) {
  (void)list;
  if (!axis) return NC_ERR_INVALID_OBJECT;
  NC_OBJ_ELE* ele = *(NC_OBJ_ELE**)axis;
  if (!ele) return NC_ERR_NO_ELEMENT;
  if (ele->self != ele || ele->mark != NC_ELE_MARK) return NC_ERR_INVALID_OBJECT;
  if (!ele->err_display) return NC_ERR_NO_DISPLAY;
  if (!rec) return NC_ERR_NO_RECORD;
  if (rec->Number == 0) return NC_ERR_NUMBER_ZERO;
  write_err_rec(ele, rec);
  return 0;
}

unsigned write_err_rec_all(NC_MOD* mod, const ErrorRecord* rec, int resumable, int trace) {
  if (!mod || !rec || !mod->first_ele) return 0;
  /* write_err_rec never refuses (a full FIFO marks its overflow), so every object takes
   * the record in this one pass and there is nothing to resume: the done and tried
   * masks of the module stay 0. */
  (void)resumable;
  mod->entering_all = 1;
  for (unsigned i = 0; i < 6; ++i)
    if (mod->first_ele[i].named) write_err_rec(&mod->first_ele[i], rec);
  mod->entering_all = 0;
  if (trace) write_ncman_err_net_trace(mod, rec, 0, 0);
  return 0;
}

unsigned write_err_rec_into_NcObjects_and_NetTrace(NC_MOD* mod, const ErrorRecord* rec,
                                                   NC_OBJ_ELE* ele) {
  if (ele) return write_err_rec(ele, rec);
  return write_err_rec_all(mod, rec, 0, 1);
}

unsigned write_and_clear_ncobj_cmd_err_rec(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || ele->index >= NC_AXIS_CHANNELS) return 0;
  ErrorRecord* r = &mod->channel[ele->index].cmd_err;
  write_err_rec(ele, r);
  *r = mod->empty_err;
  return 0;
}

unsigned write_err_rec_cmd(NC_MOD* mod, NC_OBJ_ELE* ele, uint16_t number, uint16_t par_id) {
  if (!mod || !ele || ele->index >= NC_AXIS_CHANNELS) return 0;
  ErrorRecord* r = &mod->channel[ele->index].cmd_err;
  r->Number = number;
  r->ParID = par_id;
  return write_and_clear_ncobj_cmd_err_rec(mod, ele);
}

unsigned write_and_clear_mod_err_rec(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele) return 0;
  write_err_rec(ele, &mod->net_err);
  mod->net_err = mod->empty_err;
  return 0;
}
