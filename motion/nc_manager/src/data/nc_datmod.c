/* T5 time stamps, the date/time texts of names, and NC data modules: built in module
 * memory, check-summed and installed into the module store (see nc_datmod.h). */
#include "data/nc_datmod.h"
#include "zr/clock.h"
#include "zr/kvm.h"
#include <stdio.h>
#include <string.h>

/* Turns the real-time clock into packed stamps and name texts, and builds data modules that carry
   such stamps. ncdatmod_create converts the name, sizes and fills a zeroed image, and hands it to
   kvmod_checksum_and_install, which must run last because the checksums cover the finished
   contents. Failures return 1 with number and detail in the error record, and its ParID is
   cleared. */
static void fail(ErrorRecord* err, uint16_t number, uint32_t info) {
  err->ParID = 0;
  err->Number = number;
  err->Info = info;
}
static void be32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

/* Milliseconds are cut, not rounded, to hundredths: 987 gives 98. */
void nc_get_date_time(NC_DATE_TIME* dt) {
  RTCtime_typ t;
  memset(&t, 0, sizeof t);
  RtkGetRealTimeClock(&t);
  dt->year = (uint16_t)t.year;
  dt->month = t.month;
  dt->day = t.day;
  dt->hour = t.hour;
  dt->minute = t.minute;
  dt->second = t.second;
  dt->hundredth = (uint8_t)(t.millisec / 10u);
}

/* Packs 40 bits, most significant first: year 7, month 4, day 5, hour 5, minute 6, second 6,
   hundredths 7. March 2024 has year code 124 and month 3, so the first byte is 0xF8. */
void nc_pack_date_time_t5(const NC_DATE_TIME* dt, uint8_t t5[5]) {
  /* Years up to 2027 count from 1900, later ones from 2000: 2027 gives 127, 2028 gives 28. */
  const uint32_t code = dt->year >= 1900u && dt->year - 1900u <= 127u ? dt->year - 1900u : (dt->year - 2000u) & 127u;
  uint64_t w = code & 127u;
  w = w << 4 | (dt->month & 15u);
  w = w << 5 | (dt->day & 31u);
  w = w << 5 | (dt->hour & 31u);
  w = w << 6 | (dt->minute & 63u);
  w = w << 6 | (dt->second & 63u);
  w = w << 7 | (dt->hundredth & 127u);
  for (int i = 4; i >= 0; --i, w >>= 8) t5[i] = (uint8_t)w;
}

void nc_unpack_date_time_t5(const uint8_t t5[5], NC_DATE_TIME* dt) {
  uint64_t w = 0;
  for (int i = 0; i < 5; ++i) w = w << 8 | t5[i];
  dt->hundredth = (uint8_t)(w & 127u);
  dt->second = (uint8_t)((w >> 7) & 63u);
  dt->minute = (uint8_t)((w >> 13) & 63u);
  dt->hour = (uint8_t)((w >> 19) & 31u);
  dt->day = (uint8_t)((w >> 24) & 31u);
  dt->month = (uint8_t)((w >> 29) & 15u);
  const unsigned code = (unsigned)((w >> 33) & 127u);
  /* Codes below 90 mean 20xx, so 28 is 2028, 95 is 1995 and 124 is 2024. Years 1990 to 2089
     survive packing and unpacking. */
  dt->year = (uint16_t)(code < 90u ? 2000u + code : 1900u + code);
}

void nc_get_date_time_t5(uint8_t t5[5]) {
  NC_DATE_TIME dt;
  nc_get_date_time(&dt);
  nc_pack_date_time_t5(&dt, t5);
}

/* The remainders fix the field widths, so the text has at most 18 characters, such as
   _20240305_14070942, and fits the 24 bytes. */
void nc_file_date_time_string(char* dst, const NC_DATE_TIME* dt) {
  snprintf(dst, 24, "_%u%02u%02u_%02u%02u%02u%02u", (unsigned)dt->year % 10000u, (unsigned)dt->month % 100u,
           (unsigned)dt->day % 100u, (unsigned)dt->hour % 100u, (unsigned)dt->minute % 100u,
           (unsigned)dt->second % 100u, (unsigned)dt->hundredth % 100u);
}

/* The caller's buffer must hold eight digits, the suffix and the terminator. */
void nc_KvModDefaultNameDateTimeKey(char* name, const char* suffix) {
  NC_DATE_TIME dt;
  nc_get_date_time(&dt);
  sprintf(name, "%02u%02u%02u%02u%s", (unsigned)dt.day % 100u, (unsigned)dt.hour % 100u, (unsigned)dt.minute % 100u,
          (unsigned)dt.second % 100u, suffix ? suffix : "");
}

