/* The cyclic function list of an axis: a doubly linked chain of elements (function and
 * argument) that runs once in every cycle of the axis, after its inputs and parameter
 * requests and before the virtual axis, the set-value generator and the control loop.
 * Four anchors of the axis's own split it into three groups that run in this order:
 *   start anchor, front group (enter_cycsysfct_front), front anchor,
 *   block group (enter_cycfct_el: one element per function-block instance, in creation
 *   order), block anchor, system group (enter_cycsysfct), end anchor (not run).
 * Elements are inserted right before their group's closing anchor, so each group runs in
 * the order its elements were entered; an element never moves. An element is in the list
 * exactly while its function is set: entering one that is already in keeps it where it
 * is, deleting empties its function. A function may delete its own element while it runs.
 *
 * hxr_cycsys_add/remove enter and remove a function with its argument in the system
 * group without an element of the caller's own (the axis keeps HXR_CYC_SYS_MAX of them),
 * and hxr_cycsys_run runs an axis's whole list. */
#ifndef HXR_CYCSYS_H
#define HXR_CYCSYS_H
#include "hxr_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The no-op of the anchors, and of a block element whose block waits for its mode. */
void dummy_fct(HxrInst* h, AxisData* ax, void* arg);

/* Links the anchors of an empty list and empties the axis's own elements. */
void hxr_cycfct_init(AxisData* ax);
void enter_cycsysfct_front(AxisData* ax, HxrCycEl* el, HxrCycFn fn, void* arg);
void enter_cycfct_el(AxisData* ax, HxrCycEl* el, HxrCycFn fn, void* arg);
void enter_cycsysfct(AxisData* ax, HxrCycEl* el, HxrCycFn fn, void* arg);
void delete_cycsysfct(HxrCycEl* el);
void delete_cycfct_el(HxrCycEl* el);
/* Runs the list of the current axis (h->glax). */
void execute_cycfctlist(HxrInst* h);

/* 0, or 1 when the axis's own elements are all in use. Entering a function with the same
 * argument twice keeps one entry. */
int hxr_cycsys_add(AxisData* ax, HxrCycFn fn, void* obj);
void hxr_cycsys_remove(AxisData* ax, HxrCycFn fn, void* obj);
/* Runs the whole list of ax once. */
void hxr_cycsys_run(HxrInst* h, AxisData* ax);

#ifdef __cplusplus
}
#endif
#endif
