/* Sizing, copying and converting a ParID's data by its descriptor, and the layout of
 * the descriptor table from the source table. Every function here reads only the
 * descriptor table and its arguments, so any task may call it.
 *
 * A structure's components count their own type's bytes (a group travels to the drive
 * as its members' values one after the other at their own widths), a T5 component 5
 * bytes and a byte-string component its length. Texts are read whole: a number that
 * does not fill its text, or that lies outside its type's range, is refused. */
#include "nc_par_desc.h"
#include "nc_msg_text.h"
#include "nc_cfg_util.h"
#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Looks up a ParID in a packed descriptor table and uses the type and argument found there to
   size, copy or convert its data. The table holds a 16-bit count, then 4-byte records of ParID,
   type and argument, then 8-byte structure entries naming up to four component records.
   nc_par_desc_build must have laid out such a table before the other functions can use it. They go
   through find to a PD, and structures are resolved further by components. Text conversion handles
   one scalar at a time and joins the members of a structure with single separators. */
typedef struct PD {
  uint8_t type, arg;
} PD;

/* Returns 0 and leaves pd untouched if the ParID has no record. Record 3, for example, has its
   type at byte 2 + 12 + 2 = 16 and its argument at 17. */
static int find(const uint8_t* desc, uint16_t par_id, PD* pd) {
  int32_t i = ptr_par_desc(desc, par_id);
  if (i < 0) return 0;
  pd->type = desc[2 + 4 * i + 2];
  pd->arg = desc[2 + 4 * i + 3];
  return 1;
}

/* The record numbers of structure e's components; the count. */
static uint32_t components(const uint8_t* desc, uint8_t e, PD out[4]) {
  uint32_t count = nc_rd16(desc), n = 0;
  /* Structure entries start behind the last record: with a count of 100, entry 2 lies at 2 + 400 +
     16 = 418. */
  const uint8_t* s = desc + 2 + 4 * count + 8 * (uint32_t)e;
  for (uint32_t k = 0; k < 4; ++k) {
    uint32_t r = nc_rd16(s + 2 * k);
    /* Zero ends the list, so record 0 can never be a component. Numbers outside the table are
       skipped to keep the reads below within the records. */
    if (r == 0) break;
    if (r >= count) continue;
    out[n].type = desc[2 + 4 * r + 2];
    out[n].arg = desc[2 + 4 * r + 3];
    ++n;
  }
  return n;
}

/* Bytes of a scalar type (types 1 to 9, 13, 14); 0 for the others. */
static uint32_t scalar_len(uint8_t type) {
  switch (type) {
    case NC_PT_BOOL: case NC_PT_I1: case NC_PT_UI1: return 1;
    case NC_PT_I2: case NC_PT_UI2: return 2;
    case NC_PT_I4: case NC_PT_UI4: case NC_PT_R4: case NC_PT_BLOCK: case NC_PT_BLOCK2: return 4;
    case NC_PT_T5: return 5;
    default: return 0;
  }
}

/* A structure nested in a structure counts 0 bytes, so sizing never recurses. */
static uint32_t component_len(PD c) {
  if (c.type == NC_PT_BYTES || c.type == NC_PT_BYTES2) return c.arg;
  return scalar_len(c.type);
}

static uint32_t pd_len(const uint8_t* desc, PD pd) {
  if (pd.type == NC_PT_STRUCT) {
    PD c[4];
    uint32_t n = components(desc, pd.arg, c), sum = 0;
    for (uint32_t k = 0; k < n; ++k) sum += component_len(c[k]);
    return sum;
  }
  return component_len(pd);
}

/* A separate value marks an unknown ParID, because 0 is a valid length for a type without data. */
uint32_t nc_pd_len(const uint8_t* desc, uint16_t par_id) {
  PD pd;
  return find(desc, par_id, &pd) ? pd_len(desc, pd) : NC_PAR_NO_DESC;
}

void nc_pd_info(const uint8_t* desc, uint16_t par_id, uint16_t* type, uint16_t* length) {
  PD pd;
  if (!find(desc, par_id, &pd)) { *type = NC_PAR_NO_DESC; *length = NC_PAR_NO_DESC; return; }
  *type = pd.type;
  *length = (uint16_t)pd_len(desc, pd);
}

void nc_pd_copy(const uint8_t* desc, uint16_t par_id, const void* src, void* dst, uint32_t* length) {
  PD pd;
  /* Without a descriptor a fixed 6 bytes are copied, so both buffers must hold that many and must
     not overlap. */
  if (!find(desc, par_id, &pd)) { memcpy(dst, src, 6); *length = 6; return; }
  if (pd.type == NC_PT_NIL || pd.type == NC_PT_STRUCT || pd.type == NC_PT_BYTES || pd.type == NC_PT_BYTES2 ||
      scalar_len(pd.type)) {
    uint32_t n = pd_len(desc, pd);
    /* Byte strings longer than 6 bytes are not copied; the caller gets just their length and dst
       stays unchanged. */
    if ((pd.type == NC_PT_BYTES || pd.type == NC_PT_BYTES2) && n > 6) { *length = n; return; }
    memmove(dst, src, n);
    *length = n;
  }
}

