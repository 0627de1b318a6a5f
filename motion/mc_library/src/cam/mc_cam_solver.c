/* The dense linear equation system: accessors, Crout's decomposition with implicit scaled
 * partial pivoting (a row's scale is 1 / its largest magnitude; on equal scaled pivots the
 * later row wins) and the forward and back substitution in place. */
#include "mc_cam_solver.h"

#include <math.h>
#include <string.h>

#include "mc_locks.h"

static int inRange(const CMmaLinearEquations* eq, int32_t i) {
  return i >= 1 && i <= eq->dimension;
}

void CMmaLinearEquationsInit(CMmaLinearEquations* eq, int32_t n) {
  if (n < 1) n = 1;
  if (n > MC_EQU_MAX) n = MC_EQU_MAX;
  eq->dimension = n;
  /* Only rows and columns 1..n are ever read (the accessors refuse the others, the
   * decomposition works on them alone), so only they are cleared. */
  for (int32_t i = 1; i <= n; ++i) memset(&eq->matrix[i][1], 0, (size_t)n * sizeof eq->matrix[i][1]);
  memset(&eq->rhs[1], 0, (size_t)n * sizeof eq->rhs[1]);
  eq->solved = 0;
}

int CMmaSetCoefficient(CMmaLinearEquations* eq, int32_t row, int32_t col, double value) {
  if (!inRange(eq, row) || !inRange(eq, col)) return 0;
  eq->matrix[row][col] = value;
  eq->solved = 0;
  return 1;
}

int CMmaSetRightHandSide(CMmaLinearEquations* eq, int32_t row, double value) {
  if (!inRange(eq, row)) return 0;
  eq->rhs[row] = value;
  eq->solved = 0;
  return 1;
}

double CMmaGetCoefficient(const CMmaLinearEquations* eq, int32_t row, int32_t col) {
  return inRange(eq, row) && inRange(eq, col) ? eq->matrix[row][col] : 0.0;
}

double CMmaGetRightHandSide(const CMmaLinearEquations* eq, int32_t row) {
  return inRange(eq, row) ? eq->rhs[row] : 0.0;
}

int32_t CMmaGetDimension(const CMmaLinearEquations* eq) { return eq->dimension; }

static int luDecompose(CMmaLinearEquations* eq, int32_t perm[MC_EQU_MAX + 1]) {
  const int32_t n = eq->dimension;
  double (*a)[MC_EQU_MAX + 1] = eq->matrix;
  double scale[MC_EQU_MAX + 1];
  for (int32_t i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int32_t j = 1; j <= n; ++j)
      if (fabs(a[i][j]) > big) big = fabs(a[i][j]);
    if (big == 0.0) return 0;
    scale[i] = 1.0 / big;
  }
  for (int32_t j = 1; j <= n; ++j) {
    for (int32_t i = 1; i < j; ++i) {
      double sum = a[i][j];
      for (int32_t k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int32_t imax = j;
    for (int32_t i = j; i <= n; ++i) {
      double sum = a[i][j];
      for (int32_t k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      double t = scale[i] * fabs(sum);
      if (t >= big) {
        big = t;
        imax = i;
      }
    }
    if (imax != j) {
      for (int32_t k = 1; k <= n; ++k) {
        double t = a[imax][k];
        a[imax][k] = a[j][k];
        a[j][k] = t;
      }
      scale[imax] = scale[j];
    }
    perm[j] = imax;
    if (a[j][j] == 0.0) return 0;
    if (j != n) {
      double inv = 1.0 / a[j][j];
      for (int32_t i = j + 1; i <= n; ++i) a[i][j] *= inv;
    }
  }
  return 1;
}

static void luSolve(CMmaLinearEquations* eq, const int32_t perm[MC_EQU_MAX + 1]) {
  const int32_t n = eq->dimension;
  double (*a)[MC_EQU_MAX + 1] = eq->matrix;
  double* b = eq->rhs;
  int32_t first = 0;
  for (int32_t i = 1; i <= n; ++i) {
    int32_t ip = perm[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (first != 0) {
      for (int32_t j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int32_t i = n; i >= 1; --i) {
    double sum = b[i];
    for (int32_t j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

int CMmaCalculate(CMmaLinearEquations* eq) {
  int32_t perm[MC_EQU_MAX + 1];
  for (int32_t i = 0; i <= MC_EQU_MAX; ++i) perm[i] = i;
  eq->solved = 0;
  if (eq->dimension <= 0) {
    eq->solved = 1;
    return 1;
  }
  if (!luDecompose(eq, perm)) return 0;
  luSolve(eq, perm);
  eq->solved = 1;
  return 1;
}

double CMmaGetSolution(const CMmaLinearEquations* eq, int32_t index) {
  if (!eq->solved || !inRange(eq, index)) return 0.0;
  return eq->rhs[index];
}

/* The lock and its ticket are the record's first two bytes: the core's ticket lock,
 * which changes both in one atomic step. */
int lockMcEquSys(CMmaLinearEquations* eq, uint8_t* ticket) { return LockSemaphore((MC_LOCK_PAIR*)(void*)eq, ticket); }

int unlockMcEquSys(CMmaLinearEquations* eq, uint8_t ticket) {
  return UnlockSemaphore((MC_LOCK_PAIR*)(void*)eq, ticket);
}
