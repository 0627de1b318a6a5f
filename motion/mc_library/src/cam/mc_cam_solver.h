/* The library's dense linear equation system (CMmaLinearEquations): up to 129 unknowns
 * in double precision, rows and columns numbered from 1, solved in place by Crout's LU
 * decomposition with implicit scaled partial pivoting. The record's first two bytes are
 * the lock and ticket of the equation-system lock (the core's ticket lock over them); the
 * other functions here never touch them.
 * Pure functions over the record, no platform calls, no allocation. */
#ifndef MC_CAM_SOLVER_H
#define MC_CAM_SOLVER_H
#include <stddef.h>
#include <stdint.h>
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MC_EQU_MAX 129
/* The cam-from-points workspace TAip, used under the same lock, lies behind the record in
 * the library's block. */
#define MC_TAIP_SIZE 4128u

typedef struct CMmaLinearEquations {
  uint8_t lock;
  uint8_t ticket;
  uint8_t solved;
  uint8_t pad;
  int32_t dimension;
  double matrix[MC_EQU_MAX + 1][MC_EQU_MAX + 1];
  double rhs[MC_EQU_MAX + 1];
} CMmaLinearEquations;

ORV10_STATIC_ASSERT(offsetof(CMmaLinearEquations, ticket) == 1, "lock and ticket make the first two bytes");
ORV10_STATIC_ASSERT(offsetof(CMmaLinearEquations, matrix) % 8 == 0, "matrix 8-aligned");

void CMmaLinearEquationsInit(CMmaLinearEquations* eq, int32_t n);
int CMmaSetCoefficient(CMmaLinearEquations* eq, int32_t row, int32_t col, double value);
int CMmaSetRightHandSide(CMmaLinearEquations* eq, int32_t row, double value);
double CMmaGetCoefficient(const CMmaLinearEquations* eq, int32_t row, int32_t col);
double CMmaGetRightHandSide(const CMmaLinearEquations* eq, int32_t row);
int32_t CMmaGetDimension(const CMmaLinearEquations* eq);
/* 1 solved (the right-hand side holds the solution), 0 singular. */
int CMmaCalculate(CMmaLinearEquations* eq);
double CMmaGetSolution(const CMmaLinearEquations* eq, int32_t index);

/* The equation-system lock (try-lock over the record's first two bytes): 1 taken, the
 * incremented ticket counter handed out in *ticket; 0 busy, nothing changed. */
int lockMcEquSys(CMmaLinearEquations* eq, uint8_t* ticket);
/* 1 released when the lock is held under this ticket, else 0. */
int unlockMcEquSys(CMmaLinearEquations* eq, uint8_t ticket);

#ifdef __cplusplus
}
#endif
#endif