/* ---- binary to text ---- */

typedef struct OUT {
  char* p;
  size_t size, used;
  int cut;
} OUT;

/* Keeps the text terminated and used below size. With size 4, putting "12345" into an empty buffer
   stores "123" and sets cut; with size 0 nothing is written. */
static void put(OUT* o, const char* s, size_t n) {
  if (o->size == 0) { o->cut |= n > 0; return; }
  size_t room = o->size - 1 - o->used;
  if (n > room) { n = room; o->cut = 1; }
  memcpy(o->p + o->used, s, n);
  o->used += n;
  o->p[o->used] = '\0';
}

/* bytes must be 1 to 4. The one byte 0xFE has bit 7 set, so the upper 24 bits are filled and the
   result is -2. Four bytes need no filling, and a shift by 32 would be undefined. */
static int32_t sext(uint32_t v, uint32_t bytes) {
  uint32_t bits = 8 * bytes;
  if (bits < 32 && (v & (1u << (bits - 1)))) v |= ~0u << bits;
  return (int32_t)v;
}

/* Assembling the value byte by byte makes it independent of the host's byte order and of
   alignment: 0x34, 0x12 gives 0x1234. */
static uint32_t rd_le(const uint8_t* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t k = n; k-- > 0;) v = v << 8 | p[k];
  return v;
}

/* One value of a text-capable type; 0 when the type has no text. */
static int scalar_text(uint8_t type, const uint8_t* d, OUT* o) {
  char b[48];
  uint32_t n = scalar_len(type);
  switch (type) {
    case NC_PT_I1: case NC_PT_I2: case NC_PT_I4:
      snprintf(b, sizeof b, "%ld", (long)sext(rd_le(d, n), n));
      break;
    case NC_PT_BOOL: case NC_PT_UI1: case NC_PT_UI2: case NC_PT_UI4: case NC_PT_BLOCK: case NC_PT_BLOCK2:
      snprintf(b, sizeof b, "%lu", (unsigned long)rd_le(d, n));
      break;
    case NC_PT_R4: {
      uint32_t bits = rd_le(d, 4);
      float f;
      memcpy(&f, &bits, 4);
      snprintf(b, sizeof b, "%.8g", (double)f);
      break;
    }
    default: return 0;
  }
  put(o, b, strlen(b));
  return 1;
}

/* On success length is the number of data bytes the text stands for, not the text's length. An
   unknown ParID leaves it unset. */
uint32_t nc_pd_to_text(const uint8_t* desc, uint16_t par_id, const void* data, char* text, size_t size,
                       uint32_t* length) {
  PD pd;
  const uint8_t* d = (const uint8_t*)data;
  OUT o = {text, size, 0, 0};
  if (size) text[0] = '\0';
  if (!find(desc, par_id, &pd)) return NC_ERR_PAR_INVALID;
  uint32_t taken = 0;
  switch (pd.type) {
    case NC_PT_NIL: break;
    case NC_PT_T5: {
      NC_DATE_TIME t;
      char b[48];
      unpack_date_time_t5(d, &t);
      snprintf(b, sizeof b, "%u/%02u/%02u,%02u:%02u:%02u.%02u", (unsigned)t.year, (unsigned)t.month,
               (unsigned)t.day, (unsigned)t.hour, (unsigned)t.minute, (unsigned)t.second, (unsigned)t.hundredth);
      put(&o, b, strlen(b));
      taken = 6;
      break;
    }
    case NC_PT_BYTES: case NC_PT_BYTES2:
      taken = pd.arg;
      /* Longer byte strings give an empty text without an error, while their length is still
         reported. */
      if (pd.arg <= 6) put(&o, (const char*)d, pd.arg);
      break;
    case NC_PT_STRUCT: {
      PD c[4];
      uint32_t n = components(desc, pd.arg, c);
      for (uint32_t k = 0; k < n; ++k) {
        if (k) put(&o, " ", 1);
        /* taken doubles as the offset of the next component. Byte-string components are refused
           too, since scalar_text has no text for them; text already written stays in the buffer. */
        if (c[k].type == NC_PT_NIL || c[k].type == NC_PT_T5 || !scalar_text(c[k].type, d + taken, &o)) {
          *length = 0;
          return NC_ERR_PAR_BIN_TO_TEXT;
        }
        taken += scalar_len(c[k].type);
      }
      break;
    }
    default:
      if (!scalar_text(pd.type, d, &o)) { *length = 0; return NC_ERR_PAR_BIN_TO_TEXT; }
      taken = scalar_len(pd.type);
  }
  *length = taken;
  /* A cut text is reported as an error, but the shortened text and the length remain available. */
  return o.cut ? NC_ERR_PAR_BIN_TO_TEXT : 0u;
}

