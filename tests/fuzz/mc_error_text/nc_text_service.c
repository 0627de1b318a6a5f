/* The NC manager's message-text service for the error-text fuzz target: its real
 * formatter and text export over the built-in English tables, with the idle task's
 * FIFO replaced by one slot that the fuzz target empties when it lets the idle task run.
 * Kept apart from the target's C++ file, whose library headers name the request record
 * differently. */
#include <string.h>
#include "nc_msg_text.h"

static NC_MSG_CTX ctx;
static void* queued;
static uint32_t fifo_result;

static uint32_t fifo_write(uint32_t fifo, const void* msg, uint32_t len) {
  (void)fifo;
  (void)len;
  if (fifo_result) return fifo_result;
  uint32_t m[4];
  memcpy(m, msg, sizeof m);
  queued = (void*)(uintptr_t)m[1];
  return 0;
}

void fuzz_nc_text_init(void) {
  memset(&ctx, 0, sizeof ctx);
  nc_etx_register_builtin(&ctx);
  ctx.fifo = 1;
  ctx.fifo_write = fifo_write;
  queued = NULL;
  fifo_result = 0;
}

/* The export entry (mode 0 at once, mode 1 queued); `refuse` makes the FIFO refuse. */
void fuzz_nc_text_export(void* request, unsigned mode, unsigned refuse) {
  fifo_result = refuse;
  message_text_export_ctx(&ctx, (MC_MSG_TEXT_REQ*)request, mode);
}

/* The formatter on one request, as the idle task runs it. */
void fuzz_nc_text_format(void* request) { message_text_ctx(&ctx, (MC_MSG_TEXT_REQ*)request); }

/* The request the FIFO holds (0 when none), taken out. */
void* fuzz_nc_text_take(void) {
  void* r = queued;
  queued = NULL;
  return r;
}
