/* The text conversion of an uploaded multi-axis trace (see nc_mutrc_text.h). */
#include "trace/nc_mutrc_text.h"
#include "data/nc_datmod.h"
#include "data/nc_idle_services.h"
#include "nc_util.h"
#include "trace/nc_mtc.h"
#include "zr/sm.h"
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#define MAX_BLOCKS (MUTRC_MAX_AXES + 1u)
/* "%.16f" of the largest LREAL, and a little more. */
#define NUMBER_SIZE 400u

typedef struct TXT_BLOCK {
  const uint8_t* rows;          /* the first row */
  uint32_t count;               /* rows, at most what the block's length holds */
  uint32_t row_size;
  uint32_t first_us, trigger_pos;
  float sampling;
  unsigned channels;
  uint16_t parid[MUTRC_BLOCK_CHANNELS];
  uint8_t type[MUTRC_BLOCK_CHANNELS];
  double time, step;
  const char* name;
  int name_len;
  int kept;
} TXT_BLOCK;

typedef struct TXT_LINE {
  char* buf;
  uint32_t cap, len;
  int full;
} TXT_LINE;

typedef struct TXT_RUN {
  MC_NC_LIST* list;
  MUTRC_DATA* d;
  uint32_t file;
  unsigned write_failed; /* a line did not reach the file: the old file stays */
  uint32_t line_no;
  int csv;
  unsigned n;
  TXT_BLOCK block[MAX_BLOCKS];
} TXT_RUN;

static uint32_t rd32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
static float rd_real(const uint8_t* p) {
  float f;
  memcpy(&f, p, sizeof f);
  return f;
}
static double rd_lreal(const uint8_t* p) {
  double v;
  memcpy(&v, p, sizeof v);
  return v;
}

/* The first error is the one the command reports. */
static void note(MUTRC_DATA* d, uint16_t number, uint32_t info) {
  if (d->job_err.Number) return;
  d->job_err.ParID = 0;
  d->job_err.Number = number;
  d->job_err.Info = info;
}

static unsigned value_size(uint8_t type) { return type == MUTRC_TYPE_LREAL ? 8u : 4u; }

/* ---- the line ---- */

static void put(TXT_LINE* ln, const char* s, size_t n) {
  if (ln->full || n > ln->cap - ln->len) {
    ln->full = 1;
    return;
  }
  memcpy(ln->buf + ln->len, s, n);
  ln->len += (uint32_t)n;
}
static void put_s(TXT_LINE* ln, const char* s) { put(ln, s, strlen(s)); }