/* ---- text to binary ---- */

static int is_hex_prefix(const char* s) { return s[0] == '0' && (s[1] == 'x' || s[1] == 'X'); }

/* Reads one number of a scalar type at *s into d; 0 when refused. */
static int scalar_from_text(uint8_t type, const char** s, uint8_t* d) {
  const char* p = *s;
  char* end = NULL;
  uint32_t n = scalar_len(type), v;
  /* The strto functions set errno only on failure, so a value left from earlier would refuse a
     good number. */
  errno = 0;
  switch (type) {
    case NC_PT_I1: case NC_PT_I2: case NC_PT_I4: {
      uint32_t bits = 8 * n;
      /* Hex digits give the bit pattern of a signed type, so "0xFF" is accepted for one byte and
         means -1, whereas decimal 255 is out of range. */
      if (is_hex_prefix(p)) {
        unsigned long long u = strtoull(p, &end, 16);
        if (end == p + 2 || errno || u >> bits) return 0;
        v = (uint32_t)u;
      } else {
        long long x = strtoll(p, &end, 10);
        long long lo = -(1ll << (bits - 1)), hi = (1ll << (bits - 1)) - 1;
        if (end == p || errno || x < lo || x > hi) return 0;
        v = (uint32_t)x;
      }
      break;
    }
    case NC_PT_BOOL: case NC_PT_UI1: case NC_PT_UI2: case NC_PT_UI4: case NC_PT_BLOCK: case NC_PT_BLOCK2: {
      uint32_t bits = 8 * n;
      const char* q = p;
      while (*q == ' ' || (*q >= '\t' && *q <= '\r')) ++q;
      /* strtoull accepts a minus sign and negates modulo 2^64, so "-18446744073709551615" would
         pass as 1. Blanks are skipped first because strtoull skips them as well. */
      if (*q == '-') return 0;
      /* Base 10 is given explicitly, so a leading zero does not mean octal: "010" is ten. */
      unsigned long long u = strtoull(p, &end, is_hex_prefix(p) ? 16 : 10);
      if (end == p || (is_hex_prefix(p) && end == p + 2) || errno || u >> bits) return 0;
      v = (uint32_t)u;
      break;
    }
    case NC_PT_R4: {
      double x = strtod(p, &end);
      /* The range is checked on the double, because converting a value beyond float's range is
         undefined; "1e39" is refused here. */
      if (end == p || isinf(x) || fabs(x) > FLT_MAX) return 0;
      float f = (float)x;
      memcpy(&v, &f, 4);
      break;
    }
    default: return 0;
  }
  /* Nothing is stored and *s does not move until the number has been accepted. */
  for (uint32_t k = 0; k < n; ++k) d[k] = (uint8_t)(v >> (8 * k));
  *s = end;
  return 1;
}

uint32_t nc_pd_from_text(const uint8_t* desc, uint16_t par_id, const char* text, void* data,
                         uint32_t* length) {
  PD pd;
  uint8_t* d = (uint8_t*)data;
  if (!find(desc, par_id, &pd)) return NC_ERR_PAR_INVALID;
  const char* s = text;
  switch (pd.type) {
    case NC_PT_NIL:
      *length = 0;
      return 0;
    case NC_PT_BYTES: case NC_PT_BYTES2:
      /* the text's bytes; past its end zeros */
      if (pd.arg <= 6) {
        /* The search is limited to the string's length, and a text that fills it needs no
           terminator. With length 4, "AB" becomes 'A', 'B', 0, 0. */
        const char* z = memchr(text, '\0', pd.arg);
        size_t n = z ? (size_t)(z - text) : pd.arg;
        memcpy(d, text, n);
        memset(d + n, 0, pd.arg - n);
      }
      *length = pd.arg;
      return 0;
    case NC_PT_STRUCT: {
      PD c[4];
      uint32_t n = components(desc, pd.arg, c), at = 0;
      for (uint32_t k = 0; k < n; ++k) {
        if (k) {
          /* Exactly one character of any kind separates two numbers, so "1 2" and "1,2" read
             alike. The end of the text is checked first, so the step cannot pass the terminator. */
          if (*s == '\0') { *length = 0; return NC_ERR_PAR_TEXT_TO_BIN; }
          ++s;
        }
        /* Components are written as they are read, so a failure at a later one leaves the earlier
           ones in data, with length 0. */
        if (c[k].type == NC_PT_NIL || c[k].type == NC_PT_T5 || !scalar_from_text(c[k].type, &s, d + at)) {
          *length = 0;
          return NC_ERR_PAR_TEXT_TO_BIN;
        }
        at += scalar_len(c[k].type);
      }
      /* Text left over after the last component refuses the whole structure. */
      if (*s != '\0') { *length = 0; return NC_ERR_PAR_TEXT_TO_BIN; }
      *length = at;
      return 0;
    }
    default:
      if (pd.type == NC_PT_T5 || !scalar_from_text(pd.type, &s, d) || *s != '\0') {
        *length = 0;
        return NC_ERR_PAR_TEXT_TO_BIN;
      }
      *length = scalar_len(pd.type);
      return 0;
  }
}

