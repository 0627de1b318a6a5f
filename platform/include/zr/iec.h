/* IEC runtime helpers of the controller's C library.
 *
 * iec_str2double: text to LREAL. Accepted syntax (the whole text must match):
 *   blanks* [+|-] mantissa [exponent] blanks*
 *   mantissa: digits [ "." digits* ]  or  "." digits   (the decimal mark is '.', only)
 *   exponent: (e|E) [+|-] digits
 * blanks are spaces and tabs. No hexadecimal, no digit separators, no "inf" or "nan".
 * Returns 0 and stores the value on success; returns 1 and leaves *value unchanged for
 * a null argument, a text that does not match, or a value whose magnitude overflows an
 * LREAL (underflow gives 0 or the nearest subnormal and succeeds). */
#ifndef ZR_IEC_H
#define ZR_IEC_H
#include "zr/types.h"
ZR_BEGIN_C
ZR_API UINT iec_str2double(const char* text, LREAL* value);
ZR_END_C
#endif
