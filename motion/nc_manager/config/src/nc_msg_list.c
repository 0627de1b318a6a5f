/* The message-text entries on the NC list: the formatter's context is taken from the
 * list's fields (descriptor tables, text-element chain, message FIFO) at every call. */
#include "nc_msg_text.h"
#include "zr/task.h"
#include <string.h>

/* Builds a temporary formatter context from the NC list for each call, runs the context-based
   function on it, and copies back to the list what has to last, namely the head of the
   text-element chain and any start-up error. */
static uint32_t fifo_write(uint32_t fifo, const void* msg, uint32_t len) { return RtkWriteFifo(fifo, msg, len); }

void nc_msg_ctx_from_list(NC_MSG_CTX* ctx, const MC_NC_LIST* list) {
  memset(ctx, 0, sizeof *ctx);
  ctx->par_desc = (const uint8_t*)(uintptr_t)list->tables[0];
  ctx->err_desc = (const uint8_t*)(uintptr_t)list->tables[1];
  /* The built-in tables are filled by nc_etx_register_builtin; until then their record count is 0
     and every look-up in them fails. */
  if (!ctx->par_desc) ctx->par_desc = nc_builtin_par_desc;
  if (!ctx->err_desc) ctx->err_desc = nc_builtin_err_desc;
  ctx->etx_head = list->etx_head;
  ctx->fb = &mc_fb_info_bin_dat;
  ctx->fifo = list->msg_fifo;
  ctx->fifo_write = fifo_write;
  ctx->man_version = list->version;
}

void message_text(const MC_NC_LIST* list, MC_MSG_TEXT_REQ* req) {
  NC_MSG_CTX ctx;
  nc_msg_ctx_from_list(&ctx, list);
  message_text_ctx(&ctx, req);
}

void nc_etx_register_builtin_list(MC_NC_LIST* list) {
  NC_MSG_CTX ctx;
  nc_msg_ctx_from_list(&ctx, list);
  nc_etx_register_builtin(&ctx);
  list->etx_head = ctx.etx_head;
}

uint32_t read_nc_etx(MC_NC_LIST* list, const NC_ZR_FUNCT* f) {
  NC_MSG_CTX ctx;
  NC_CFG_ERR_REC err = {0, 0, 0};
  nc_msg_ctx_from_list(&ctx, list);
  uint32_t r = read_nc_etx_ctx(&ctx, f, &err);
  /* Stored even after a failure, since elements linked before it stay in the chain. */
  list->etx_head = ctx.etx_head;
  if (r) {
    list->startup_err = err.nr;
    list->startup_info = (uint16_t)err.info;
  }
  return r;
}
