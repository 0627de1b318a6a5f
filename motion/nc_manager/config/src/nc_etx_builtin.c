/* The built-in English text tables of the NC manager (element "$$TqbEtxEn"): the error
 * texts with their information texts (the records of nc_etx_errors.c: the NC manager's
 * own errors, the drives' and the motion library's) and the parameter names, and the
 * descriptor tables whose keys match them position by position. The parameter names and
 * descriptors come from one table (nc_par_src.c). The index and text tables are laid out
 * from these records in the same format as the sections of a text module. Tests can
 * bring further texts as text modules. */
#include "nc_etx_errors.h"
#include "nc_msg_text.h"
#include "nc_par_desc.h"
#include <string.h>

/* The descriptor table's record count is a power of two (its search halves the steps);
 * the records past the texts hold the end key. */
#define N_ERR_MAX 1024u
#define ERR_DESC_N 1024u
/* The parameter names: one per ParID of the descriptor source table, then the end key. */
#define N_PAR_MAX NC_PAR_DESC_COUNT

static uint8_t err_idx[6 + 6 * N_ERR_MAX];
static uint8_t par_idx[6 + 6 * N_PAR_MAX];
static char err_txt[64 * 1024];
static char par_txt[40 * 1024];
static uint8_t err_desc[2 + 4 * ERR_DESC_N];
static uint8_t par_desc[NC_PAR_DESC_SIZE];

const uint8_t* const etx_001_01 = err_idx;
const char* const etx_001_02 = err_txt;
const uint8_t* const etx_001_03 = par_idx;
const char* const etx_001_04 = par_txt;
const uint8_t* const nc_builtin_err_desc = err_desc;
const uint8_t* const nc_builtin_par_desc = par_desc;

static void put16(uint8_t* p, uint32_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }

/* Record i of an index table: key, offset of its text (24 bits), offset of its
 * information text behind the text (0: none). */
static uint32_t put_text(uint8_t* idx, char* txt, uint32_t txt_size, uint32_t i, uint32_t ofs, uint16_t key,
                         const char* text, const char* info) {
  uint32_t tl = (uint32_t)strlen(text) + 1u;
  uint32_t il = info ? (uint32_t)strlen(info) + 1u : 0u;
  if (ofs + tl + il > txt_size || tl > 255u) return ofs;
  uint8_t* r = idx + 6 + 6 * i;
  put16(r, key);
  r[2] = (uint8_t)ofs; r[3] = (uint8_t)(ofs >> 8); r[4] = (uint8_t)(ofs >> 16);
  r[5] = (uint8_t)(il ? tl : 0u);
  memcpy(txt + ofs, text, tl);
  if (il) memcpy(txt + ofs + tl, info, il);
  return ofs + tl + il;
}

static void put_head(uint8_t* idx, uint32_t n, uint32_t ofs) {
  put16(idx, n);
  idx[2] = (uint8_t)ofs; idx[3] = (uint8_t)(ofs >> 8); idx[4] = (uint8_t)(ofs >> 16); idx[5] = 0;
}

/* The texts, all of which fit (the descriptor table keeps one record past them with the
 * end key). */
static uint32_t error_count(void) { return nc_etx_error_count < N_ERR_MAX ? nc_etx_error_count : N_ERR_MAX - 1u; }

static void build_errors(void) {
  const uint32_t n = error_count();
  const NC_ETX_ERROR* e = nc_etx_errors;
  uint32_t ofs = 0;
  for (uint32_t i = 0; i < n; ++i)
    ofs = put_text(err_idx, err_txt, sizeof err_txt, i, ofs, e[i].key, e[i].text, e[i].info);
  put_head(err_idx, n, ofs);
  put16(err_desc, ERR_DESC_N);
  for (uint32_t i = 0; i < ERR_DESC_N; ++i) {
    uint8_t* d = err_desc + 2 + 4 * i;
    put16(d, i < n ? e[i].key : 0xFFFFu);
    d[2] = i < n ? e[i].dtype : 0;
    d[3] = 0;
  }
}

static void build_parameters(void) {
  uint32_t ofs = 0, n = nc_par_src_count;
  for (uint32_t i = 0; i < n; ++i)
    ofs = put_text(par_idx, par_txt, sizeof par_txt, i, ofs, nc_par_src[i].par_id, nc_par_src[i].name, NULL);
  ofs = put_text(par_idx, par_txt, sizeof par_txt, n, ofs, 0xFFFFu, "", NULL);
  put_head(par_idx, n + 1, ofs);
  nc_par_desc_build(par_desc);
}

static void build_tables(void) {
  if (err_idx[0] == 0 && err_idx[1] == 0) {
    build_parameters();
    build_errors();
  }
}

const uint8_t* nc_builtin_par_desc_table(void) {
  build_tables();
  return par_desc;
}

void nc_etx_register_builtin(NC_MSG_CTX* ctx) {
  static NC_ETX_ELE ele;
  build_tables();
  if (!ctx->err_desc) ctx->err_desc = err_desc;
  if (!ctx->par_desc) ctx->par_desc = par_desc;
  if (!ctx->fb) ctx->fb = &mc_fb_info_bin_dat;
  for (NC_ETX_ELE* e = ctx->etx_head; e; e = e->next)
    if (e == &ele) return;
  memset(&ele, 0, sizeof ele);
  strcpy(ele.name, "$$TqbEtxEn");
  ele.err_idx = err_idx;
  ele.err_txt = err_txt;
  ele.err_cnt = (uint16_t)error_count();
  ele.par_idx = par_idx;
  ele.par_txt = par_txt;
  ele.par_cnt = (uint16_t)(nc_par_src_count + 1u);
  ele.next = ctx->etx_head;
  ctx->etx_head = &ele;
}
