/* The hardware tree as text: the nodes that the drive network library readied
 * (plAction PL_ACT_HWTREE_NODE, zr/plk.h) with the modules plugged below them
 * (PL_ACT_PNP_PLUGGED) and their attributes, written to a stream file of zr/cfile.h. An
 * entry of the symbol table under its name ("_hwtreeShowEx").
 *
 * The text: a first line "Hardware tree"; per node, in the order the nodes were readied,
 * a line with its name "<interface>.ST<node>"; per module below it, in the order they
 * were plugged, a line "  <position>: <family> code <code>" (the family "-" without a
 * name); per attribute a line "    <name> = <value>", a text value in double quotes, a
 * numeric one in decimal. */
/* Its simulation controls: the tree's entries in zr/sim/plk.h. */
#ifndef ZR_HWTREE_H
#define ZR_HWTREE_H
#include "zr/types.h"
ZR_BEGIN_C

/* What to show: */
#define HWTREE_SHOW_NODES   1u  /* the nodes' lines */
#define HWTREE_SHOW_MODULES 2u  /* the modules' lines */
#define HWTREE_SHOW_ATTRS   4u  /* the attributes' lines (with the modules') */

#define HWTREE_ERR_FILE  20940u  /* not an open stream file */
#define HWTREE_ERR_WRITE 20941u  /* the file took the text only in part */

/* Writes the tree below `from` (a node's identifier, 0 the whole tree) as text into
 * `file`; with `close` nonzero the file is closed afterwards (also after a failed
 * write). 0 written, else HWTREE_ERR_*. */
ZR_API UDINT _hwtreeShowEx(void* file, UDINT what, UDINT from, UDINT close);

ZR_END_C
#endif
