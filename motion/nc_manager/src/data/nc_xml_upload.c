/* The copier of the XML upload (see nc_xml_table.h): a first pass counts the table's
 * parameters and the length of their values, a second copies the table and puts each
 * value read from the drive in place of the table's. The copy grows when a value needs
 * more room than the table's length plus 20 characters per value left. */
#include "data/nc_xml_table.h"
#include "data/nc_dat_block.h"
#include "boot/nc_boot_acyc.h"
#include "cmd/nc_par_data.h"
#include "data/nc_datmod.h"
#include "nc_initpar.h"
#include "zr/kvm.h"
#include <string.h>

static int reserved(uint16_t par_id) { return par_id >= 0x8400u && par_id <= 0xF7FFu; }

typedef struct OUT {
  uint8_t* p;
  uint32_t used, size;
} OUT;

static void out_free(OUT* o) {
  if (o->p) KvmFreeModuleMemory((UDINT)(uintptr_t)o->p);
  o->p = NULL;
  o->used = o->size = 0;
}

static unsigned out_alloc(OUT* o, uint32_t size, ErrorRecord* err) {
  UDINT adr = 0;
  if (size == 0 || KvmAllocModuleMemory(size, NC_FILE_MEM_TYPE, &adr) != 0 || !adr)
    return nc_db_fail(err, NC_ERR_DATMOD_MEMORY, size);
  uint8_t* p = (uint8_t*)(uintptr_t)adr;
  if (o->used) memcpy(p, o->p, o->used);
  const uint32_t used = o->used;
  out_free(o);
  o->p = p;
  o->used = used;
  o->size = size;
  return 0;
}

/* Room for n more bytes and `ahead` expected behind them: the block grows to the larger
 * of twice its size and what is needed. */
static unsigned out_room(OUT* o, uint32_t n, uint32_t ahead, ErrorRecord* err) {
  if (n <= o->size - o->used) return 0;
  const uint64_t need = (uint64_t)o->used + n + ahead, twice = 2ull * o->size;
  const uint64_t size = need > twice ? need : twice;
  if (size > 0xFFFFFFF0ull) return nc_db_fail(err, NC_ERR_DATMOD_MEMORY, 0xFFFFFFFFu);
  return out_alloc(o, (uint32_t)size, err);
}

static unsigned out_put(OUT* o, const void* src, uint32_t n, uint32_t ahead, ErrorRecord* err) {
  if (n == 0) return 0;
  if (out_room(o, n, ahead, err)) return 1;
  memcpy(o->p + o->used, src, n);
  o->used += n;
  return 0;
}

/* A data block read as the value's text: the length answered, then the segments; the
 * bytes up to the first NUL are the text. */
static unsigned block_text(const NC_XML_DRIVE* d, const uint8_t first[6], OUT* o, uint32_t ahead, char quote,
                           uint16_t par, ErrorRecord* err) {
  uint32_t length;
  memcpy(&length, first, 4);
  uint32_t off = 0;
  int ended = 0;
  do {
    const uint32_t left = length - off, n = left > NC_SEG_MAX ? NC_SEG_MAX : left;
    uint8_t seg[NC_SEG_MAX];
    memset(seg, 0, sizeof seg);
    if (d->segment(d->ctx, left <= NC_SEG_MAX, seg, err) && err->Number < 32768u) return 1;
    if (!ended) {
      const uint8_t* z = memchr(seg, 0, n);
      const uint32_t k = z ? (uint32_t)(z - seg) : n;
      ended = z != NULL;
      if (memchr(seg, quote, k)) return nc_db_fail(err, NC_ERR_XML_PAR_CONVERT, par);
      if (out_put(o, seg, k, ahead, err)) return 1;
    }
    off += n;
  } while (off < length);
  return 0;
}

/* The new value of the current parameter into the copy: 0, or 1 with the error. Keeps the
 * table's value when *keep is set on return. */
static unsigned new_value(const MC_NC_LIST* list, const NC_XML_DRIVE* d, const NC_ORV_PAR_READER* r, OUT* o,
                          uint32_t ahead, int* keep, ErrorRecord* err) {
  const uint16_t par = r->par_id;
  *keep = 1;
  if (reserved(par) && !d->reserved_ok) return nc_db_fail(err, NC_ERR_XML_RESERVED, 3);
  if (d->version < r->version_from) return 0;
  uint8_t data[8] = {0};
  if (par == NC_PAR_ISQ_INDEX) {
    uint32_t n = 0;
    if (convert_text_to_wr_dat(list, par, r->value, data, &n) || n > 6) return nc_db_fail(err, NC_ERR_XML_PAR_CONVERT, par);
    return d->write(d->ctx, par, data, n, err);
  }
  if (d->read(d->ctx, par, data, err)) return 1;
  *keep = 0;
  /* The value goes between the attribute's quotes: a text holding that quote would end
   * the attribute early and leave a table that no longer reads, so it is refused. */
  const char quote = r->value_pos[-1];
  if (len_par_dat(list, par) > 6u) return block_text(d, data, o, ahead, quote, par, err);
  char text[NC_PAR_TEXT_SIZE];
  uint32_t n = 0;
  if (convert_rd_dat_to_text(list, par, data, text, &n) || strchr(text, quote))
    return nc_db_fail(err, NC_ERR_XML_PAR_CONVERT, par);
  return out_put(o, text, (uint32_t)strlen(text), ahead, err);
}

unsigned rzt_cmd_xml_orv_par_upload_execute(const MC_NC_LIST* list, const char* table, uint32_t length,
                                            const NC_XML_DRIVE* d, NC_XML_COPY* copy, ErrorRecord* err) {
  memset(copy, 0, sizeof *copy);
  NC_ORV_PAR_READER r;
  uint32_t count = 0;
  uint64_t sum = 0;
  if (init_xml_orv_par(table, length, err, &r)) return 1;
  int32_t k;
  while ((k = rd_next_xml_orv_par(&r, err)) == 1) {
    ++count;
    sum += r.value_len;
  }
  if (k < 0) return 1;
  const uint64_t room = (uint64_t)length + (uint64_t)NC_XML_ROOM_PER_VALUE * count - (sum < length ? sum : length);
  OUT o = {NULL, 0, 0};
  if (room > 0xFFFFFFF0ull) return nc_db_fail(err, NC_ERR_DATMOD_MEMORY, 0xFFFFFFFFu);
  if (out_alloc(&o, (uint32_t)room, err)) return 1;
  if (init_xml_orv_par(table, length, err, &r)) {
    out_free(&o);
    return 1;
  }
  const char* copied = table;
  uint32_t left_values = count;
  while ((k = rd_next_xml_orv_par(&r, err)) == 1) {
    if (left_values) --left_values;
    if (!r.value_pos) continue;
    const uint32_t ahead = NC_XML_ROOM_PER_VALUE * left_values;
    int keep = 1;
    if (out_put(&o, copied, (uint32_t)(r.value_pos - copied), ahead, err) ||
        new_value(list, d, &r, &o, ahead, &keep, err)) {
      out_free(&o);
      return 1;
    }
    copied = r.value_pos;
    if (!keep) copied += r.value_len;
  }
  if (k < 0 || out_put(&o, copied, (uint32_t)(table + length - copied), 0, err)) {
    out_free(&o);
    return 1;
  }
  copy->address = (uint32_t)(uintptr_t)o.p;
  copy->length = o.used;
  copy->size = o.size;
  copy->count = r.count;
  return 0;
}
