/* The NC list element in the system anchor's element chain (revision 2, type 128): how
 * the manager and its idle task find their NC list, and how the references are cleared. */
#include "nc_anchor.h"
#include "zr/anchor.h"
#include "zr/race_marks.h"
#include "zr/sm.h"
#include <string.h>

#define NC_CHAIN_MAX 256 /* a longer chain is taken as broken */

static nc_list_ele* first_element(void) {
  const uint8_t* a = (const uint8_t*)GetRpsAnchorAddress(0);
  nc_list_ele* first;
  memcpy(&first, a + ZR_ANCHOR_OFS_CHAIN, sizeof first);
  return first;
}

unsigned get_p_nc_list_ele(nc_list_ele** element, nc_list_ele** previous) {
  *element = NULL;
  if (previous) *previous = NULL;
  nc_list_ele* e = first_element();
  if (!e) return 0;
  if (e->revision != NC_LIST_REVISION) return 10501u;
  nc_list_ele* prev = NULL;
  for (int n = 0; e && n < NC_CHAIN_MAX; ++n) {
    if (e->type == NC_ELE_TYPE_MANAGER) {
      *element = e;
      if (previous) *previous = prev;
      return 0;
    }
    prev = e;
    e = (nc_list_ele*)e->next;
  }
  if (previous) *previous = prev;  /* the last element: where a new one is appended */
  return 0;
}

unsigned get_p_nc_list(MC_NC_LIST** list) {
  *list = NULL;
  if (!first_element()) return NC_ERR_NO_CHAIN;
  nc_list_ele* e;
  unsigned r = get_p_nc_list_ele(&e, NULL);
  if (r) return r;
  if (!e) return NC_ERR_NO_ELEMENT128;
  if (!e->ncalloc_hw) return NC_ERR_NOT_INIT;
  *list = (MC_NC_LIST*)e->nc_list;
  return 0;
}

void reset_nc_list_ele(nc_list_ele* e) {
  if (!e) return;
  e->nc_list = NULL;
  e->ncalloc_hw = NULL;
  e->nclink = NULL;
  e->ncaccess_hw = NULL;
  memset(e->res14, 0, sizeof e->res14);
  memset(e->res48, 0, sizeof e->res48);
}

void nc_publish_word(void* at, uint32_t value) {
  __atomic_thread_fence(__ATOMIC_RELEASE);
  zr_race_before(at);
  memcpy(at, &value, sizeof value);
}

unsigned nc_list_ele_create(nc_list_ele** element) {
  nc_list_ele *e, *last;
  unsigned r = get_p_nc_list_ele(&e, &last);
  if (r) return r;
  if (!e) {
    e = (nc_list_ele*)SM_malloc(1, sizeof(nc_list_ele));
    if (!e) return 10522u;
    memset(e, 0, sizeof *e);
    e->revision = NC_LIST_REVISION;
    e->type = NC_ELE_TYPE_MANAGER;
    /* linked last: a thread walking the chain finds the element whole */
    if (last) {
      nc_publish_word(&last->next, (uint32_t)(uintptr_t)e);
    } else {
      uint8_t* a = (uint8_t*)GetRpsAnchorAddress(0);
      nc_publish_word(a + ZR_ANCHOR_OFS_CHAIN, (uint32_t)(uintptr_t)e);
    }
  }
  *element = e;
  return 0;
}
