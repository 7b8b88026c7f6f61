// Test oracle: the exact sum of doubles, in decimal fixed point with
// schoolbook digit arithmetic (from the exact decimal expansion of each
// term), rounded to a double at the end by the exact nearest-double
// decision of nearest_double.h. It shares nothing with the binary
// accumulator of the program.
#pragma once

#include <string>
#include <vector>

namespace tovel::test {

class DecimalSum {
 public:
  DecimalSum();
  // Adds a finite double exactly.
  void Add(double v);
  // The exact sum as decimal text, [-]digits.digits.
  std::string Text() const;
  // The double nearest to the exact sum, ties to even.
  double Rounded() const;

 private:
  // Digits of the positive and of the negative terms' sums, most
  // significant first, with a fixed point.
  std::vector<int> positive_;
  std::vector<int> negative_;
};

}  // namespace tovel::test
