/* The severity enumeration that every library's IEC status record names: bits 30-31
 * of a status word. Declared once here for every library's IEC header, so that an
 * application may include several of them. */
#ifndef KEST_KSCOMSEVERITIES_H
#define KEST_KSCOMSEVERITIES_H

typedef enum KsComSeveritiesEnum {
  ksCOM_SEV_SUCCESS = 0,
  ksCOM_SEV_INFORMATIONAL = 1,
  ksCOM_SEV_WARNING = 2,
  ksCOM_SEV_ERROR = 3
} KsComSeveritiesEnum;

#ifdef __cplusplus
static_assert(sizeof(KsComSeveritiesEnum) == 4, "IEC enumerations are four bytes");
#endif
#endif
