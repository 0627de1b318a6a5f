/* Requests that are no commands of an NC object: the services without axis of the motion
 * library (a data module saved, parameter information, the caller's task class, the
 * cyclic-data task of a task class), the read access to the safety data of an axis, and
 * an axis's 8-byte hardware summary. Results as the action entries': 0 done, else a
 * refusal number or a queue's status. Nothing is written to error records; nothing
 * waits.
 *
 * The safety data of an axis channel lie in the channel's cyclic parameter channel record
 * (overlay below): the data point's name, then block A (the short frame) and block B (the
 * long frame), which the network binding fills. */
#ifndef NC_AXIS_SERVICES_H
#define NC_AXIS_SERVICES_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_SAFETY_NAME_OFS  216u
#define NC_SAFETY_NAME_SIZE 36u
typedef struct __attribute__((packed)) NC_SAFETY_BLOCK_A {
  uint8_t valid;
  uint8_t kind;
  uint16_t status;
  uint8_t data[4];
  uint16_t length;
} NC_SAFETY_BLOCK_A;
typedef struct __attribute__((packed)) NC_SAFETY_BLOCK_B {
  uint8_t valid;
  uint8_t kind;
  uint16_t status;
  uint8_t data[12];
  uint16_t length;
} NC_SAFETY_BLOCK_B;
#define NC_SAFETY_A_OFS 252u   /* its length at channel record +260 */
#define NC_SAFETY_B_OFS 276u   /* its length at channel record +292 */
ORV10_STATIC_ASSERT(NC_SAFETY_A_OFS + offsetof(NC_SAFETY_BLOCK_A, length) == 260u, "block A length at +260");
ORV10_STATIC_ASSERT(NC_SAFETY_B_OFS + offsetof(NC_SAFETY_BLOCK_B, length) == 292u, "block B length at +292");
ORV10_STATIC_ASSERT(NC_SAFETY_B_OFS + sizeof(NC_SAFETY_BLOCK_B) <= sizeof(NC_CYC_PAR_CHANNEL), "inside the record");

static inline uint8_t* nc_safety_name(NC_MOD* mod, unsigned channel) {
  return (uint8_t*)&mod->cyc_par[channel] + NC_SAFETY_NAME_OFS;
}
static inline NC_SAFETY_BLOCK_A* nc_safety_a(NC_MOD* mod, unsigned channel) {
  return (NC_SAFETY_BLOCK_A*)((uint8_t*)&mod->cyc_par[channel] + NC_SAFETY_A_OFS);
}
static inline NC_SAFETY_BLOCK_B* nc_safety_b(NC_MOD* mod, unsigned channel) {
  return (NC_SAFETY_BLOCK_B*)((uint8_t*)&mod->cyc_par[channel] + NC_SAFETY_B_OFS);
}

/* Request of the data-module save (301, 341), the motion library's record. */
#define NC_DATOBJ_REQ_STATUS 0u   /* u32, then two bytes */
#define NC_IDLE_CODE_DATOBJ_SAVE 13u

/* The body of McNcaction_pParStruct. */
unsigned short McNcaction_pParStruct_execute(MC_NC_LIST* list, void* request, uint32_t value, uint16_t subject,
                                             uint16_t action);
/* The body of wfr_action_hw: kind 1 to 7 of the safety data into the buffer. */
unsigned short nc_safety_data(void* axis_ref, uint16_t kind, void* buffer, uint32_t length);
/* The body of OrvantHwInfoVersionIndependent. */
unsigned short nc_hw_summary(void* axis, void* buffer, uint32_t length, uint16_t version);
/* Eight bytes of 0 or 1 for each source byte, bit 0 first; the positions behind the last
 * byte read and written. */
void copy_bits_into_bytes(const uint8_t** src, uint8_t** dst, unsigned count);

#ifdef __cplusplus
}
#endif
#endif
