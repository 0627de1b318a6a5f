/* Declaring process variables in the table (zr/pv.h), as tests and the runner do, and
 * the presence of the optional pvei* functions. */
#ifndef ZR_SIM_PV_H
#define ZR_SIM_PV_H
#include "zr/pv.h"
ZR_BEGIN_C
/* Present (TRUE, the boot state) or remove (FALSE) every pvei* function. */
ZR_API void zr_pv_set_extended(BOOL present);


/* ---- Declaring variables ------------------------------------------------------
 * Type descriptions live in the table until zr_pv_clear (or zr_platform_reset);
 * zr_pv_basic answers descriptions that never go. A bad description (a member that
 * does not fit its structure, an empty array, a basic call with STRING) is refused by
 * zr_pv_declare with ZR_PV_ERR_ARGUMENT.
 *
 *   typedef struct { UDINT epoch; UINT msOffset; INT utcOffset; } TimeT;
 *   zr_pv_type* t = zr_pv_struct("TimeT", sizeof(TimeT));
 *   ZR_PV_MEMBER(t, TimeT, epoch, zr_pv_basic(ZR_IEC_UDINT));
 *   ZR_PV_MEMBER(t, TimeT, msOffset, zr_pv_basic(ZR_IEC_UINT));
 *   ZR_PV_MEMBER(t, TimeT, utcOffset, zr_pv_basic(ZR_IEC_INT));
 *   static TimeT times[10];
 *   zr_pv_declare("Times", times, zr_pv_array(t, 0, 9));
 *   static char names[10][21];
 *   zr_pv_declare("Names", names, zr_pv_array(zr_pv_string(20), 0, 9));
 */
typedef struct zr_pv_type zr_pv_type;

/* An elementary type of its natural size (BOOL 1 byte, ..., LREAL 8); not for STRING
 * and WSTRING. */
ZR_API const zr_pv_type* zr_pv_basic(UDINT iec_type);
/* STRING[chars] (chars + 1 bytes) and WSTRING[chars] (2 * (chars + 1) bytes). */
ZR_API const zr_pv_type* zr_pv_string(UDINT chars);
ZR_API const zr_pv_type* zr_pv_wstring(UDINT chars);
/* ARRAY[first..last] OF element. */
ZR_API const zr_pv_type* zr_pv_array(const zr_pv_type* element, DINT first, DINT last);
/* A structure type of `size` bytes; members are added in declaration order. */
ZR_API zr_pv_type* zr_pv_struct(const char* type_name, UDINT size);
ZR_API void zr_pv_member(zr_pv_type* structure, const char* name, UDINT offset,
                         const zr_pv_type* type);
#define ZR_PV_MEMBER(structure, ctype, member, type) \
  zr_pv_member((structure), #member, (UDINT)offsetof(ctype, member), (type))
/* An enumeration (a 4-byte DINT in memory) with `count` named values. */
ZR_API const zr_pv_type* zr_pv_enum(UDINT count, const char* const* names,
                                    const DINT* values);
/* A subrange of an integer base type. */
ZR_API const zr_pv_type* zr_pv_subrange(UDINT base_type, DINT low, DINT high);
/* REFERENCE TO target: 4 bytes holding the target's address (0: not set). */
ZR_API const zr_pv_type* zr_pv_reference(const zr_pv_type* target);

/* Declares a variable at `address`; names are non-empty and hold no '.', '[', ']' or
 * whitespace. */
ZR_API UINT zr_pv_declare(const char* name, void* address, const zr_pv_type* type);
/* Shortcut for an elementary variable (not STRING or WSTRING). */
ZR_API UINT zr_pv_declare_basic(const char* name, void* address, UDINT iec_type);
ZR_API UINT zr_pv_undeclare(const char* name);
/* Every variable and type description gone. */
ZR_API void zr_pv_clear(void);
/* Suspends every transfer reference of that variable name (all for null) and updates
 * it again, as after the variable's module was replaced. */
ZR_API void zr_pv_refresh(const char* name);
ZR_END_C
#endif
