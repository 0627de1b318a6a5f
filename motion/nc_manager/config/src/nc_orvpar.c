/* Drive parameters for the network initialisation: the drive-parameter section of the
 * configuration module (descriptors and parameter lists, each checked against the
 * section's end) and the drive-parameter tables in XML, read parameter by parameter. */
#include "nc_initpar.h"
#include "nc_cfg_util.h"
#include <ctype.h>
#include <string.h>


/* Reads drive parameters from two sources: a binary section whose 8-byte descriptors point at
   record lists, and XML text with Parameter elements. read_p_cfg_orv_par checks the descriptor
   table, passes each non-empty list to a callback and keeps the section for later once the whole
   table has passed. orv_par_cfg_list then finds the list offset for one module and channel, and
   orv_par_cfg_next steps through records from such an offset. On the XML side, init_xml_orv_par
   must succeed before rd_next_xml_orv_par is called repeatedly. */
uint32_t orv_par_desc_valid(const uint8_t* pos, const uint8_t* sec_end, uint32_t data_len, uint32_t max,
                            ErrorRecord* err) {
  /* Six header bytes, the data and two bytes for the next ParID must fit. Subtracting step by step
     keeps the unsigned arithmetic from wrapping: with data_len 4 and 11 bytes left, 11 - 6 - 4
     leaves 1, which is refused. */
  if (pos > sec_end || sec_end - pos < 6 || (uint32_t)(sec_end - pos) - 6u < data_len ||
      (uint32_t)(sec_end - pos) - 6u - data_len < 2u) {
    err->Number = 32249;
    err->Info = max;
    return 0;
  }
  if (data_len > max) {
    err->Number = 32250;
    err->Info = max;
    return 0;
  }
  return 1;
}

/* Returns 1 so that a caller can record the error and leave in one statement. */
static uint32_t startup_error(MC_NC_LIST* list, uint16_t nr, uint32_t info) {
  list->startup_err = nr;
  list->startup_info = (uint16_t)info;
  return 1;
}

uint32_t read_p_cfg_orv_par(MC_NC_LIST* list, const NC_ZR_FUNCT* f, NC_ORV_PAR_ENTER_FN enter, void* arg,
                            const uint8_t** out_sec, uint32_t* out_len) {
  NC_MOD_PROPS p;
  const uint8_t* sec = NULL;
  uint32_t len = 0;
  NC_ORVPAR_LIST* kept = nc_orvpar_list(list);
  /* Cleared before any check, so a failed or empty read leaves no section from an earlier call
     behind. */
  kept->sec = NULL;
  kept->sec_len = 0;
  *out_sec = NULL;
  *out_len = 0;
  get_ncmod_properties_by_name(f, "orv10cfg", &p);
  if (!p.handle && !p.adr) return 0;
  if (nc_mod_section(f, &p, 1, &sec, &len) != 0) return startup_error(list, 32069, 0);
  if (len < 8) return 0;
  const uint8_t* end = sec + len;
  for (uint32_t d = 0;; d += 8) {
    if (len - d < 8u) return startup_error(list, 32248, 0);  /* no terminating descriptor */
    const uint8_t* desc = sec + d;
    uint32_t info = desc[0] * 256u + desc[2];
    uint32_t ofs = nc_rd32(desc + 4);
    if (desc[2] == 0) {
      if (d != 0 && ofs == 0) return startup_error(list, 32071, info);
      break;
    }
    /* len is at least 8 here, so len - 2 cannot wrap, and the first ParID of the list can be read. */
    if (ofs > len - 2u) return startup_error(list, 32248, info);
    if (nc_rd16(sec + ofs) != 0) {
      NC_MOD* m = list->first_module;
      uint32_t guard = 0;
      /* The guard bounds the walk by module_count. With a count of 2, reaching a third module
         leaves guard at 3, which the check below treats as not found. */
      while (m && guard++ < list->module_count && !(m->node == desc[2] && m->if_index == desc[0] &&
                                                      m->kind == NC_MOD_KIND_PLK))
        m = m->next;
      if (!m || guard > list->module_count) return startup_error(list, 32070, info);
      if (desc[3] > 2) return startup_error(list, 32237, info);
      /* The callback runs while the table is still being checked, so lists entered earlier stay
         entered if a later descriptor fails. */
      if (enter) enter(m, desc[3], sec + ofs, end, arg);
    }
  }
  *out_sec = sec;
  *out_len = len;
  kept->sec = sec;
  kept->sec_len = len;
  return 0;
}

/* Returns the offset of the list, or 0 for none. If several descriptors match, the last one with a
   non-empty list wins; bad offsets are skipped, not reported. */
uint32_t orv_par_cfg_list(const uint8_t* sec, uint32_t sec_len, uint8_t if_index, uint8_t node,
                          uint8_t channel) {
  uint32_t found = 0;
  if (!sec) return 0;
  for (uint32_t d = 0; d <= sec_len && sec_len - d >= 8u; d += 8) {
    const uint8_t* desc = sec + d;
    if (desc[2] == 0) break;
    const uint32_t ofs = nc_rd32(desc + 4);
    if (desc[0] != if_index || desc[2] != node || desc[3] != channel || sec_len < 2u || ofs > sec_len - 2u)
      continue;
    if (nc_rd16(sec + ofs) != 0) found = ofs;
  }
  return found;
}

/* Returns 1 with a record, 0 at the terminating zero ParID and -1 on error. rec->data points into
   the section, so the section must outlive the record. */
