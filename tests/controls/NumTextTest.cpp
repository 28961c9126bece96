#include "controls/NumText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velka::controls;

TEST(NumText, TextToValue)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"1.234,56", 1234.56},   // thousands dot skipped, comma is the separator
        {"-12,5", -12.5},
        {"-0", 0},
        {"12-5", 125},           // a minus anywhere but first is ignored
        {"--3", -3},
        {"1,2,3", 1.23},         // later separators are skipped
        {",5", 0.5},
        {"5,", 5},
        {" 7 a", 7},
        {"-", 0},
        {"abc", 0},
        {"1 234", 1234},
        {"0000012", 12},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(numTextToValue(QString::fromUtf8(c.text)), c.value) << c.text;
    // "-0,00" reads as a negative zero, which must still show without a sign.
    EXPECT_EQ(formatFixed(numTextToValue(QStringLiteral("-0,00")), 2), QStringLiteral("0,00"));
}

TEST(NumText, HugeDigitStringsStillConvert)
{
    EXPECT_TRUE(std::isinf(numTextToValue(QString(400, QLatin1Char('9')))));
    EXPECT_EQ(numTextToValue(QStringLiteral("0,") + QString(400, QLatin1Char('0')) + QStringLiteral("1")), 0.0);
}

TEST(NumText, Formatting)
{
    struct Case {
        double value;
        int decimals;
        const char* fixed;
        const char* grouped;
    };
    const Case cases[] = {
        {0, 2, "0,00", "0,00"},
        {1234.5, 2, "1234,50", "1.234,50"},
        {-1234567.891, 0, "-1234568", "-1.234.568"},
        {999.995, 2, "1000,00", "1.000,00"},
        {-0.001, 2, "0,00", "0,00"},    // no "-0,00"
        {123, 0, "123", "123"},
        {1234, 0, "1234", "1.234"},
        {100000, 1, "100000,0", "100.000,0"},
        {0.1, 20, "0,10000000000000000000", "0,10000000000000000000"}, // no binary noise
        {12345678901234567.0, 2, "12345678901234600,00", "12.345.678.901.234.600,00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatFixed(c.value, c.decimals), QString::fromUtf8(c.fixed)) << c.value;
        EXPECT_EQ(formatWithThousands(c.value, c.decimals), QString::fromUtf8(c.grouped)) << c.value;
    }
    // Beyond 20 integer digits fixed notation gives way to the scientific one.
    EXPECT_TRUE(formatFixed(1e25, 2).contains(QLatin1Char('E')));
}
