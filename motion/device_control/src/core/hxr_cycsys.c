/* The cyclic function list of an axis (see hxr_cycsys.h). */
#include "hxr_cycsys.h"
#include <string.h>

void dummy_fct(HxrInst* h, AxisData* ax, void* arg) { (void)h, (void)ax, (void)arg; }

void hxr_cycfct_init(AxisData* ax) {
  /* A null function marks a slot free, so this empties the axis's own elements. Callers' elements
     are not touched: one still entered keeps its function, and a later enter call would ignore it. */
  memset(ax->cyc_sys, 0, sizeof ax->cyc_sys);
  ax->cyc_start = (HxrCycEl){NULL, &ax->cyc_front, dummy_fct, NULL};
  ax->cyc_front = (HxrCycEl){&ax->cyc_start, &ax->cyc_block, dummy_fct, NULL};
  ax->cyc_block = (HxrCycEl){&ax->cyc_front, &ax->cyc_end, dummy_fct, NULL};
  ax->cyc_end = (HxrCycEl){&ax->cyc_block, NULL, dummy_fct, NULL};
}

/* A record that never went through hxr_cycfct_init (all zero) gets its anchors first. */
static void ensure_anchors(AxisData* ax) {
  if (!ax->cyc_start.next) hxr_cycfct_init(ax);
}

static void insert_before(AxisData* ax, HxrCycEl* anchor, HxrCycEl* el, HxrCycFn fn, void* arg) {
  /* An element already in the list keeps its old argument too, even when the call brings a new
     one. */
  if (!el || !fn || el->fn) return;
  ensure_anchors(ax);
  el->fn = fn;
  el->arg = arg;
  el->next = anchor;
  el->prev = anchor->prev;
  /* The anchor still points back at the group's old last element here, so this must come before
     anchor->prev is overwritten. */
  anchor->prev->next = el;
  anchor->prev = el;
}

void enter_cycsysfct_front(AxisData* ax, HxrCycEl* el, HxrCycFn fn, void* arg) { insert_before(ax, &ax->cyc_front, el, fn, arg); }
void enter_cycfct_el(AxisData* ax, HxrCycEl* el, HxrCycFn fn, void* arg) { insert_before(ax, &ax->cyc_block, el, fn, arg); }
void enter_cycsysfct(AxisData* ax, HxrCycEl* el, HxrCycFn fn, void* arg) { insert_before(ax, &ax->cyc_end, el, fn, arg); }

/* The element keeps its successor, so that a list that is running through it goes on. */
void delete_cycsysfct(HxrCycEl* el) {
  if (!el || !el->fn || !el->prev || !el->next) return;
  el->prev->next = el->next;
  el->next->prev = el->prev;
  el->fn = NULL;
  el->arg = NULL;
}
void delete_cycfct_el(HxrCycEl* el) { delete_cycsysfct(el); }

void hxr_cycsys_run(HxrInst* h, AxisData* ax) {
  if (!ax->cyc_start.next) return;
  /* The successor is read after the call, so an element that a function enters behind its own
     position already runs in this cycle. */
  for (HxrCycEl* el = ax->cyc_start.next; el && el->next; el = el->next)
    if (el->fn) el->fn(h, ax, el->arg);
}

void execute_cycfctlist(HxrInst* h) { hxr_cycsys_run(h, h->glax); }

int hxr_cycsys_add(AxisData* ax, HxrCycFn fn, void* obj) {
  HxrCycEl* free_el = NULL;
  for (int i = 0; i < HXR_CYC_SYS_MAX; ++i) {
    HxrCycEl* el = &ax->cyc_sys[i];
    if (el->fn == fn && el->arg == obj) return 0;
    /* A free slot does not end the search, as the same pair may sit in a later one: with slot 0
       free and the pair in slot 1, nothing is entered. */
    if (!el->fn && !free_el) free_el = el;
  }
  if (!free_el || !fn) return 1;
  enter_cycsysfct(ax, free_el, fn, obj);
  return 0;
}

void hxr_cycsys_remove(AxisData* ax, HxrCycFn fn, void* obj) {
  for (int i = 0; i < HXR_CYC_SYS_MAX; ++i)
    if (ax->cyc_sys[i].fn == fn && ax->cyc_sys[i].arg == obj) delete_cycsysfct(&ax->cyc_sys[i]);
}
