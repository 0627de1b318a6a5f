/* Message texts (nc_msg_text.h): the look-ups in the sorted descriptor and text tables,
 * the line writer that cuts the request's buffer into lines of `columns` bytes, the
 * formatter of an error record, and the linking of text modules at start-up. Offsets
 * taken from a text table are checked against that table's length before use. */
#include "nc_msg_text.h"
#include "nc_cfg_util.h"
#include "zr/sm.h"
#include <stdio.h>
#include <string.h>

/* Turns an error record into lines of text in the caller's buffer. message_text_ctx finds the
   error number in the sorted descriptor table; the position found there also selects the text, and
   the descriptor's type decides how the info value is printed. The pieces pass through
   copy_msg_text into a LINE_STATE, and finish closes the last line and sets the result. Text
   elements come from the chain in the context, which read_nc_etx_ctx extends at start-up with
   modules whose keys must match the descriptors position by position. Failures are written into
   the same buffer by write_msg. */
_Static_assert(sizeof(MC_MSG_TEXT_REQ) == 44, "message-text request is 44 bytes");
_Static_assert(offsetof(MC_MSG_TEXT_REQ, lines) == 12, "MC_MSG_TEXT_REQ +12");
_Static_assert(offsetof(MC_MSG_TEXT_REQ, etx_name) == 20, "MC_MSG_TEXT_REQ +20");
_Static_assert(offsetof(MC_MSG_TEXT_REQ, buf_len) == 32, "MC_MSG_TEXT_REQ +32");
_Static_assert(offsetof(MC_MSG_TEXT_REQ, buf) == 36, "MC_MSG_TEXT_REQ +36");
_Static_assert(offsetof(MC_MSG_TEXT_REQ, p_err) == 40, "MC_MSG_TEXT_REQ +40");
_Static_assert(sizeof(NC_ETX_ELE) == 44, "text element is 44 bytes");

/* Must equal the name that nc_etx_register_builtin gives its element; a request with an empty
   etx_name is resolved through it. */
#define ETX_BUILTIN "$$TqbEtxEn"


/* ---- sorted look-ups ---- */

/* Binary search over n records of `stride` bytes whose u16 key is first. */
static int32_t bsearch_key(const uint8_t* recs, uint32_t n, uint32_t stride, uint32_t key) {
  if (!recs || n < 2) return -1;
  /* Needs n to be a power of two. With n = 8 the search starts at 3, moves by 2 and then by 1, so
     it reaches records 0 to 6. The last record is not probed, so it must be an end or filler
     record. With keys 10 to 80 in tens, 60 is found at 3, then 5. */
  uint32_t i = n / 2 - 1, step = n / 4;
  for (;;) {
    uint32_t k = nc_rd16(recs + stride * i);
    if (k == key) return (int32_t)i;
    if (step == 0) return -1;
    if (key < k) i -= step;
    else i += step;
    step /= 2;
  }
}

int32_t ptr_par_desc(const uint8_t* desc, uint16_t par_id) {
  uint32_t id = par_id;
  /* Ids in this range share one descriptor per group of eight, and those from 0x8400 up are mapped
     onto the range from 0x0C00: 0x8405 becomes 0x8400 and then 0x0C00. */
  if (id >= 0x0C00u && id <= 0xF7FFu) {
    id &= ~7u;
    if (id >= 0x8400u && id <= 0xF7F8u) id -= 0x7800u;
  }
  return desc ? bsearch_key(desc + 2, nc_rd16(desc), 4, id) : -1;
}

int32_t ptr_errinf_desc(const uint8_t* desc, uint16_t err_nr) {
  return desc ? bsearch_key(desc + 2, nc_rd16(desc), 4, err_nr) : -1;
}

/* The index must come from a successful look-up; -1 would read in front of the records. */
uint8_t nc_desc_type(const uint8_t* desc, int32_t i) { return desc[2 + 4 * i + 2]; }

