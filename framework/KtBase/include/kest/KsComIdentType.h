/* The link that an IEC application hands from one function block to another: the
 * address of a component's registry (or the pseudo-links 1, the main registry, and 2,
 * the default registry; 0 in an empty link) and a check word equal to that address
 * XOR the link integrity constant. Declared once here for every library's IEC header. */
#ifndef KEST_KSCOMIDENTTYPE_H
#define KEST_KSCOMIDENTTYPE_H
#include "zr/types.h"

typedef struct KsComIdentType {
  UDINT Internal[2];
} KsComIdentType;

#ifdef __cplusplus
static_assert(sizeof(KsComIdentType) == 8, "two UDINT words");
#endif
#endif