/* Rounds up to a multiple of 4: a sum of 101 becomes 104. */
uint32_t nc_datmod_end(uint32_t hdr_len, uint32_t data_len) {
  return (NC_DATMOD_HDR_SIZE + hdr_len + data_len + 3u) & ~3u;
}
/* Adds 4 bytes for each begun 508 bytes: an end of 508 gives 512, an end of 512 gives 520. */
uint32_t nc_datmod_size(uint32_t end) { return end + 4u * ((end - 1u) / 508u + 1u); }

unsigned kvmod_checksum_and_install(MC_NC_LIST* list, uint32_t module, uint32_t* ident, ErrorRecord* err) {
  const NC_ZR_FUNCT* f = &list->zr_funct;
  USINT st = 0;
  MO_chk_checksum(module, 1, &st);
  MO_chk_checksum(module, 1, &st);
  UINT s = KvmFlushModuleMemory(module);
  if (s) return fail(err, NC_ERR_DATMOD_FLUSH, s), 1;
  if (!f->use_old_mo_funct) {
    UDINT h = 0;
    s = f->pKV_installEx ? ((UINT(*)(UDINT, UDINT, UDINT, UDINT*))f->pKV_installEx)(module, 0, 0, &h) : 1u;
    if (s) return fail(err, NC_ERR_DATMOD_INSTALL, s), 1;
    uint32_t id = 0;
    if (f->pMoHandleToHobrintId) f->pMoHandleToHobrintId(h, &id);
    *ident = id;
  } else {
    UINT index = 0;
    UDINT second = 0;
    s = f->pKV_install ? ((UINT(*)(UDINT, UDINT, UINT*, UDINT*))f->pKV_install)(module, 0, &index, &second) : 1u;
    if (s) return fail(err, NC_ERR_DATMOD_INSTALL, s), 1;
    *ident = (uint32_t)(uint16_t)index + 1u;
  }
  return 0;
}

/* Both outputs stay 0 on failure. A null header or data pointer still reserves its length, left as
   zeros for the caller to fill later. */
unsigned ncdatmod_create(MC_NC_LIST* list, const uint8_t type_rec[12], const char* name, uint32_t hdr_len,
                         const void* hdr, uint32_t data_len, const void* data, uint32_t* data_adr,
                         uint32_t* ident, ErrorRecord* err, uint16_t version, uint8_t mem_type) {
  *data_adr = 0;
  *ident = 0;
  USINT packed[8];
  UINT s = conv_asc2kvstr(name, packed);
  if (s) return fail(err, NC_ERR_DATMOD_NAME, s), 1;
  const uint32_t end = nc_datmod_end(hdr_len, data_len), size = nc_datmod_size(end);
  UDINT adr = 0;
  if (KvmAllocModuleMemory(size, mem_type, &adr) != 0 || !adr) return fail(err, NC_ERR_DATMOD_MEMORY, size), 1;
  uint8_t* m = (uint8_t*)(uintptr_t)adr;
  memset(m, 0, size);
  m[0] = 0x2B;
  m[1] = 0x97;
  m[2] = 0x46;
  m[3] = 0x02;
  memcpy(m + 4, packed, 8);
  m[13] = 0x03;
  be32(m + 14, size);
  m[26] = 0x40;
  be32(m + 32, 48);
  be32(m + 36, NC_DATMOD_HDR_SIZE);
  /* For type 20 this offset is the end of the contents, otherwise the start of the header part. */
  be32(m + 40, type_rec && type_rec[0] == 20 ? end : NC_DATMOD_HDR_SIZE);
  be32(m + 44, end);
  uint8_t t5[5];
  nc_get_date_time_t5(t5);
  m[48] = (uint8_t)(version >> 8);
  memcpy(m + 49, t5, 5);
  m[54] = (uint8_t)version;
  memcpy(m + 55, t5, 5);
  if (type_rec) memcpy(m + 76, type_rec, 12);
  /* Must follow the copy of the type record, which also covers this byte. */
  m[76 + 5] = 2;
  if (hdr) memcpy(m + NC_DATMOD_HDR_SIZE, hdr, hdr_len);
  if (data) memcpy(m + NC_DATMOD_HDR_SIZE + hdr_len, data, data_len);
  /* A module that was not installed is freed here; after success the memory stays allocated, as
     data_adr points into it. */
  if (kvmod_checksum_and_install(list, adr, ident, err)) {
    KvmFreeModuleMemory(adr);
    return 1;
  }
  *data_adr = adr + NC_DATMOD_HDR_SIZE;
  return 0;
}
