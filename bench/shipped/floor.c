/* The floor of the discount loop: the plain double chain "S += B; B *= b",
 * one dependent multiplication per pass, for the same b and the same number of
 * passes as a case of bench/shipped/run.mjs. Built by that script with several
 * compilers and options for each target; the fastest build is the floor.
 *
 * As a program: floor RATE PER-YEAR COUNT, with b = RATE / (PER-YEAR * 100) + 1
 * as tovel-calc computes it; prints S and B, so that no pass can be left out.
 * For the page's engine (TOVEL_FLOOR_REACTOR): the exported function
 * tovel_floor_chain(b, count), which returns S + B.
 *
 * B starts at the power of two that keeps it in the middle of the normal range
 * over the count's passes (B = 1 where it stays near 1): a chain that
 * overflows or falls into subnormal numbers would measure the processor's
 * special-value or subnormal arithmetic (subnormal products cost x86 two
 * orders of magnitude more time), not the multiplication the loop is bound by.
 */
#include <math.h>

static double StartFactor(double b, int count) {
  const double growth = (double)count * log2(fabs(b));
  double half = -growth / 2;
  if (!(half > -1000)) {
    half = -1000;
  }
  if (half > 1000) {
    half = 1000;
  }
  return fabs(growth) < 900 ? 1.0 : ldexp(1.0, (int)half);
}

/* Out of line, so that every build times the same thing: the chain as one
 * call of `count` passes. */
__attribute__((noinline)) static double Chain(double b, int count, double* factor) {
  double s = 0;
  double f = StartFactor(b, count);
  for (int i = 0; i < count; ++i) {
    s += f;
    f *= b;
  }
  *factor = f;
  return s;
}

#ifdef TOVEL_FLOOR_REACTOR

__attribute__((export_name("tovel_floor_chain"))) double TovelFloorChain(double b, int count) {
  double f;
  const double s = Chain(b, count, &f);
  return s + f;
}

#else

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: floor RATE PER-YEAR COUNT\n");
    return 2;
  }
  const double rate = strtod(argv[1], NULL);
  const int per_year = atoi(argv[2]);
  const int count = atoi(argv[3]);
  const double b = rate / ((double)per_year * 100.0) + 1.0;
  double f;
  const double s = Chain(b, count, &f);
  printf("%.17g\n%.17g\n", s, f);
  return 0;
}

#endif