const MC_FB_INFO_REC* ptr_mc_fb_info_rec(const MC_FB_INFO_BIN_DAT* tab, uint32_t nr) {
  if (!tab) return NULL;
  uint32_t n = tab->capacity > 256 ? 256 : tab->capacity;
  if (n < 2) return NULL;
  /* The same halving search as bsearch_key, so the number of records must be a power of two here
     too, and the last one is not reached. */
  uint32_t i = n / 2 - 1, step = n / 4;
  for (;;) {
    if (tab->rec[i].nr == nr) return &tab->rec[i];
    if (step == 0) return NULL;
    if (nr < tab->rec[i].nr) i -= step;
    else i += step;
    step /= 2;
  }
}

NC_ETX_ELE* ptr_etx_ele(const NC_MSG_CTX* ctx, const char* name) {
  for (NC_ETX_ELE* e = ctx ? ctx->etx_head : NULL; e; e = e->next)
    if (strncmp(e->name, name, sizeof e->name) == 0) return e;
  return NULL;
}

/* Text of record `pos` of an index table (clamped to its last record); "" when the
 * offsets do not lie inside the text table. */
static void table_text(const uint8_t* idx, const char* txt, uint32_t cnt, int32_t pos,
                       const char** text, const char** info) {
  *text = "";
  *info = NULL;
  if (!idx || !txt || cnt == 0 || pos < 0) return;
  /* The descriptor table can have more records than there are texts, so a position past them takes
     the last text. */
  if ((uint32_t)pos >= cnt) pos = (int32_t)cnt - 1;
  uint32_t total = nc_rd32(idx + 2);
  const uint8_t* r = idx + 6 + 6 * (uint32_t)pos;
  uint32_t ofs = nc_rd24(r + 2), iofs = r[5];
  /* The NUL must lie inside the table as well, otherwise later string functions would run past its
     end. */
  if (ofs >= total || !memchr(txt + ofs, 0, total - ofs)) return;
  *text = txt + ofs;
  /* The information text's offset counts from the start of its main text: a main text at 100
     taking 6 bytes with its NUL has its information at 106. */
  if (iofs && ofs + iofs < total && memchr(txt + ofs + iofs, 0, total - ofs - iofs)) *info = txt + ofs + iofs;
}

/* ---- value text ---- */

uint32_t info_value_to_text(const NC_MSG_CTX* ctx, const NC_CFG_ERR_REC* rec, char* dst, uint32_t type,
                            int block_names) {
  /* Narrower types use only the low bits: 0xFFFF prints as -1 for SINT and INT, but as 65535 for
     UINT and DINT. */
  uint32_t v = rec->info;
  dst[0] = '\0';
  switch (type) {
    case NC_DT_NONE: return 0;
    case NC_DT_SINT: sprintf(dst, "%ld", (long)(int8_t)v); return 0;
    case NC_DT_INT: sprintf(dst, "%ld", (long)(int16_t)v); return 0;
    case NC_DT_DINT: sprintf(dst, "%ld", (long)(int32_t)v); return 0;
    case NC_DT_USINT: sprintf(dst, "%lu", (unsigned long)(uint8_t)v); return 0;
    case NC_DT_UINT:
      /* For these error numbers the value is looked up as a block number and the block's name is
         printed instead; without a name the number is printed as usual. */
      if (block_names && rec->nr >= 29200 && rec->nr <= 29699) {
        const MC_FB_INFO_REC* fb = ptr_mc_fb_info_rec(ctx->fb, (uint16_t)v);
        if (fb && fb->name[0]) {
          snprintf(dst, 41, "%.40s", fb->name);
          return 0;
        }
      }
      sprintf(dst, "%lu", (unsigned long)(uint16_t)v);
      return 0;
    case NC_DT_PARID: sprintf(dst, "%lu", (unsigned long)(uint16_t)v); return 0;
    case NC_DT_UDINT: sprintf(dst, "%lu", (unsigned long)v); return 0;
    case NC_DT_REAL: {
      float f;
      /* The info holds the bit pattern of the float, so it is copied rather than converted:
         0x3F800000 prints as 1. */
      memcpy(&f, &v, 4);
      snprintf(dst, 48, "%.8g", (double)f);
      return 0;
    }
    default: return 1;
  }
}

/* ---- line writer ---- */