static void putf(TXT_LINE* ln, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
static void putf(TXT_LINE* ln, const char* fmt, ...) {
  if (ln->full) return;
  const uint32_t room = ln->cap - ln->len;
  va_list ap;
  va_start(ap, fmt);
  const int n = room ? vsnprintf(ln->buf + ln->len, room, fmt, ap) : -1;
  va_end(ap);
  /* vsnprintf needs room for its NUL too: a text of exactly `room` characters is full. */
  if (n < 0 || (uint32_t)n >= room) ln->full = 1;
  else ln->len += (uint32_t)n;
}

/* Decimal digits of v, the sign first when negative, then ".0". */
static size_t integer_text(char* out, uint32_t magnitude, int negative) {
  char tmp[12];
  size_t n = 0;
  do {
    tmp[n++] = (char)('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude);
  size_t k = 0;
  if (negative) out[k++] = '-';
  while (n) out[k++] = tmp[--n];
  out[k++] = '.';
  out[k++] = '0';
  out[k] = '\0';
  return k;
}

/* "%.16f" of a REAL below 2^24 in magnitude, digit for digit as the C library prints it
 * (the exact binary value rounded to 16 decimals, a tie to the even digit): the value is
 * m x 2^e with e < 0, its fraction a 160-bit fixed-point number multiplied by ten for
 * each digit. 0 for the REALs it leaves to the library (2^24 and above, infinities, no
 * number). */
size_t mutrc_real_text(char* out, float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  const unsigned biased = (bits >> 23) & 0xFFu;
  uint32_t m = bits & 0x7FFFFFu;
  if (biased == 0xFFu) return 0;
  if (biased) m |= 0x800000u;
  const int e = biased ? (int)biased - 150 : -149;
  if (e >= 0) return 0;
  const unsigned k = (unsigned)-e;  /* 1 .. 149 fraction bits */
  uint32_t ip = k < 32u ? m >> k : 0u;
  const uint32_t r = k < 32u ? m & ((1u << k) - 1u) : m;
  uint32_t f[5] = {0, 0, 0, 0, 0};  /* r / 2^k as f / 2^160, least significant word first */
  const unsigned shift = 160u - k, w = shift / 32u, b = shift % 32u;
  const uint64_t placed = (uint64_t)r << b;
  f[w] = (uint32_t)placed;
  if (w < 4u) f[w + 1u] = (uint32_t)(placed >> 32);
  char digit[16];
  for (unsigned d = 0; d < 16u; ++d) {
    uint32_t carry = 0;
    for (unsigned i = 0; i < 5u; ++i) {
      const uint64_t t = (uint64_t)f[i] * 10u + carry;
      f[i] = (uint32_t)t;
      carry = (uint32_t)(t >> 32);
    }
    digit[d] = (char)('0' + carry);
  }
  const int above_half = f[4] > 0x80000000u || (f[4] == 0x80000000u && (f[3] | f[2] | f[1] | f[0]));
  const int half = f[4] == 0x80000000u && !(f[3] | f[2] | f[1] | f[0]);
  if (above_half || (half && ((digit[15] - '0') & 1))) {
    int d = 15;
    while (d >= 0 && digit[d] == '9') digit[d--] = '0';
    if (d >= 0) ++digit[d];
    else ++ip;
  }
  char tmp[12];
  size_t n = 0, k2 = 0;
  do {
    tmp[n++] = (char)('0' + ip % 10u);
    ip /= 10u;
  } while (ip);
  if (bits >> 31) out[k2++] = '-';
  while (n) out[k2++] = tmp[--n];
  out[k2++] = '.';
  memcpy(out + k2, digit, sizeof digit);
  k2 += sizeof digit;
  out[k2] = '\0';
  return k2;
}

/* The value text of one channel's value by its data type. */
static size_t value_text(char out[NUMBER_SIZE], uint8_t type, const uint8_t* at) {
  int n;
  if (type >= 1 && type <= 4) {
    const int32_t v = (int32_t)rd32(at);
    return integer_text(out, v < 0 ? 0u - (uint32_t)v : (uint32_t)v, v < 0);
  }
  if (type >= 5 && type <= 7) return integer_text(out, rd32(at), 0);
  if (type == 8) {
    const float v = rd_real(at);
    const size_t fast = mutrc_real_text(out, v);
    if (fast) return fast;
    n = snprintf(out, NUMBER_SIZE, "%.16f", (double)v);
  } else if (type == MUTRC_TYPE_LREAL) n = snprintf(out, NUMBER_SIZE, "%.16f", rd_lreal(at));
  else n = snprintf(out, NUMBER_SIZE, "000000");
  return n < 0 ? 0u : (size_t)n < NUMBER_SIZE ? (size_t)n : NUMBER_SIZE - 1u;
}

static unsigned end_line(TXT_RUN* r, TXT_LINE* ln) {
  put(ln, "\r\n", 2);
  ++r->line_no;
  MUTRC_DATA* d = r->d;
  if (ln->full) {
    note(d, NC_ERR_MUTRC_LINE, r->line_no);
    return 1;
  }
  const uint32_t size = d->file_buf ? d->file_buf_size : 0u;
  ErrorRecord err = {0, 0, 0};
  if (!nc_file_write_buffered(r->list, &err, r->file, ln->len, ln->buf, &d->file_written, &d->file_buf_used, size,
                              d->file_buf))
    return 0;
  r->write_failed = 1;
  note(d, err.Number, err.Info);
  return 1;
}

/* ---- the blocks ---- */

/* The block's head: 0 when it is left out. */
static int read_block(TXT_BLOCK* b, const uint8_t* at, uint32_t len) {
  memset(b, 0, sizeof *b);
  if (len < MUTRC_BLOCK_ROWS_OFS) return 0;
  for (unsigned c = 0; c < MUTRC_BLOCK_CHANNELS; ++c) {
    const uint8_t* desc = at + MUTRC_BLOCK_DESC + 4u * c;
    const uint16_t parid = (uint16_t)(desc[0] | desc[1] << 8);
    if (!parid) break;
    b->parid[c] = parid;
    b->type[c] = desc[2];
    b->row_size += value_size(desc[2]);
    ++b->channels;
  }
  b->rows = at + MUTRC_BLOCK_ROWS_OFS;
  b->count = rd32(at + MUTRC_BLOCK_ROWS);
  const uint32_t fits = b->row_size ? (len - MUTRC_BLOCK_ROWS_OFS) / b->row_size : 0u;
  if (b->count > fits) b->count = fits;
  b->sampling = rd_real(at + MUTRC_BLOCK_SAMPLING);
  b->first_us = rd32(at + MUTRC_BLOCK_FIRST_US);
  b->trigger_pos = rd32(at + MUTRC_BLOCK_TRIGGER);
  b->kept = 1;
  return 1;
}

/* round(s x 1000000) as the drive's u32 microseconds; what lies outside that range (or is
 * no number) counts as 0. */
static uint32_t sampling_us(float s) {
  const double us = (double)s * 1000000.0;
  return us >= 0.0 && us < 4294967295.0 ? (uint32_t)(us + 0.5) : 0u;
}

/* The blocks in upload order: the channel entries', then the trigger's when it records.
 * Each lies behind the one before; what does not lie whole in the image is left out. */
static void blocks(TXT_RUN* r, const uint8_t* image) {
  MUTRC_DATA* d = r->d;
  const unsigned entries = d->entries <= MUTRC_MAX_AXES ? d->entries : MUTRC_MAX_AXES;
  const int trigger = d->trigger.ele && d->trigger.count;
  const uint64_t end = (uint64_t)d->hdr_len + d->data_len;
  uint64_t at = d->hdr_len;
  r->n = entries + (trigger ? 1u : 0u);
  for (unsigned i = 0; i < r->n; ++i) {
    const uint32_t len = i < entries ? d->entry[i].length : d->trigger.length;
    TXT_BLOCK* b = &r->block[i];
    if (at + len > end || !read_block(b, image + at, len)) {
      memset(b, 0, sizeof *b);
      note(d, NC_ERR_MUTRC_BLOCK, i);
    }
    at += len;
    const uint32_t name_at = MUTRC_BIN_BLOCK_NAME * (i + 1u);
    if (name_at + MUTRC_BIN_BLOCK_NAME <= d->hdr_len) {
      b->name = (const char*)image + name_at;
      b->name_len = (int)nc_strnlen(b->name, MUTRC_BIN_BLOCK_NAME);
    } else {
      b->name = "";
    }
  }
  /* The time reference: the trigger's block, else the first; one left out gives way to
   * the first block kept. */
  const TXT_BLOCK* ref = r->n ? &r->block[trigger ? r->n - 1u : 0u] : NULL;
  for (unsigned i = 0; ref && !ref->kept && i < r->n; ++i) ref = &r->block[i];
  uint32_t trigger_us = 0;
  if (ref && ref->kept) {
    const uint32_t row = ref->trigger_pos / (ref->row_size ? ref->row_size : 4u);
    trigger_us = ref->first_us + sampling_us(ref->sampling) * row;
  }
  for (unsigned i = 0; i < r->n; ++i) {
    TXT_BLOCK* b = &r->block[i];
    if (!b->channels) {
      b->count = 0;  /* a block without channels has no values to show */
      continue;
    }
    b->time = (double)(int32_t)(b->first_us - trigger_us) / 1000000.0;
    b->step = (double)b->sampling;
  }
}

static unsigned header_lines(TXT_RUN* r, TXT_LINE* ln) {
  NC_DATE_TIME dt;
  nc_get_date_time(&dt);
  char date[48];
  snprintf(date, sizeof date, "%02u/%02u/%02u, %02u:%02u:%02u", (unsigned)dt.month, (unsigned)dt.day,
           (unsigned)(dt.year % 100u), (unsigned)dt.hour, (unsigned)dt.minute, (unsigned)dt.second);
  for (unsigned i = 0; i < r->n; ++i) {
    const TXT_BLOCK* b = &r->block[i];
    for (unsigned c = 0; c < b->channels; ++c) {
      ln->len = 0;
      putf(ln,
           "%% TYPE=CHART-DATA-ASCII V=2.0 TITLE=\"%.*s: ParID=%u, %s\" XUNIT=\"time/s\" YUNIT=\" \" "
           "FORMULA=\"DO_NOT_CHANGE_ORIGINAL_DATA\" ROWS=%lu COLS=2 ",
           b->name_len, b->name, (unsigned)b->parid[c], date, (unsigned long)b->count);
      if (r->csv) put_s(ln, "COLSEP=\"COMMA\" ,");
      if (end_line(r, ln)) return 1;
    }
  }
  return 0;
}

static void field(TXT_RUN* r, TXT_LINE* ln, const char* time, size_t tn, const char* value, size_t vn) {
  if (r->csv) {
    put(ln, time, tn);
    put(ln, ",", 1);
    put(ln, value, vn);
    put(ln, ",", 1);
  } else {
    if (ln->len) put(ln, "\t", 1);
    put(ln, time, tn);
    put(ln, " \t ", 3);
    put(ln, value, vn);
    put(ln, " ", 1);
  }
}

static unsigned data_lines(TXT_RUN* r, TXT_LINE* ln) {
  uint32_t lines = 0;
  for (unsigned i = 0; i < r->n; ++i)
    if (r->block[i].count > lines) lines = r->block[i].count;
  const char* blank_time = r->csv ? "       " : "      ";
  const char* blank_value = r->csv ? "       " : "     ";
  const size_t bt = strlen(blank_time), bv = strlen(blank_value);
  char time[NUMBER_SIZE], value[NUMBER_SIZE];
  for (uint32_t j = 0; j < lines; ++j) {
    ln->len = 0;
    for (unsigned i = 0; i < r->n; ++i) {
      TXT_BLOCK* b = &r->block[i];
      if (!b->channels) continue;
      if (j < b->count) {
        int tn = snprintf(time, sizeof time, "%.6f", b->time);
        if (tn < 0) tn = 0;
        if ((size_t)tn >= sizeof time) tn = (int)sizeof time - 1;
        const uint8_t* at = b->rows + (size_t)j * b->row_size;
        for (unsigned c = 0; c < b->channels; ++c) {
          const size_t vn = value_text(value, b->type[c], at);
          field(r, ln, time, (size_t)tn, value, vn);
          at += value_size(b->type[c]);
        }
      } else {
        for (unsigned c = 0; c < b->channels; ++c) field(r, ln, blank_time, bt, blank_value, bv);
      }
      b->time += b->step;
    }
    if (end_line(r, ln)) return 1;
  }
  return 0;
}

unsigned mutrc_convert_bin_to_text_file(MC_NC_LIST* list, MUTRC_DATA* d, const uint8_t* image, char* line_buf) {
  static TXT_RUN run;  /* the idle task's: one conversion at a time */
  TXT_RUN* r = &run;
  memset(r, 0, sizeof *r);
  r->list = list;
  r->d = d;
  r->csv = d->cfg.format == MUTRC_FORMAT_CSV;
  if (d->cfg.format != MUTRC_FORMAT_CSV && d->cfg.format != MUTRC_FORMAT_TAB) {
    note(d, NC_ERR_DATOBJ_FORMAT, 0);
    return 1;
  }
  char name[sizeof d->cfg.name + 1], device[sizeof d->cfg.device + 1];
  memset(name, 0, sizeof name);
  memset(device, 0, sizeof device);
  memcpy(name, d->cfg.name, sizeof d->cfg.name);
  memcpy(device, d->cfg.device, sizeof d->cfg.device);
  ErrorRecord err = {0, 0, 0};
  if (nc_file_open_new(list, name, device, r->csv ? ".csv" : ".txt", d->cfg.kind == MUTRC_KIND_FILE_TIME, &r->file,
                       &err)) {
    note(d, err.Number, err.Info);
    return 1;
  }
  /* The record's write buffer, as for a binary file: made once if it has none; without it
   * every line goes straight to the file. */
  if (!d->file_buf) {
    d->file_buf = (uint8_t*)SM_malloc(0, MUTRC_FILE_BUF_SIZE);
    d->file_buf_size = d->file_buf ? MUTRC_FILE_BUF_SIZE : 0u;
  }
  d->file_written = 0;
  d->file_buf_used = 0;
  TXT_LINE ln = {line_buf, line_buf ? d->line_buf_size : 0u, 0, 0};
  blocks(r, image);
  const unsigned failed = header_lines(r, &ln) || data_lines(r, &ln);
  if (!failed && d->file_buf_used) {
    if (nc_file_write(list, r->file, d->file_buf_used, d->file_buf, 0, NULL, d->file_written, &err)) {
      r->write_failed = 1;
      note(d, err.Number, err.Info);
    } else {
      d->file_written += d->file_buf_used;
    }
  }
  d->file_buf_used = 0;
  /* the export replaces an earlier file of its name only once every line it made reached
   * the file (a malformed block is left out with its error; the rest is written) */
  if (nc_file_close_new(list, r->file, !r->write_failed, &err)) note(d, err.Number, err.Info);
  return d->job_err.Number ? 1u : 0u;
}
