/* The NC manager's element in the system anchor's element chain: finding it, finding the
 * NC list through it, and clearing its references. */
#ifndef NC_ANCHOR_H
#define NC_ANCHOR_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_REVISION      10501u  /* the chain's first element has another revision */
#define NC_ERR_NOT_INIT      10530u  /* the element has no allocation entry yet */
#define NC_ERR_NO_CHAIN      10650u
#define NC_ERR_NO_ELEMENT128 10651u

/* The element of type 128 and the one before it (0 when none). 0, or 10501. */
unsigned get_p_nc_list_ele(nc_list_ele** element, nc_list_ele** previous);
/* The NC list: 0, 10650, 10501, 10651 or 10530. */
unsigned get_p_nc_list(MC_NC_LIST** list);
/* Clears the NC list, allocation entry, command link, access entry and reserved words. */
void reset_nc_list_ele(nc_list_ele* element);
/* Finds the manager's element or creates it: 62 bytes of system memory, cleared, revision
 * 2, type 128, appended behind the chain's last element or entered as its first.
 * 0, 10501 (the chain has another revision) or 10522 (no memory). */
unsigned nc_list_ele_create(nc_list_ele** element);
/* Stores a word of the element chain that other threads read without a lock (a link of
 * the chain, an element's entry) after everything it leads to is written: behind a
 * release fence, marked for the race checker (the platform's reader loads it before an
 * acquire fence). The words lie at the chain's fixed offsets, aligned or not. */
void nc_publish_word(void* at, uint32_t value);

#ifdef __cplusplus
}
#endif
#endif
