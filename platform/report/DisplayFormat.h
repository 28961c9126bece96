#pragma once
// Display formats of the report elements, in the notation the layouts use:
// numbers as "#,0.00;-#,0.00" (positive;negative;zero sections, '0' a digit
// always shown, '#' a digit shown when significant, ',' thousands separators,
// '.' the decimal point, anything else literal) and dates as "dd/mm/yyyy hh:nn"
// (d, m, y, h, n for minutes, s; "m" after "h" is minutes as well). Output uses
// the library's separators (velka::formatSettings()).
//
// A number is rounded to the decimals of its format before the section is
// chosen, so a value that rounds to zero never prints as "-0,00".
#include "platform/core/DataNumber.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace velka::report {

class DisplayFormat {
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString& pattern);

    const QString& pattern() const { return m_pattern; }
    bool isEmpty() const { return m_pattern.isEmpty(); }
    // The pattern names date or time parts (and no digit placeholders).
    bool isDateFormat() const { return m_isDate; }

    // The text of a value: numbers, dates (QDate, QDateTime, or a text in the
    // database's date form), texts as they are. Null gives an empty text.
    QString format(const QVariant& value) const;
    QString formatNumber(double value) const;
    QString formatDateTime(const QDateTime& value) const;
    QString formatDateTime(const QDate& date, const QTime& time) const;

    // True when the value shows as zero in this format (rounded to its decimals);
    // without a number format, only an exact zero is zero.
    bool isZero(double value) const;
    // A value counts as a number (numeric types, or a text that reads as one).
    static bool toNumber(const QVariant& value, double& out);

private:
    struct Section {
        bool empty = true;
        QString prefix;
        QString suffix;
        int minInt = 0;
        int minDec = 0;
        int maxDec = 0;
        bool thousands = false;
    };
    static Section parseSection(const QString& text);
    QString applySection(const Section& section, double magnitude, bool minus) const;

    QString m_pattern;
    bool m_isDate = false;
    std::vector<Section> m_sections; // up to three
};

// The rounding of every printed figure (platform/core/DataNumber.h).
using velka::roundedDigits;

} // namespace velka::report