typedef struct LINE_STATE {
  char* buf;
  uint32_t len, cols, nlines;
  /* Current line and column, both from 0. The line stays below nlines, which keeps line_ptr inside
     the buffer. */
  uint32_t line, col;
  /* used: something has been written; nul: each line ends with a NUL; wrap: break at blanks; full:
     text no longer fitted, which stays set to the end. */
  int used, nul, wrap, full;
} LINE_STATE;

/* The last line may be shorter: 100 bytes at 40 columns give lines of 40, 40 and 20. */
static uint32_t line_len(const LINE_STATE* ls) {
  uint32_t start = ls->line * ls->cols;
  return ls->len - start < ls->cols ? ls->len - start : ls->cols;
}
static char* line_ptr(const LINE_STATE* ls) { return ls->buf + ls->line * ls->cols; }

/* Fills the rest of the line with blanks (behind the NUL in NUL mode). */
static void fill_line(LINE_STATE* ls) {
  uint32_t ll = line_len(ls);
  uint32_t from = ls->col + (ls->nul ? 1u : 0u);
  if (from < ll) memset(line_ptr(ls) + from, ' ', ll - from);
}

/* Starts the next line; 1 when the buffer is full. */
static int next_msg_line(LINE_STATE* ls) {
  fill_line(ls);
  if (ls->line + 1 >= ls->nlines) {
    ls->full = 1;
    return 1;
  }
  ls->line++;
  ls->col = 0;
  return 0;
}

/* Does no bounds check of its own; copy_msg_text cuts n to the room left in the line. */
static void put(LINE_STATE* ls, const char* p, uint32_t n) {
  memcpy(line_ptr(ls) + ls->col, p, n);
  ls->col += n;
  if (ls->nul && ls->col < line_len(ls)) line_ptr(ls)[ls->col] = '\0';
}

/* Writes a piece at the current column (on a new line when new_line and the current
 * line holds something); 1 when the buffer is full. */
static int copy_msg_text(LINE_STATE* ls, const char* p, int new_line) {
  /* Once the buffer is full, further pieces are dropped, so the formatter can go on without
     testing each call and leave the report to finish. */
  if (ls->full) return 1;
  if (new_line && ls->used && next_msg_line(ls)) return 1;
  ls->used = 1;
  uint32_t rem = (uint32_t)strlen(p);
  for (;;) {
    uint32_t ll = line_len(ls);
    /* In NUL mode the last byte of the line is kept free for the terminator. */
    uint32_t cap = ls->nul ? (ll ? ll - 1 : 0) : ll;
    uint32_t avail = cap > ls->col ? cap - ls->col : 0;
    if (rem <= avail) {
      put(ls, p, rem);
      return 0;
    }
    uint32_t cut = avail, skip = 0;
    if (ls->wrap) {
      int32_t b = -1;
      /* A blank just behind the room also counts, because it is dropped at the break. With room
         for 10, "Drive not ready" breaks at index 9: "Drive not" stays and "ready" starts the next
         line. */
      for (uint32_t i = 0; i <= avail && i < rem; ++i)
        if (p[i] == ' ') b = (int32_t)i;
      if (b >= 0) {
        cut = (uint32_t)b;
        skip = 1;
      } else if (ls->col > 0) {
        /* No blank fits, but the line already holds text, so the piece is tried again on an empty
           line. If it does not fit there either, it is cut hard at the line's end. */
        if (next_msg_line(ls)) return 1;
        continue;
      }
    }
    put(ls, p, cut);
    p += cut + skip;
    rem -= cut + skip;
    if (next_msg_line(ls)) return 1;
  }
}

/* ---- formatter ---- */

static void write_msg(MC_MSG_TEXT_REQ* req, const char* text) {
  /* Clears the whole buffer first, so nothing of a partly formatted text remains behind the
     message. Text that is too long is cut, leaving room for the NUL. */
  memset(req->buf, 0, req->buf_len);
  size_t n = strlen(text);
  if (n >= req->buf_len) n = req->buf_len ? req->buf_len - 1u : 0u;
  memcpy(req->buf, text, n);
  req->status = 3;
}

