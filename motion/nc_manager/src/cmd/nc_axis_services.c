/* The services without axis, the safety data of an axis and its hardware summary (see
 * nc_axis_services.h). */
#include "cmd/nc_axis_services.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "nc_idle.h"
#include "zr/types.h"
#include "nc_trace.h"
#include <string.h>

typedef UDINT (*PROGRAM_ID_FN)(void);
typedef USINT (*PROGRAM_CLASS_FN)(UDINT program);

#define SUBJECT_NO_AXIS 65535u

/* ---- services without axis ---- */

static unsigned short caller_class(MC_NC_LIST* list, uint8_t* req) {
  /* Both functions come from the list's table and may be absent. Without a program number
     (function missing or 0 returned) or without the class function the request is incomplete, and
     req[0] is written only on success. */
  const PROGRAM_ID_FN id_fn = (PROGRAM_ID_FN)list->zr_funct.pTcGetCurrentProgramId;
  const PROGRAM_CLASS_FN cls_fn = (PROGRAM_CLASS_FN)list->zr_funct.pCypGetTcNo;
  const UDINT program = id_fn ? id_fn() : 0;
  if (!program || !cls_fn) return NC_ACT_INCOMPLETE;
  req[0] = cls_fn(program);
  return NC_ACT_OK;
}

/* Byte 2 of the request is the one-based task number k, so entry k - 1 is looked at. A task that
   already has its hooks is answered at once with 0 in the first word; otherwise the work is queued
   and the return value is the queue's status. */
static unsigned short cycdata_task(MC_NC_LIST* list, uint8_t* req, uint32_t value) {
  const uint8_t k = req[2];
  if (k < 1 || k > 8) return NC_ACT_INDEX;
  if (value == 0) return NC_ACT_NO_DATA;
  if (nc_get32(req, 4) == 0 || nc_get32(req, 8) == 0) return NC_ACT_INCOMPLETE;
  if (list->cycdata_task[k - 1].hooks) {
    nc_put16(req, 0, 0);
    return NC_ACT_OK;
  }
  /* The marker 65535 has to be in place before the post: once the address is queued, a later store
     here could overwrite an answer. Only the address is handed over, so the caller must keep the
     record in place after the return. */
  nc_put16(req, 0, 65535u);
  return (unsigned short)nc_idle_post(list, NC_IDLE_CODE_CYCDATA_HOOK, (uint32_t)(uintptr_t)req, value, 0);
}

/* The subject selects the service and the action is checked within it, so a known subject with a
   wrong action gives NC_ACT_ACTION and an unknown subject NC_ACT_SUBJECT. */
unsigned short McNcaction_pParStruct_execute(MC_NC_LIST* list, void* request, uint32_t value, uint16_t subject,
                                             uint16_t action) {
  uint8_t* req = request;
  if (!list || !req) return NC_ACT_NO_DATA;
  switch (subject) {
    case 301:
      if (action != 341u) return NC_ACT_ACTION;
      /* The result fields are cleared before the post, so that nothing left from an earlier use
         can be taken for the outcome of this one. */
      nc_put32(req, NC_DATOBJ_REQ_STATUS, 0);
      req[4] = req[5] = 0;
      nc_put32(req, 8, 0);
      nc_put32(req, 12, 0);
      return (unsigned short)nc_idle_post(list, NC_IDLE_CODE_DATOBJ_SAVE, (uint32_t)(uintptr_t)req, 0, 0);
    case 16:
      if (action != 268u) return NC_ACT_ACTION;
      info_par_dat(list, nc_get16(req, 0), req + 4);
      return NC_ACT_OK;
    case SUBJECT_NO_AXIS:
      if (action == 1u) return caller_class(list, req);
      if (action == 2u) return cycdata_task(list, req, value);
      return NC_ACT_ACTION;
    default: return NC_ACT_SUBJECT;
  }
}

/* ---- safety data ---- */

void copy_bits_into_bytes(const uint8_t** src, uint8_t** dst, unsigned count) {
  const uint8_t* s = *src;
  uint8_t* d = *dst;
  /* Both pointers move on so that calls can be chained: 0x05 becomes 1,0,1,0,0,0,0,0, and a count
     of 3 advances the source by 3 and the destination by 24. */
  for (unsigned i = 0; i < count; ++i, ++s)
    for (unsigned b = 0; b < 8; ++b) *d++ = (uint8_t)((*s >> b) & 1u);
  *src = s;
  *dst = d;
}

typedef struct SafetyKind {
  uint8_t length;   /* of the caller's buffer */
  uint8_t long_frame, frame_kind, frame_len;
} SafetyKind;

/* Indexed directly by kind; entry 0 only fills the place, as kind 0 is refused. The caller's
   length must match exactly, and it can exceed what is written: kind 6 expands 4 bytes into 32 of
   its 36. */
static const SafetyKind kinds[8] = {
    {0, 0, 0, 0}, {4, 0, 0, 0}, {24, 0, 0, 3}, {40, 1, 0, 9}, {32, 0, 2, 4}, {44, 1, 2, 10}, {36, 0, 3, 4}, {48, 1, 3, 12},
};

/* Validity comes first, because kind and length mean nothing in an invalid block; its own status
   is then passed on if it has one. Kind 3 accepts 9 or 10 bytes, the others exactly frame_len. */
