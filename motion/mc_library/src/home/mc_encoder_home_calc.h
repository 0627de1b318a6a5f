/* The arithmetic of the encoder homing block: which of the channel's four encoder entries
 * an encoder number names for the encoder homing (the virtual encoder included), the
 * homing command's six bytes by mode, and the number of NC cycles a status bit read
 * cyclically needs before it counts as fresh. Pure functions; the encoder homing block
 * calls them. */
#ifndef MC_ENCODER_HOME_CALC_H
#define MC_ENCODER_HOME_CALC_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 and the entry index (0 the virtual encoder, 1 to 3 encoders 1 to 3); 29217 for an
 * encoder the hardware code does not accept, or, for a code outside the table (where the
 * encoder number is the index itself), one above the last entry. */
uint16_t McEncoderHomeIndex(uint8_t hardwareCode, uint8_t encoder, uint8_t* index);

/* The homing command {DINT position, USINT procedure, USINT flags} of mode 1, 4, 5 or
 * 11: position the rounded Position (modes 1, 5) or the offset (modes 4, 11); 0, or 29217
 * for another mode or a Position outside the 32-bit range. `simulated`: mode 11 homes with
 * procedure 0 to the restored raw position. */
uint16_t McEncoderHomeCommand(uint8_t mode, float position, int32_t offset, int simulated, uint8_t out[6]);

/* The refresh limits of a cyclically read value, in NC cycles of cycle_us: L2 from the
 * module's cycle, the frame divider and the areas in rotation, L1 from the list's cycle;
 * each rounded up (at least one full rotation), 0 for a cycle time of 0. */
uint32_t McRefreshLimitModule(uint32_t module_us, uint32_t divider, uint32_t areas, uint32_t cycle_us);
uint32_t McRefreshLimitList(uint32_t list_us, uint32_t areas, uint32_t cycle_us);

/* An external encoder's range in drive units from its data block: *range =
 * floor(turn range x ratio numerator / ratio denominator) (signed product, unsigned
 * division), *rem = the product - ratio denominator x the range's low word; 29214 for a
 * block whose ratio denominator is 0. */
uint16_t McExtEncoderRange(int32_t turnRange, int32_t ratioNum, int32_t ratioDen, int64_t* range, uint32_t* rem);

/* The correction of an external encoder's offset by one range after power-up: the
 * absolute position a against the recorded raw position *pos; range, rem and den those
 * of McExtEncoderRange and the ratio denominator. *acc the remainder accumulator, *offset
 * the offset. */
void McExtEncoderCorrect(int64_t a, int64_t range, uint32_t rem, int32_t den, int64_t* pos, int32_t* acc,
                         int32_t* offset);

#ifdef __cplusplus
}
#endif
#endif
