/* The boot's blocking requests on the module's acyclic channel. */
#include "boot/nc_boot_acyc.h"
#include "net/nc_net.h"
#include <string.h>

/* Reads and writes share the module's one channel record, with the data behind the first four
   bytes of its request and answer buffers; ask nc_boot_answer_len before the next request replaces
   the answer. */
unsigned nc_boot_read(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint16_t resp_len, uint8_t repeats,
                      int quiet, void* out, unsigned n) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  if (quiet) a->trace_on_error = 1;
  const unsigned r = acyc_requ_wait_resp(mod, err, par_id, 0, 0, resp_len, 0, 0, repeats);
  /* Cleared before the result is tested, so a failed quiet read does not leave the flag set for
     the next request. */
  a->trace_on_error = 0;
  if (r != 0) return 1;
  if (out && n) memcpy(out, a->resp + 4, n > NC_SEG_MAX ? NC_SEG_MAX : n);
  return 0;
}

unsigned nc_boot_answer_len(NC_MOD* mod) {
  const NC_ACYC_CHANNEL* a = nc_acyc(mod);
  /* Six bytes received give 2; fewer than four give 0 instead of wrapping around. */
  return a->received >= 4 ? a->received - 4u : 0u;
}

unsigned nc_boot_write(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, const void* data, unsigned n,
                       uint8_t repeats) {
  NC_ACYC_CHANNEL* a = nc_acyc(mod);
  /* Limits copy and request alike: 300 becomes 252 in both. */
  if (n > NC_SEG_MAX) n = NC_SEG_MAX;
  if (n) memcpy(a->req + 4, data, n);
  return acyc_requ_wait_resp(mod, err, par_id, 1, (uint16_t)n, 6, 0, 0, repeats);
}

unsigned nc_boot_write_u32(NC_MOD* mod, ErrorRecord* err, uint16_t par_id, uint32_t value) {
  return nc_boot_write(mod, err, par_id, &value, 4, 3);
}

unsigned nc_boot_read_boot_state(NC_MOD* mod, ErrorRecord* err, uint8_t out[2]) {
  return nc_boot_read(mod, err, NC_PAR_BOOT_STATE, 2, 3, 0, out, 2);
}
