// The dense linear equation system: the singular and small cases, a regular system whose
// first pivot is zero, the solved flag and the index range, and the residual of random
// systems up to the largest size.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <random>
#include "mc_cam_solver.h"

namespace {

// The lock and ticket get nonzero marks, 3 and 9, so a test can tell whether setting up and
// solving a system leaves these two fields alone.
std::unique_ptr<CMmaLinearEquations> record() {
  auto eq = std::make_unique<CMmaLinearEquations>();
  eq->lock = 3;
  eq->ticket = 9;
  return eq;
}

TEST(McSolver, OneByOne) {
  // Each case is a * x = b: 0 * x = 4 has no solution, so the calculation answers 0 and the
  // solution reads 0.0; 2 * x = 4 gives 2.
  struct Case { double a, b; int ok; double x; } cases[] = {{0.0, 4.0, 0, 0.0}, {2.0, 4.0, 1, 2.0}};
  for (const Case& k : cases) {
    auto eq = record();
    CMmaLinearEquationsInit(eq.get(), 1);
    CMmaSetCoefficient(eq.get(), 1, 1, k.a);
    CMmaSetRightHandSide(eq.get(), 1, k.b);
    EXPECT_EQ(CMmaCalculate(eq.get()), k.ok);
    EXPECT_EQ(CMmaGetSolution(eq.get(), 1), k.x);
    EXPECT_EQ(eq->lock, 3);
    EXPECT_EQ(eq->ticket, 9);
  }
}

TEST(McSolver, ZeroFirstPivotIsSolvedByARowExchange) {
  auto eq = record();
  CMmaLinearEquationsInit(eq.get(), 2);
  // Only the off-diagonal coefficients are set, so the rows read x2 = 2 and x1 = 3, and
  // elimination cannot start from the zero at (1, 1).
  CMmaSetCoefficient(eq.get(), 1, 2, 1.0);
  CMmaSetCoefficient(eq.get(), 2, 1, 1.0);
  CMmaSetRightHandSide(eq.get(), 1, 2.0);
  CMmaSetRightHandSide(eq.get(), 2, 3.0);
  ASSERT_EQ(CMmaCalculate(eq.get()), 1);
  EXPECT_DOUBLE_EQ(CMmaGetSolution(eq.get(), 1), 3.0);
  EXPECT_DOUBLE_EQ(CMmaGetSolution(eq.get(), 2), 2.0);
}

TEST(McSolver, SolvedFlagAndIndexRange) {
  auto eq = record();
  CMmaLinearEquationsInit(eq.get(), 2);
  EXPECT_EQ(CMmaGetDimension(eq.get()), 2);
  CMmaSetCoefficient(eq.get(), 1, 1, 2.0);
  CMmaSetCoefficient(eq.get(), 2, 2, 4.0);
  CMmaSetRightHandSide(eq.get(), 1, 2.0);
  CMmaSetRightHandSide(eq.get(), 2, 8.0);
  ASSERT_EQ(CMmaCalculate(eq.get()), 1);
  EXPECT_EQ(CMmaGetSolution(eq.get(), 2), 2.0);
  // Indices run from 1 to the dimension, so 0 and 3 both lie outside and read 0.0 even though the
  // system is solved.
  EXPECT_EQ(CMmaGetSolution(eq.get(), 0), 0.0);
  EXPECT_EQ(CMmaGetSolution(eq.get(), 3), 0.0);
  EXPECT_EQ(CMmaSetCoefficient(eq.get(), 3, 1, 1.0), 0);
  EXPECT_EQ(CMmaSetRightHandSide(eq.get(), 0, 1.0), 0);
  EXPECT_EQ(CMmaGetSolution(eq.get(), 2), 2.0);  // refused writes change nothing
  // Zero is written over a coefficient that was never set: an accepted write drops the solution
  // even when the equations stay the same.
  EXPECT_EQ(CMmaSetCoefficient(eq.get(), 1, 2, 0.0), 1);
  EXPECT_EQ(CMmaGetSolution(eq.get(), 2), 0.0);  // a change clears the solution
  // A requested dimension of 0 is raised to 1.
  CMmaLinearEquationsInit(eq.get(), 0);
  EXPECT_EQ(CMmaGetDimension(eq.get()), 1);
  CMmaLinearEquationsInit(eq.get(), 3);
  EXPECT_EQ(CMmaCalculate(eq.get()), 0);  // a zero row is singular
}

TEST(McSolver, RandomSystemsResidual) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n : {2, 7, 20, 129}) {
    auto eq = record();
    CMmaLinearEquationsInit(eq.get(), n);
    // Row 0 and column 0 stay unused so that the indices match the solver's; for n = 2, element
    // (2, 1) is at 2 * 3 + 1 = 7. The residual is computed from this copy, independent of what
    // solving does to the record.
    std::vector<double> a((size_t)(n + 1) * (n + 1)), b((size_t)n + 1);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        a[(size_t)i * (n + 1) + j] = u(rng);
        CMmaSetCoefficient(eq.get(), i, j, a[(size_t)i * (n + 1) + j]);
      }
      b[i] = u(rng);
      CMmaSetRightHandSide(eq.get(), i, b[i]);
    }
    ASSERT_EQ(CMmaCalculate(eq.get()), 1) << n;
    double rn = 0, bn = 0;
    for (int i = 1; i <= n; ++i) {
      // Starting at -b[i], the sum ends as row i's residual, zero for an exact solution.
      double s = -b[i];
      for (int j = 1; j <= n; ++j) s += a[(size_t)i * (n + 1) + j] * CMmaGetSolution(eq.get(), j);
      rn += s * s;
      bn += b[i] * b[i];
    }
    // The bound is on the residual's norm relative to that of the right-hand side, so it does not
    // grow with n.
    EXPECT_LT(std::sqrt(rn / bn), 1e-10) << n;
  }
}

TEST(McSolver, LockHandsOutTicketsAndReleasesOnlyTheHolder) {
  auto eq = record();
  // Zero means free; the 3 from record() would make the first attempt fail.
  eq->lock = 0;
  eq->ticket = 255;
  uint8_t t = 0, u = 0;
  ASSERT_EQ(lockMcEquSys(eq.get(), &t), 1);
  EXPECT_EQ(t, 0u);  // the counter wraps
  EXPECT_EQ(lockMcEquSys(eq.get(), &u), 0);
  // The refused attempt drew no ticket, which is why the next holder gets 1.
  EXPECT_EQ(eq->ticket, 0u);
  EXPECT_EQ(unlockMcEquSys(eq.get(), (uint8_t)(t + 1)), 0);
  EXPECT_EQ(unlockMcEquSys(eq.get(), t), 1);
  EXPECT_EQ(unlockMcEquSys(eq.get(), t), 0);  // not held any more
  ASSERT_EQ(lockMcEquSys(eq.get(), &u), 1);
  EXPECT_EQ(u, 1u);
}

}  // namespace