static void finish(MC_MSG_TEXT_REQ* req, LINE_STATE* ls, uint16_t status) {
  /* A partly written text is replaced as a whole, and the status passed in gives way to the 3 set
     by write_msg. */
  if (ls->full) {
    write_msg(req, "Data buffer too small");
    req->lines = 0;
    return;
  }
  fill_line(ls);
  req->lines = (uint16_t)(ls->used ? ls->line + 1 : 0);
  req->status = status;
}

void message_text_ctx(const NC_MSG_CTX* ctx, MC_MSG_TEXT_REQ* req) {
  char msg[96], val[64];
  req->lines = 0;
  req->status = 0;
  memset(req->buf, 0, req->buf_len);
  if (req->buf_len < req->columns) { write_msg(req, "data_len < columns"); return; }
  /* Also keeps the line count below from dividing by zero. */
  if (req->columns < 4) { write_msg(req, "columns < 4"); return; }
  if (req->format & ~3u) { write_msg(req, "format is invalid"); return; }
  /* A record given by pointer takes precedence over the one embedded in the request. */
  const NC_CFG_ERR_REC* rec = req->p_err ? req->p_err : &req->err;
  int32_t ei = ptr_errinf_desc(ctx->err_desc, rec->nr);
  if (ei < 0) {
    snprintf(msg, sizeof msg, "Message number %u not found", (unsigned)rec->nr);
    write_msg(req, msg);
    return;
  }
  uint32_t dt0 = nc_desc_type(ctx->err_desc, ei), dt = dt0;
  int par_type_missing = 0;
  /* The type of the value depends on the parameter, so it is taken from the parameter's
     descriptor. A descriptor that refers to the parameter type again is reduced to 0. */
  if (dt0 == NC_DT_PARTYPE) {
    int32_t pi = ptr_par_desc(ctx->par_desc, rec->par_id);
    dt = pi >= 0 ? nc_desc_type(ctx->par_desc, pi) : 0;
    if (dt == NC_DT_PARTYPE) dt = 0;
    par_type_missing = pi < 0;
  }
  /* The line count is rounded up, so a short remainder is usable as a line: 100 bytes at 40
     columns give 3. Format bit 0 selects NUL mode, bit 1 breaking at blanks. */
  LINE_STATE ls = {req->buf, req->buf_len, req->columns, (req->buf_len + req->columns - 1u) / req->columns,
                   0, 0, 0, req->format & 1u, (req->format & 2u) != 0, 0};

  char ename[13];
  /* The name may fill all 12 bytes without a NUL, hence the extra byte in the local copy. */
  memcpy(ename, req->etx_name, 12);
  ename[12] = '\0';
  NC_ETX_ELE* ele;
  if (ename[0] == '\0') {
    ele = ptr_etx_ele(ctx, ETX_BUILTIN);
    if (!ele) {
      uint16_t st = 0;
      /* Without a built-in element the value alone is still shown; for an element requested by
         name there is no such fallback. */
      copy_msg_text(&ls, "Info: ", 0);
      if (par_type_missing) { copy_msg_text(&ls, "??? (parameter type not found)", 0); st = 3; }
      else if (dt0 == NC_DT_NONE) copy_msg_text(&ls, "Not existing for this number", 0);
      else if (info_value_to_text(ctx, rec, val, dt, 0)) { copy_msg_text(&ls, "??? (invalid data type)", 0); st = 3; }
      else copy_msg_text(&ls, val, 0);
      finish(req, &ls, st);
      return;
    }
  } else {
    ele = ptr_etx_ele(ctx, ename);
  }
  if (!ele) { write_msg(req, "The Error Text table does not exist"); return; }
  /* A text module that failed its check stays in the chain, so that a request for it can give the
     reason. */
  if (ele->init_err) {
    snprintf(msg, sizeof msg, "Error Text init error: %u (Info: %u)", (unsigned)ele->init_err, (unsigned)ele->init_info);
    write_msg(req, msg);
    return;
  }
  const char *text, *info;
  table_text(ele->err_idx, ele->err_txt, ele->err_cnt, ei, &text, &info);

  /* the parameter line */
  char par_line[96];
  const char* second_name = NULL;
  int par_line_on = dt0 == NC_DT_PARTYPE || (rec->par_id != 0 && ele->par_cnt > 0);
  if (par_line_on) {
    /* Ids in this range are shown by number, because ptr_par_desc would map them onto the
       descriptor of another id. */
    if (rec->par_id >= 0x8400u && rec->par_id <= 0xF7FFu) {
      snprintf(par_line, sizeof par_line, "Request-Parameter: %u", (unsigned)rec->par_id);
    } else {
      int32_t pi = ptr_par_desc(ctx->par_desc, rec->par_id);
      const char *pn = NULL, *pinfo;
      if (pi >= 0 && ele->par_cnt) table_text(ele->par_idx, ele->par_txt, ele->par_cnt, pi, &pn, &pinfo);
      if (pn && pn[0]) snprintf(par_line, sizeof par_line, "%.90s", pn);
      else snprintf(par_line, sizeof par_line, "Request-Parameter: %u (parameter id not found)", (unsigned)rec->par_id);
    }
  }
  /* The info value is itself a parameter id, so its name is looked up to follow the number in
     brackets. */
  if (dt == NC_DT_PARID) {
    int32_t pi = ptr_par_desc(ctx->par_desc, (uint16_t)rec->info);
    const char *pn = NULL, *pinfo;
    if (pi >= 0 && ele->par_cnt) table_text(ele->par_idx, ele->par_txt, ele->par_cnt, pi, &pn, &pinfo);
    if (pn && pn[0]) second_name = pn;
  }
  if (par_line_on) copy_msg_text(&ls, par_line, 1);
  copy_msg_text(&ls, text, 1);
  /* Without an information text the value is not printed, whatever its type. */
  if (!info) { finish(req, &ls, 0); return; }
  uint16_t st = 0;
  copy_msg_text(&ls, info, 1);
  copy_msg_text(&ls, ": ", 0);
  if (dt == NC_DT_NONE && par_type_missing) {
    copy_msg_text(&ls, "??? (parameter type not found)", 0);
    st = 3;
  } else if (info_value_to_text(ctx, rec, val, dt, 1)) {
    copy_msg_text(&ls, "??? (invalid data type)", 0);
    st = 3;
  } else {
    copy_msg_text(&ls, val, 0);
    if (dt == NC_DT_PARID) {
      if (second_name) {
        copy_msg_text(&ls, " (", 0);
        copy_msg_text(&ls, second_name, 0);
        copy_msg_text(&ls, ")", 0);
      } else {
        copy_msg_text(&ls, " (parameter id not found)", 0);
      }
    }
  }
  finish(req, &ls, st);
}

