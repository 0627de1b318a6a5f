/* IEC elementary types as the controller's C interfaces use them.
 * i386 layout: BOOL is one byte, the 64-bit types align to 4 inside structures. */
#ifndef ZR_TYPES_H
#define ZR_TYPES_H
#include <stdint.h>
#include <stddef.h>

typedef uint8_t  BOOL;
typedef int8_t   SINT;
typedef uint8_t  USINT;
typedef int16_t  INT;
typedef uint16_t UINT;
typedef int32_t  DINT;
typedef uint32_t UDINT;
typedef int64_t  LINT;
typedef uint64_t ULINT;
typedef float    REAL;
typedef double   LREAL;
typedef int32_t  TIME;        /* milliseconds */
typedef uint32_t DATE_AND_TIME; /* seconds since 1970-01-01 00:00:00 */
typedef uint16_t WCHAR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#ifdef __cplusplus
#define ZR_EXTERN_C extern "C"
#define ZR_BEGIN_C extern "C" {
#define ZR_END_C }
#else
#define ZR_EXTERN_C
#define ZR_BEGIN_C
#define ZR_END_C
#endif

/* Symbols of the platform library are visible to modules loaded at run time. */
#define ZR_API __attribute__((visibility("default")))

#endif
