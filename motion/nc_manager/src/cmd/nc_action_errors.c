/* Subject 1, the errors of an object, answered at once: acknowledging the current error
 * (the next one of the error FIFO becomes current, a FIFO overflow shows as 32037 once),
 * the text of the current error through the idle task, and the switch that keeps the
 * cyclic task from reading the drive's errors by itself. */
#include "cmd/nc_action.h"
#include "nc_errrec.h"
#include "nc_idle.h"
#include "nc_util.h"
#include "config/nc_msg_text.h"
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#define TEXT_MIN 40u

/* The idle task formats the copy of a display record as a message-text request: the two
 * records share their layout. */
ORV10_STATIC_ASSERT(sizeof(NC_ERR_DISPLAY) == offsetof(MC_MSG_TEXT_REQ, p_err) + 8, "display record = text request");
ORV10_STATIC_ASSERT(offsetof(NC_ERR_DISPLAY, current) == offsetof(MC_MSG_TEXT_REQ, err), "error record");
ORV10_STATIC_ASSERT(offsetof(NC_ERR_DISPLAY, ready) == offsetof(MC_MSG_TEXT_REQ, lines), "request word = lines");
ORV10_STATIC_ASSERT(offsetof(NC_ERR_DISPLAY, status) == offsetof(MC_MSG_TEXT_REQ, status), "status");
ORV10_STATIC_ASSERT(offsetof(NC_ERR_DISPLAY, columns) == offsetof(MC_MSG_TEXT_REQ, columns), "columns");
ORV10_STATIC_ASSERT(offsetof(NC_ERR_DISPLAY, data_len) == offsetof(MC_MSG_TEXT_REQ, buf_len), "buffer length");
ORV10_STATIC_ASSERT(offsetof(NC_ERR_DISPLAY, data_adr) == offsetof(MC_MSG_TEXT_REQ, buf), "buffer");

static void acknowledge(NC_OBJ_ELE* ele) {
  MC_NC_LIST* list = ele->module->list;
  NC_ERR_DISPLAY* d = ele->err_display;
  NC_FIFO_HDR* fifo = &ele->err_fifo.hdr;
  nc_cs_enter(list->cs_glvar);
  if (d->counts[0] || d->counts[1] || d->counts[2]) {
    uint8_t* count = &d->counts[nc_err_class(d->current.Number)];
    if (*count) --*count;
    if (fifo->flags & NC_FIFO_OVERFLOW) {
      const ErrorRecord lost = {0, NC_ERR_FIFO_LOST, 0};
      d->current = lost;
      fifo->flags &= (uint16_t)~NC_FIFO_OVERFLOW;
      if (d->counts[0] < 0xFF) ++d->counts[0];
    } else {
      void* entry;
      uint16_t next;
      if (nc_fifo_get_p_rd_data(fifo, &entry, &next) == 0) {
        d->current = ((const NC_ERR_FIFO_ENTRY*)entry)->rec;
        fifo->rd = next;
        fifo->flags &= (uint16_t)~NC_FIFO_FULL;
      } else {
        memset(&d->current, 0, sizeof d->current);
        memset(d->counts, 0, sizeof d->counts);
      }
    }
  }
  nc_cs_leave(list->cs_glvar);
}

/* Where the object keeps the copy of its display record for the idle task. */
static void* text_area(NC_OBJ_ELE* ele) {
  switch (ele->obj_type) {
    case NC_OBJ_AXIS:
    case NC_OBJ_V_AXIS: return ele->axis_state ? nc_b(ele->axis_state, AS_TEXT_REQ) : NULL;
    case NC_OBJ_MODULE: return ele->data ? nc_b(ele->data, MO_TEXT_REQ) : NULL;
    case NC_OBJ_MULTI_TRACE: return ele->data ? nc_b(ele->data, MT_TEXT_REQ) : NULL;
    case NC_OBJ_NET_GLOBAL: return ele->data ? nc_b(ele->data, NG_TEXT_REQ) : NULL;
    default: return NULL;
  }
}

static unsigned short error_text(NC_OBJ_ELE* ele) {
  NC_ERR_DISPLAY* d = ele->err_display;
  if (d->ready == 0 && d->status == 0) return NC_ACT_BUSY;
  d->ready = 0;
  d->status = 0;
  char* buf = (char*)(uintptr_t)d->data_adr;
  if (!buf) {
    d->status = 1;
    return NC_ACT_OK;
  }
  if (d->data_len < TEXT_MIN) {
    d->status = 2;
    return NC_ACT_OK;
  }
  void* copy = text_area(ele);
  if (copy) memcpy(copy, d, sizeof *d);
  MC_NC_LIST* list = ele->module->list;
  const unsigned st = nc_idle_post(list, NC_IDLE_CODE_MSG_TEXT, (uint32_t)(uintptr_t)d, (uint32_t)(uintptr_t)copy, 0);
  d->status = (uint16_t)st;
  if (st != 0) {
    if (list->msg_fifo) snprintf(buf, d->data_len, "NcIdleTask message error: %u", st);
    else snprintf(buf, d->data_len, "NcIdleTask ID zero: Text not possible");
    d->status = 3;
  }
  return NC_ACT_OK;
}

unsigned short nc_act_errors(NC_OBJ_ELE* ele, uint16_t action) {
  switch (action) {
    case 257u: acknowledge(ele); return NC_ACT_OK;
    case 271u: return error_text(ele);
    case 523u:
    case 524u:
      if ((ele->obj_type != NC_OBJ_AXIS && ele->obj_type != NC_OBJ_V_AXIS) || !ele->axis_state) return NC_ACT_ACTION;
      nc_axis_state(ele)[AS_NO_DRIVE_ERRORS] = action == 524u;
      return NC_ACT_OK;
    default: return NC_ACT_ACTION;
  }
}