int32_t orv_par_cfg_next(const uint8_t* sec, uint32_t sec_len, uint32_t* pos, uint16_t version, uint32_t max,
                         NC_ORV_PAR_REC* rec, ErrorRecord* err) {
  const uint8_t* end = sec + sec_len;
  for (;;) {
    if (*pos > sec_len || sec_len - *pos < 2u) {
      /* An empty range always fails the check, which fills err with the same error as a record
         that is cut off. */
      orv_par_desc_valid(end, end, 0, max, err);
      return -1;
    }
    const uint8_t* p = sec + *pos;
    if (nc_rd16(p) == 0) return 0;
    /* The length field is read only if the header is complete; otherwise the check below fails on
       the missing bytes. */
    const uint32_t len = sec_len - *pos >= 6u ? nc_rd16(p + 4) : 0u;
    if (!orv_par_desc_valid(p, end, len, max, err)) return -1;
    *pos += 6u + len;
    /* pos has already moved past the record, so one made for a newer version is skipped without
       stalling the loop. */
    if (nc_rd16(p + 2) > version) continue;
    rec->par_id = nc_rd16(p);
    rec->version = nc_rd16(p + 2);
    rec->length = (uint16_t)len;
    rec->data = p + 6;
    return 1;
  }
}

/* ---- XML tables ---- */

uint32_t init_xml_orv_par(const char* data, uint32_t length, ErrorRecord* err, NC_ORV_PAR_READER* r) {
  memset(r, 0, sizeof *r);
  /* The text is referenced, not copied, and must stay valid while the reader is in use. */
  r->text = data;
  r->length = length;
  r->xml = data ? nc_xmlMemOpen(data, length, &r->state, sizeof r->state) : NULL;
  if (!r->xml) { err->Number = 32151; err->Info = 0; return 1; }
  const char* name;
  int32_t nl = nc_xmlElOpenNext(r->xml, &name);
  if (nl <= 0) { err->Number = 32152; err->Info = 0; return 1; }
  if (!((nl == 16 && memcmp(name, "OrvantParameters", 16) == 0) ||
        (nl == 20 && memcmp(name, "OrvantParameterTable", 20) == 0))) {
    err->Number = 32153;
    err->Info = 0;
    return 1;
  }
  return 0;
}

/* The attribute value at vp up to its closing quote (the character before it), which the
 * attribute reader found within the text. */
static const char* whole_value(const NC_ORV_PAR_READER* r, const char* vp, uint32_t* len) {
  *len = 0;
  const char* end = r->text + r->length;
  if (!vp || vp <= r->text || vp > end) return NULL;
  /* The character before the value is its opening quote, so the other kind of quote may occur
     inside the value. */
  const char* q = memchr(vp, vp[-1], (size_t)(end - vp));
  if (!q) return NULL;
  *len = (uint32_t)(q - vp);
  return vp;
}

/* Returns 1 for a parameter, 0 at the end and -1 on error. */
int32_t rd_next_xml_orv_par(NC_ORV_PAR_READER* r, ErrorRecord* err) {
  char name[24];
  for (;;) {
    /* No further element at this level: climb one level and go on there, or finish at the root. */
    if (nc_xmlElOpenNext_GetName(r->xml, name, sizeof name) != 0) {
      if (r->depth == 0) return 0;
      if (nc_xmlElClose(r->xml) != 0) return 0;
      r->depth--;
      continue;
    }
    if (strcmp(name, "Parameter") != 0) {
      /* Any other element is entered as a group, and its parameters are read as if they stood at
         the root. */
      if (++r->depth > 10) { err->Number = 32155; err->Info = 10; return -1; }
      continue;
    }
    /* Disabled parameters count too, so the number in err->Info is the element's position in the
       table. */
    r->count++;
    char an[16], av[80];
    uint32_t vl;
    const char* vp;
    int have_id = 0, have_value = 0, disabled = 0;
    uint32_t id = 0, vfrom = 0, vlen = 0;
    const char* vpos = NULL;
    while (nc_xmlAttrNext_GetData(r->xml, an, sizeof an, av, sizeof av, &vl, &vp) == 0) {
      if (!strcmp(an, "ID")) {
        const char* s = av;
        have_id = isdigit((unsigned char)*s) != 0;
        for (id = 0; isdigit((unsigned char)*s) && id < 65536u; ++s) id = id * 10u + (uint32_t)(*s - '0');
      } else if (!strcmp(an, "Value")) {
        have_value = 1;
        memcpy(r->value, av, sizeof r->value);
        vpos = whole_value(r, vp, &vlen);
      } else if (!strcmp(an, "VersionFrom")) {
        const char* s = av;
        vfrom = 0;
        if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
          /* Stopping at 0x10000000 keeps the next multiplication by 16 within 32 bits. */
          for (s += 2; isxdigit((unsigned char)*s) && vfrom < 0x10000000u; ++s)
            vfrom = vfrom * 16u + (uint32_t)(isdigit((unsigned char)*s) ? *s - '0' : (toupper((unsigned char)*s) - 'A' + 10));
        } else {
          for (; isdigit((unsigned char)*s) && vfrom < 429496729u; ++s) vfrom = vfrom * 10u + (uint32_t)(*s - '0');
        }
      } else if (!strcmp(an, "Disabled")) {
        disabled = nc_ieq(av, "TRUE");
      }
    }
    /* Closed before the checks, so a disabled parameter leaves the reader at the parent level for
       the next round. */
    if (nc_xmlElClose(r->xml) != 0) return 0;
    if (!have_id) { err->Number = 32158; err->Info = r->count; return -1; }
    if (!have_value) { err->Number = 32159; err->Info = r->count; return -1; }
    if (disabled) continue;
    r->par_id = (uint16_t)id;
    r->version_from = vfrom;
    r->value_pos = vpos;
    r->value_len = vlen;
    return 1;
  }
}
