/* The hardware information of a simulated network drive: what its firmware tells beside
 * its drive functions about the drive, its plug-in cards and its motors. Once one of
 * these controls gave it something, the boot personality (zr/sim/drive_boot.h) answers
 * these ParIDs itself, in front of the behaviour behind (before, they are that one's):
 *
 * - 10240 (write, 2 bytes) selects the component whose values the reads answer: 0 the
 *   drive, k + 2 the plug-in card in slot k; the write reaches the behaviour behind too.
 * - The values of the selected component, as set here: the EPROM reads 10241 to 10312
 *   (10280 product type, 10264 product code, 10272 serial number, 10288 hardware
 *   revision, 10304 status, 10312 end date of mission time; 4 bytes each), 1162 power
 *   stages and 1170 module slots (1 byte). A value not set is the behaviour's answer
 *   (a drive that keeps an EPROM of its own answers it there), error 1 without one.
 * - 1171 opens the selected component's order text (18 bytes), 1547 the motor data block
 *   of the request's channel (48 bytes: a 16-byte serial text, a 32-byte order text);
 *   either answers its length (4 bytes) and is read with 1060 (1061 the last segment,
 *   which closes it) in 6-byte segments over the cyclic parameter channel or up to 252
 *   bytes acyclically; 1062 closes it.
 * The controls answer 0, or PL_ERR_NAME for a node without the boot personality. */
#ifndef ZR_SIM_DRIVE_HWINFO_H
#define ZR_SIM_DRIVE_HWINFO_H
#include "zr/types.h"
ZR_BEGIN_C

ZR_API UINT zr_drive_hw_value(USINT bus, USINT node, UINT component, UINT par_id, UDINT value);
ZR_API UINT zr_drive_hw_order(USINT bus, USINT node, UINT component, const char* order);
/* The component answers no value (its reads answer error 1). */
ZR_API UINT zr_drive_hw_clear(USINT bus, USINT node, UINT component);
ZR_API UINT zr_drive_hw_motor(USINT bus, USINT node, USINT channel, const char* serial, const char* order);

ZR_END_C
#endif
