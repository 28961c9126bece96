#pragma once
// Decimal rounding of binary floating-point amounts, and the one rule by which
// every data output (CSV, JSON, xlsx) writes a number.
//
// Amounts reach us as doubles: 0.01 + 40.05 is 40.059999999999995 there. Every
// printed or exported figure is rounded on its 15 significant digits, as the
// number reads, so that sum prints as 40.06 and 2.675 as 2.68.
#include "platform/core/CoreExport.h"

#include <QString>

#include <string>

namespace velka {

// Rounds |value| half away from zero at `decimals` places (0 to 18), on its 15
// significant digits. Returns the digits of the rounded integer value * 10^decimals,
// at least decimals + 1 of them ("4006" for 40.059999999999995 at 2; "000" for 0
// at 2). Infinite and NaN magnitudes give zeros.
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
// from zero on the number's 15 significant digits; a value that rounds to zero is
// written 0 ("0.00", never "-0.00"). Non-finite values: value as given, text
// "nan"/"inf"/"-inf". Never throws.
VELKA_CORE_EXPORT DataNumber dataNumber(double value, NumberKind kind);

} // namespace velka