uint32_t nc_pd_ok_for_no_net_trace(const uint8_t* desc, uint16_t par_id) {
  PD pd;
  return find(desc, par_id, &pd) && ((pd.type >= 1 && pd.type <= 8) || pd.type == 17);
}

/* The five bytes form one 40-bit number, first byte highest: 7 bits year, 4 month, 5 day, 5 hour,
   6 minute, 6 second, 7 hundredths. Bytes 0x30, 0x65 start 2024/03/05. Fields are not checked for
   plausible values. */
void unpack_date_time_t5(const uint8_t t5[5], NC_DATE_TIME* out) {
  uint64_t v = 0;
  for (int k = 0; k < 5; ++k) v = v << 8 | t5[k];
  uint32_t code = (uint32_t)(v >> 33) & 0x7F;
  /* Two-digit years split at 89: 24 gives 2024 and 95 gives 1995. */
  out->year = (uint16_t)(code <= 89 ? 2000 + code : 1900 + code);
  out->month = (uint8_t)((v >> 29) & 0xF);
  out->day = (uint8_t)((v >> 24) & 0x1F);
  out->hour = (uint8_t)((v >> 19) & 0x1F);
  out->minute = (uint8_t)((v >> 13) & 0x3F);
  out->second = (uint8_t)((v >> 7) & 0x3F);
  out->hundredth = (uint8_t)(v & 0x7F);
}

/* ---- the descriptor table of the source table ---- */

static int32_t src_pos(uint16_t par_id) {
  /* The binary search relies on nc_par_src being sorted by ascending par_id; hi is exclusive. */
  uint32_t lo = 0, hi = nc_par_src_count;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (nc_par_src[mid].par_id == par_id) return (int32_t)mid;
    if (nc_par_src[mid].par_id < par_id) lo = mid + 1;
    else hi = mid;
  }
  return -1;
}

static void put16(uint8_t* p, uint32_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }

/* desc must provide NC_PAR_DESC_SIZE bytes, all of which are overwritten. */
void nc_par_desc_build(uint8_t* desc) {
  memset(desc, 0, NC_PAR_DESC_SIZE);
  put16(desc, NC_PAR_DESC_COUNT);
  uint8_t* st = desc + 2 + 4 * NC_PAR_DESC_COUNT;
  uint32_t n_struct = 0;
  for (uint32_t i = 0; i < NC_PAR_DESC_COUNT; ++i) {
    uint8_t* r = desc + 2 + 4 * i;
    /* Spare records get the highest ParID, so the column stays ascending behind a sorted source. */
    if (i >= nc_par_src_count) { put16(r, 0xFFFFu); continue; }
    const NC_PAR_SRC* s = &nc_par_src[i];
    put16(r, s->par_id);
    r[2] = s->type;
    r[3] = s->length;
    if (s->type != NC_PT_STRUCT) continue;
    uint8_t list[8] = {0};
    for (uint32_t k = 0; k < 4 && s->members[k]; ++k) {
      int32_t p = src_pos(s->members[k]);
      /* Position 0 cannot be stored, as components takes a zero as the end of the list. */
      if (p > 0) put16(list + 2 * k, (uint32_t)p);
    }
    /* Structures with identical component lists share one entry, so the search runs over the
       entries made so far before a new one is added. */
    uint32_t e = 0;
    while (e < n_struct && memcmp(st + 8 * e, list, 8) != 0) ++e;
    if (e == n_struct) {
      /* With no entry left, the structure becomes a type without data instead of pointing at a
         wrong entry. */
      if (n_struct == NC_PAR_STRUCT_MAX) { r[2] = NC_PT_NIL; continue; }
      memcpy(st + 8 * n_struct++, list, 8);
    }
    /* For a structure the argument is the entry number, not the source length. It is one byte, so
       NC_PAR_STRUCT_MAX must not exceed 256. */
    r[3] = (uint8_t)e;
  }
}
