// How every number of a data output is written (CSV, JSON, xlsx); the printed
// figures round on the same digits.
#include "platform/core/DataNumber.h"

#include <gtest/gtest.h>

#include <cmath>

using velka::DataNumber;
using velka::NumberKind;

TEST(DataNumber, RoundsMoneyToCentsAndPercentagesToFourDecimalsAsTheNumberReads)
{
    const struct {
        double value;
        NumberKind kind;
        const char* text;
        double rounded;
    } cases[] = {
        {0.01 + 40.05, NumberKind::Money, "40.06", 40.06},      // 40.059999999999995
        {0.1 + 0.2, NumberKind::Money, "0.30", 0.3},            // 0.30000000000000004
        {0.3 - (0.1 + 0.2), NumberKind::Money, "0.00", 0.0},    // never "-0.00"
        {-0.004, NumberKind::Money, "0.00", 0.0},
        {2.675, NumberKind::Money, "2.68", 2.68},               // stored as 2.67499999999999982
        {-1.005, NumberKind::Money, "-1.01", -1.01},            // half away from zero
        {1234567.891, NumberKind::Money, "1234567.89", 1234567.89},
        {1e20, NumberKind::Money, "100000000000000000000.00", 1e20},
        {38853.378 - 38291.913, NumberKind::Money, "561.47", 561.47},   // 561.464999999993: a half, less noise
        {561.46499999, NumberKind::Money, "561.46", 561.46},            // real digits below the half
        {8877888.0, NumberKind::Money, "8877888.00", 8877888},          // large amounts gain no cent
        {1234567.8849, NumberKind::Money, "1234567.88", 1234567.88},
        {99999999.995, NumberKind::Money, "100000000.00", 1e8},
        {0, NumberKind::Money, "0.00", 0.0},
        {100.0 / 3, NumberKind::Percent, "33.3333", 33.3333},
        {100, NumberKind::Percent, "100.0000", 100},
        {-0.00001, NumberKind::Percent, "0.0000", 0.0},
        {0.01 + 40.05, NumberKind::Plain, "40.059999999999995", 0.01 + 40.05},
        {7, NumberKind::Plain, "7", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DataNumber n = velka::dataNumber(c.value, c.kind);
        EXPECT_EQ(n.text.toStdString(), c.text);
        EXPECT_EQ(n.value, c.rounded);
        EXPECT_FALSE(std::signbit(n.value) && n.value == 0) << "no negative zero";
        EXPECT_EQ(n.decimals, c.kind == NumberKind::Money ? 2 : c.kind == NumberKind::Percent ? 4 : -1);
    }
}

// Every exponent is read to its end, whatever the buffer held before.
TEST(DataNumber, RoundedDigitsReadEveryMagnitude)
{
    for (int exponent = -10; exponent <= 12; ++exponent) {
        SCOPED_TRACE(exponent);
        const double value = 1.25 * std::pow(10.0, exponent);
        const std::string digits = velka::roundedDigits(value, 2);
        const size_t expected = exponent + 2 >= 0 ? static_cast<size_t>(exponent + 3) : 3u;
        EXPECT_EQ(digits.size(), std::max<size_t>(expected, 3u)) << digits;
    }
}