void message_text_export_ctx(const NC_MSG_CTX* ctx, MC_MSG_TEXT_REQ* req, uint32_t mode) {
  char msg[64];
  req->status = 0;
  req->lines = 0;
  /* With no buffer, or one under 40 bytes, the failure is given by status alone and no message
     text is written. */
  if (!req->buf) { req->status = 1; return; }
  if (req->buf_len < 40) { req->status = 2; return; }
  if (mode == 0) { message_text_ctx(ctx, req); return; }
  if (mode == 1) {
    if (!ctx->fifo || !ctx->fifo_write) { write_msg(req, "NcIdleTask ID zero: Text not possible"); return; }
    /* Only the request's address is queued, so the request and its buffer must stay valid until
       the message has been handled. On return, status and lines are still 0. */
    uint32_t m[4] = {4, (uint32_t)(uintptr_t)req, 0, 0};
    uint32_t st = ctx->fifo_write(ctx->fifo, m, sizeof m);
    if (st != 0) {
      snprintf(msg, sizeof msg, "NcIdleTask message error: %u", (unsigned)st);
      write_msg(req, msg);
    }
    return;
  }
  snprintf(msg, sizeof msg, "Invalid mode: %u", (unsigned)mode);
  write_msg(req, msg);
}

/* ---- text modules ---- */

/* Checks an index section (its records already checked to lie inside it) against its
 * descriptor table; 0 or the error number. */
