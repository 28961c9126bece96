// Display formats with the library's pt-BR separators.
#include "platform/report/DisplayFormat.h"

#include <gtest/gtest.h>

using velka::report::DisplayFormat;

namespace {

struct FormatCase {
    const char* pattern;
    QVariant value;
    const char* expected;
};

} // namespace

TEST(DisplayFormat, FormatsNumbersAndDates)
{
    const QDateTime when(QDate(2024, 1, 5), QTime(9, 7, 3));
    const FormatCase cases[] = {
        {"#,0.00;-#,0.00", 1234567.891, "1.234.567,89"},
        {"#,0.00;-#,0.00", -1234.5, "-1.234,50"},
        {"#,0.00;-#,0.00", 0.0, "0,00"},
        // Rounding happens before the sign is chosen: no "-0,00".
        {"#,0.00;-#,0.00", -0.004, "0,00"},
        {"#,0.00;(#,0.00)", -0.001, "0,00"},
        {"#,0.00;(#,0.00)", -1234.5, "(1.234,50)"},
        {"#,0.00;(#,0.00)", 999.995, "1.000,00"},
        {"#,0.00;(#,0.00)", -999.995, "(1.000,00)"},
        // Half away from zero on the value as written, not on its binary neighbour.
        {"#,0.00;-#,0.00", 2.675, "2,68"},
        {"#,0.00;-#,0.00", 1.005, "1,01"},
        {"0.00 %", 12.3456, "12,35 %"},
        {"0.00 %", 100.0, "100,00 %"},
        {"0.00 %", -0.001, "0,00 %"},
        {"#,##0.##", 1234.5, "1.234,5"},
        {"#,##0.##", 1234.0, "1.234"},
        {"000", 7.0, "007"},
        {"#,0.00;-#,0.00;zero", 0.001, "zero"},
        {"dd/mm/yyyy", when, "05/01/2024"},
        {"dd/mm/yyyy hh:nn", when, "05/01/2024 09:07"},
        {"d/m/yy h:mm:ss", when, "5/1/24 9:07:03"},
        {"dd/mm/yyyy", QDate(2023, 12, 31), "31/12/2023"},
        // Dates as the embedded database delivers them.
        {"dd/mm/yyyy", QStringLiteral("2024-02-29 00:00:00"), "29/02/2024"},
        // Numbers kept as text by a query still take the number format.
        {"#,0.00;-#,0.00", QStringLiteral("-2500.5"), "-2.500,50"},
        // No format: texts as they are, integers plain, nulls empty.
        {"", QStringLiteral("ABC"), "ABC"},
        {"", qint64(42), "42"},
        {"#,0.00;-#,0.00", QVariant(), ""},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(DisplayFormat(QString::fromUtf8(c.pattern)).format(c.value), QString::fromUtf8(c.expected))
            << "pattern \"" << c.pattern << "\" value " << c.value.toString().toStdString();
    }
}

TEST(DisplayFormat, ZeroIsJudgedAfterRounding)
{
    const DisplayFormat money(QStringLiteral("#,0.00;-#,0.00"));
    EXPECT_TRUE(money.isZero(0.0));
    EXPECT_TRUE(money.isZero(-0.004));
    EXPECT_FALSE(money.isZero(0.005));
    EXPECT_TRUE(DisplayFormat().isZero(0.0));
    EXPECT_FALSE(DisplayFormat().isZero(1e-9));
}
