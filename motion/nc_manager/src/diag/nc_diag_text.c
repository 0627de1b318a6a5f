/* The text building blocks of the diagnostics pages (see nc_diag_int.h): the bounded
 * writer, the answer blocks in system memory, the error texts of a record through the
 * message texts of the built-in English element, its time and its ErrorRecord element. */
#include "diag/nc_diag_int.h"
#include "config/nc_msg_text.h"
#include "zr/dt.h"
#include "zr/sm.h"
#include <stdio.h>
#include <string.h>

/* Composes bounded text and manages the blocks that hold it. The writer adds the full length asked
   for even when it stores nothing, so tqb_make_text can run the same compose function once to
   measure and once to fill. The helpers below it supply the pieces: message lines, a time and a
   name, each ended by a NUL. */
void tqb_w_printf(TQB_W* w, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char* at = NULL;
  size_t room = 0;
  if (w->buf && w->len < w->cap) {
    at = w->buf + w->len;
    room = w->cap - w->len;
  }
  const int n = vsnprintf(at, room, fmt, ap);
  va_end(ap);
  if (n > 0) w->len += (uint32_t)n;
}

/* A length equal to cap already counts, because the NUL needs the last place. */
int tqb_w_overflow(const TQB_W* w) { return w->buf && w->len >= w->cap; }

unsigned tqb_fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->Number = number;
  err->Info = info;
  return 1;
}

unsigned tqb_free_text(TQB_TXT_REF* ref, ErrorRecord* err) {
  if (!ref->size) return 0;
  char* adr = ref->adr;
  /* Cleared before the platform is asked, so a refused block is not tried a second time. */
  ref->adr = NULL;
  ref->size = 0;
  return SM_free(adr) ? tqb_fail(err, TQB_ERR_FREE, 0) : 0u;
}

unsigned tqb_make_text(TQB_TXT_REF* ref, TQB_COMPOSE compose, const void* ctx, uint32_t limit, ErrorRecord* err) {
  TQB_W count = {NULL, 0, 0};
  compose(&count, ctx);
  /* Tested before the old block goes, so a text that is too long leaves the previous answer in
     place; later failures leave the reference empty. */
  if (limit && count.len > limit) return tqb_fail(err, TQB_ERR_ALLOC, count.len);
  if (tqb_free_text(ref, err)) return 1;
  /* One byte more than the text at least: 7 characters take 8 bytes, 8 take 12. */
  const uint32_t size = (count.len / 4u + 1u) * 4u;
  char* block = SM_malloc(1, size);
  if (!block) return tqb_fail(err, TQB_ERR_ALLOC, size);
  memset(block, 0, size);
  TQB_W w = {block, size, 0};
  compose(&w, ctx);
  if (w.len != count.len) {  /* the source changed between the two passes */
    SM_free(block);
    return tqb_fail(err, TQB_ERR_ALLOC, w.len);
  }
  ref->adr = block;
  ref->size = size;
  return 0;
}

unsigned tqb_error_texts(const MC_NC_LIST* list, const ErrorRecord* rec, char t[3][TQB_TEXT_SIZE]) {
  for (unsigned k = 0; k < 3; ++k) t[k][0] = 0;
  char buf[3 * TQB_TEXT_SIZE];
  memset(buf, 0, sizeof buf);
  MC_MSG_TEXT_REQ q;
  memset(&q, 0, sizeof q);
  q.err.par_id = rec->ParID;
  q.err.nr = rec->Number;
  q.err.info = rec->Info;
  q.format = 1;
  q.columns = TQB_TEXT_SIZE;
  strcpy(q.etx_name, "$$TqbEtxEn");
  q.buf_len = sizeof buf;
  q.buf = buf;
  message_text(list, &q);
  /* Line k stands at k x columns, ended by its NUL. */
  const unsigned n = q.status == 0 && q.lines < 3 ? q.lines : (q.status == 0 ? 3u : 0u);
  /* Without a ParID the message has no line for it, so its lines start at Text_Number and t[0]
     stays empty. */
  const unsigned first = rec->ParID ? 0u : 1u;
  for (unsigned k = 0; k < n && first + k < 3; ++k) {
    const char* line = buf + k * TQB_TEXT_SIZE;
    const size_t len = nc_strnlen(line, TQB_TEXT_SIZE - 1);
    memcpy(t[first + k], line, len);
    t[first + k][len] = 0;
  }
  return n;
}

void tqb_time_text(const MC_NC_LIST* list, const uint32_t time[2], char out[40]) {
  out[0] = 0;
  if (!time[0] || !list->zr_funct.pDT_TO_DTStructure) return;
  DTStructure dt;
  memset(&dt, 0, sizeof dt);
  ((UDINT(*)(DATE_AND_TIME, UDINT))list->zr_funct.pDT_TO_DTStructure)(time[0], (UDINT)(uintptr_t)&dt);
  /* The second clock word is divided by 1000 to give six digits: 123456 becomes ".000123". */
  snprintf(out, 40, "%04u-%02u-%02uT%02u:%02u:%02u.%06lu", (unsigned)dt.year, (unsigned)dt.month,
           (unsigned)dt.day, (unsigned)dt.hour, (unsigned)dt.minute, (unsigned)dt.second,
           (unsigned long)(time[1] / 1000u));
}

void tqb_error_record(TQB_W* w, const ErrorRecord* rec, char t[3][TQB_TEXT_SIZE], const char* ack,
                      const char* time) {
  tqb_w_printf(w,
               "<ErrorRecord ParID=\"%u\" Number=\"%u\" Text_ParID=\"%s\" Text_Number=\"%s\" Text_Info=\"%s\" "
               "Acknowledged=\"%s\" Time=\"%s\" />",
               (unsigned)rec->ParID, (unsigned)rec->Number, t[0], t[1], t[2], ack, time);
}

/* dst must hold max + 1 bytes. A reference without a pointer gives an empty text, whatever its len
   says. */
void tqb_copy_ref(char* dst, NC_TEXT_REF ref, uint32_t max) {
  uint32_t n = ref.ptr ? ref.len : 0u;
  if (n > max) n = max;
  if (n) memcpy(dst, ref.ptr, n);
  dst[n] = 0;
}
