// The command line's own cases, beside the table every front end shares
// (tests/cases/calculator_cases.h): each runs both answers, `payment` with
// the principal and `principal` with the instalment, the other three
// arguments alike. The worked examples, range edges and number forms once
// more, and the texts the fields read leniently but the command line
// refuses.
#pragma once

namespace tovel::test::local {

struct CommandCase {
  const char* name;
  const char* principal;    // 1000
  const char* rate;         // 1001
  const char* per_year;     // 1002
  const char* count;        // 1003
  const char* installment;  // 1004
};

inline constexpr CommandCase kCommandCases[] = {
    // The level-payment examples: b = 1.01, the cents of the total not
    // 12 times the instalment's, the plain and the zero rate.
    {"two_repayments", "100", "12", "12", "2", "50"},
    {"total_from_unrounded_installment", "100", "6", "12", "12", "8.61"},
    {"thirty_years", "100", "12", "12", "360", "1"},
    {"zero_rate_exact", "120", "0", "12", "12", "10"},
    {"zero_rate_thirds", "100", "0", "12", "3", "33.333333333333336"},
    {"one_repayment", "100", "12", "12", "1", "101"},
    // 53-bit significands: 64-bit ones would give 925.875 and show 925.88.
    {"double_precision_shows", "12345", "15", "2", "1000", "925.87"},
    // The compound factor at the edge of the double range, and past it.
    {"range_edge_finite", "100", "12", "12", "71332", "1"},
    {"range_edge_overflow", "100", "12", "12", "71333", "1"},
    {"wide_range_principal", "100", "12", "12", "80000", "1"},
    // Degenerate inputs the dialog shows as 1.#J / -1.#J.
    {"no_repayments", "100", "12", "12", "0", "50"},
    {"no_per_year", "100", "12", "0", "1", "50"},
    {"no_per_year_zero_rate", "100", "0", "0", "2", "50"},
    {"zero_principal_no_repayments", "0", "12", "12", "0", "0"},
    {"per_year_product_beyond_int32", "100", "12", "42949673", "2", "50"},
    // Counts the loop must run in full, or can stop early in.
    {"largest_count_zero_rate", "100", "0", "12", "2147483647", "1"},
    {"largest_count_fast_rate", "100", "1000", "1", "2147483647", "1"},
    // Number forms.
    {"exponent_letters", "1d3", "1D-2", "12", "12", "5E1"},
    {"signs_and_bare_points", "+100.", "-.5", "+12", "24", "-0"},
    {"leading_zeros", "000100", "012", "012", "0002", "050"},
    {"negative_amounts", "-100", "12", "12", "2", "-50"},
    {"beyond_double_range", "1e400", "12", "12", "2", "-1e400"},
    {"below_double_range", "1e-400", "12", "12", "2", "4.9e-324"},
    {"cent_ties", "0.125", "0", "1", "1", "2.675"},
    {"largest_double", "1.7976931348623157e308", "0", "1", "1", "1.7976931348623157e308"},
    // Texts the fields read leniently and the command line refuses.
    {"negative_count", "100", "12", "12", "-3", "50"},
    {"negative_per_year", "100", "12", "-12", "2", "50"},
    {"grouping_comma", "1,000", "12", "12", "2", "1,000"},
    {"blank_before", " 100", "12", "12", "2", "50"},
    {"percent_sign", "100", "12.5%", "12", "2", "50"},
    {"decimal_count", "100", "12", "12", "12.9", "50"},
    {"all_empty", "", "", "", "", ""},
    {"word_for_infinity", "inf", "12", "12", "2", "inf"},
    {"full_width_digits", "\xEF\xBC\x91\xEF\xBC\x92", "12", "12", "2", "50"},
    {"count_beyond_int32", "100", "12", "12", "2147483648", "50"},
};

}  // namespace tovel::test::local
