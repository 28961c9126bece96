#pragma once
// Decimal rounding of binary floating-point amounts, and the one rule by which
// every data output (CSV, JSON, xlsx) writes a number.
//
// Amounts reach us as doubles: 0.01 + 40.05 is 40.059999999999995 there, 2.675 is
// 2.67499999999999982, and 38853.378 - 38291.913 is 561.464999999993. Oracle's
// decimal NUMBER (and the server engine's numeric) has none of that noise: it
// rounds those to 40.06, 2.68 and 561.47. So a value that falls short of a half at
// the rounding place by no more than representation noise (roundingNoise) counts
// as that half, and goes away from zero. The embedded database's ROUND and TRUNC
// follow the same rule, so a figure compares in SQL as it prints.
#include "platform/core/CoreExport.h"

#include <QString>

#include <string>

namespace velka {

// How far from a rounding boundary a value may lie and still count as on it, in
// units of the last decimal kept, for a value of |scaled| such units: a ten-millionth
// of a unit (the noise of amounts of ordinary size, and of their differences), plus
// a few ulps of the value itself; never a quarter of a unit or more. Sub-unit digits
// that a real amount carries (rates of up to six decimals times cents) lie further
// from a half than that.
VELKA_CORE_EXPORT double roundingNoise(double scaled);

// Rounds |value| half away from zero at `decimals` places (0 to 18), a half up to
// roundingNoise. Returns the digits of the rounded integer value * 10^decimals, at
// least decimals + 1 of them ("4006" for 40.059999999999995 at 2; "000" for 0 at 2).
// Infinite and NaN magnitudes give zeros.
VELKA_CORE_EXPORT std::string roundedDigits(double magnitude, int decimals);

// What a number of a data output stands for.
enum class NumberKind {
    Plain,   // written as it is (codes, keys, quantities)
    Money,   // rounded to cents
    Percent, // rounded to kPercentDecimals places
};

inline constexpr int kMoneyDecimals = 2;
inline constexpr int kPercentDecimals = 4;

struct DataNumber {
    double value = 0;  // the rounded value (the double nearest to text); never -0
    int decimals = -1; // decimals of the kind; -1 for Plain
    QString text;      // decimal text with '.' and exactly `decimals` decimals, no
                       // thousands separator; "-" only before a non-zero value.
                       // Plain: the shortest text that reads back as the value.
};

// The written form of a number of a data output. Money and Percent round half away
// from zero as roundedDigits does; a value that rounds to zero is
// written 0 ("0.00", never "-0.00"). Non-finite values: value as given, text
// "nan"/"inf"/"-inf". Never throws.
VELKA_CORE_EXPORT DataNumber dataNumber(double value, NumberKind kind);

} // namespace velka