static unsigned short block_checks(uint8_t valid, uint8_t kind, uint16_t status, uint16_t length, const SafetyKind* k,
                                   uint16_t which) {
  if (!valid) return status ? status : NC_ACT_BUSY_CHANNEL;
  if (kind != k->frame_kind) return NC_ACT_WRONG_SAFETY_KIND;
  const int length_ok = which == 3u ? (length == 9u || length == 10u) : length == k->frame_len;
  return length_ok ? NC_ACT_OK : NC_ACT_SAFETY_LENGTH;
}

unsigned short nc_safety_data(void* axis_ref, uint16_t kind, void* buffer, uint32_t length) {
  uint8_t* out = buffer;
  if (!out) return NC_ACT_NO_DATA;
  /* axis_ref points to a cell that holds the 32-bit address of the axis structure, not to the
     structure itself. */
  uint8_t* ax = axis_ref ? (uint8_t*)(uintptr_t)nc_get32(axis_ref, 0) : NULL;
  if (!ax) return NC_ACT_NO_DATA;
  if (nc_get16(ax, 22) != 1u) return NC_ACT_OBJ_TYPE;
  if (nc_get16(ax, 16) != 1u) return NC_ACT_SAFETY_TYPE;
  NC_OBJ_ELE* ele = (NC_OBJ_ELE*)(uintptr_t)nc_get32(ax, AX_ELE_REF1);
  /* The index is checked here because it selects the channel's name and blocks below. */
  if (!ele || !ele->module || ele->index >= NC_AXIS_CHANNELS) return NC_ACT_NO_ELEMENT;
  if (kind < 1 || kind > 7) return NC_ACT_ACTION;
  const SafetyKind* k = &kinds[kind];
  if (length != k->length) return NC_ACT_BUFFER_LENGTH;
  NC_MOD* mod = ele->module;
  if (kind == 1) {
    uint8_t* name = nc_safety_name(mod, ele->index);
    /* Clearing the field and copying at most size - 1 characters keeps the name terminated. The
       caller receives the address of this channel field, not a copy, so the next kind 1 call for
       the channel rewrites it. */
    memset(name, 0, NC_SAFETY_NAME_SIZE);
    strncpy((char*)name, (const char*)ax + 28, NC_SAFETY_NAME_SIZE - 1);
    nc_put32(out, 0, (uint32_t)(uintptr_t)name);
    return NC_ACT_OK;
  }
  if (!ax[AX_NET_INIT]) return NC_ACT_ERROR_WRITTEN;
  const uint8_t* data;
  unsigned short r;
  if (k->long_frame) {
    const NC_SAFETY_BLOCK_B* b = nc_safety_b(mod, ele->index);
    r = block_checks(b->valid, b->kind, b->status, b->length, k, kind);
    data = b->data;
    if (r == NC_ACT_OK) {
      const uint8_t* s = data;
      uint8_t* d = out;
      if (kind == 3u) {
        copy_bits_into_bytes(&s, &d, 3);
        if (b->length == 10u) {
          /* The tenth byte is expanded to out[24] to out[31], since d already stands behind the
             first 24; with 9 bytes those positions stay as the caller had them. */
          s = data + 9;
          copy_bits_into_bytes(&s, &d, 1);
        }
        out[32] = data[3];
        out[33] = data[4];
        memcpy(out + 36, data + 5, 4);
      } else {
        copy_bits_into_bytes(&s, &d, 4);
        /* The length has passed the check against frame_len, so 6 bytes (kind 5) or 8 bytes (kind
           7) follow the 32 expanded ones. */
        memcpy(out + 32, data + 4, (size_t)b->length - 4u);
      }
    }
  } else {
    const NC_SAFETY_BLOCK_A* a = nc_safety_a(mod, ele->index);
    r = block_checks(a->valid, a->kind, a->status, a->length, k, kind);
    if (r == NC_ACT_OK) {
      const uint8_t* s = a->data;
      uint8_t* d = out;
      copy_bits_into_bytes(&s, &d, k->frame_len);
    }
  }
  return r;
}

/* ---- hardware summary ---- */

unsigned short nc_hw_summary(void* axis, void* buffer, uint32_t length, uint16_t version) {
  uint8_t* ax = axis;
  if (!ax) return NC_ACT_BAD_SELF;
  NC_OBJ_ELE* ele = (NC_OBJ_ELE*)(uintptr_t)nc_get32(ax, AX_ELE_REF1);
  if (!ele) return NC_ACT_NO_ELEMENT;
  if (ele->self != ele || !ele->module) return NC_ACT_BAD_SELF;
  /* The drive type is the high byte of the module kind; line-up of the low byte does not matter,
     and the summary returns the type in the high byte again, so 144 gives 0x9000. */
  const uint8_t type = (uint8_t)(ele->module->kind >> 8);
  if (type != 144u && type != 128u) return NC_ACT_NOT_NETWORK_DRIVE;
  if (ele->obj_type != NC_OBJ_AXIS && ele->obj_type != NC_OBJ_V_AXIS) return NC_ACT_OBJ_TYPE;
  if (version != 1u) return NC_ACT_INDEX;
  if (length != 8u || !buffer) return NC_ACT_BUFFER_LENGTH;
  uint8_t* out = buffer;
  out[0] = ax[76];
  out[1] = ax[AX_NET_INIT];
  out[2] = ax[78];
  out[3] = ax[80];
  nc_put16(out, 4, nc_get16(ax, 10));
  nc_put16(out, 6, (uint16_t)(type << 8));
  return NC_ACT_OK;
}