static uint16_t check_index(const uint8_t* idx, const uint8_t* desc, uint16_t err_differ, uint16_t err_last,
                            uint32_t* info) {
  uint32_t n = nc_rd16(idx);
  uint32_t dn = desc ? nc_rd16(desc) : 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t key = nc_rd16(idx + 6 + 6 * i);
    /* A position found in the descriptor table is used directly in the text table, so a single
       shifted key would give wrong texts for the numbers behind it. */
    if (i >= dn || nc_rd16(desc + 2 + 4 * i) != key) { *info = key; return err_differ; }
  }
  if (n == 0 || nc_rd16(idx + 6 + 6 * (n - 1)) != 65535u) { *info = 0; return err_last; }
  return 0;
}

static void check_text_module(const NC_MSG_CTX* ctx, const NC_ZR_FUNCT* f, const NC_MOD_PROPS* p, NC_ETX_ELE* e) {
  const uint8_t* s[5] = {0};
  uint32_t l[5] = {0};
  uint16_t nr = 0;
  uint32_t info = 0;
  /* The result is not tested: if the length stays 0, both versions below count as 0. */
  nc_mod_section(f, p, 0, &s[0], &l[0]);
  uint16_t v1 = l[0] >= 7 ? (uint16_t)(s[0][0] << 8 | s[0][6]) : 0;
  uint16_t v2 = l[0] >= 38 ? (uint16_t)(s[0][36] << 8 | s[0][37]) : 0;
  /* A match in either of the two version places is enough. */
  if (v1 != ctx->man_version && v2 != ctx->man_version) { nr = 32102; info = v1; goto done; }
  for (uint32_t i = 1; i <= 4; ++i)
    if (nc_mod_section(f, p, i, &s[i], &l[i]) != 0) { nr = 32103; info = i; goto done; }
  /* Sections 1 and 3 are the index tables, each followed by its texts. An index with 10 records
     needs at least 6 + 60 bytes. */
  for (uint32_t i = 1; i <= 3; i += 2) {
    if (l[i] == 0) { nr = 32104; info = i; goto done; }
    if (l[i] < 6 || l[i] < 6u + 6u * nc_rd16(s[i])) { nr = 32105; info = i; goto done; }
    if (l[i + 1] == 0) { nr = 32104; info = i + 1; goto done; }
    /* table_text later relies on this total, so the section must really hold that many bytes. */
    if (l[i + 1] < nc_rd32(s[i] + 2)) { nr = 32105; info = i + 1; goto done; }
  }
  if ((nr = check_index(s[1], ctx->err_desc, 32106, 32108, &info)) != 0) goto done;
  if ((nr = check_index(s[3], ctx->par_desc, 32107, 32109, &info)) != 0) goto done;
  /* Set only after every check has passed. The pointers lead into the module itself, so it must
     stay in memory while the element is in use. */
  e->err_idx = s[1];
  e->err_txt = (const char*)s[2];
  e->err_cnt = nc_rd16(s[1]);
  e->par_idx = s[3];
  e->par_txt = (const char*)s[4];
  e->par_cnt = nc_rd16(s[3]);
done:
  e->init_err = nr;
  e->init_info = (uint16_t)info;
}

uint32_t read_nc_etx_ctx(NC_MSG_CTX* ctx, const NC_ZR_FUNCT* f, NC_CFG_ERR_REC* startup_err) {
  uint32_t pos = 0, handle = 0;
  NC_MOD_PROPS p;
  while (search_next_nc_mod(f, NC_MODTYP_ETX, NC_SUBTYP_NCMAN, &pos, &handle, &p, NULL) == 0) {
    void* block = NULL;
    const UINT status = SM_malloc_status(1, sizeof(NC_ETX_ELE), &block);
    NC_ETX_ELE* e = (NC_ETX_ELE*)block;
    if (status != 0 || !e) {
      startup_err->nr = 32100;
      startup_err->info = status;
      return 1;
    }
    memset(e, 0, sizeof *e);
    /* The element was cleared before, so leaving out the last byte keeps the name terminated. */
    memcpy(e->name, p.name, sizeof e->name - 1);
    /* Appended at the end, so modules keep the order in which they were found, and ptr_etx_ele
       returns the first of equal names. */
    NC_ETX_ELE** tail = &ctx->etx_head;
    while (*tail) tail = &(*tail)->next;
    *tail = e;
    /* A module that fails the check does not stop the start-up: the error stays in its element and
       the search goes on. */
    check_text_module(ctx, f, &p, e);
  }
  return 0;
}
