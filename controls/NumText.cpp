#include "controls/NumText.h"

#include "platform/core/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velka::controls {

namespace {

// A double holds 15 significant decimal digits reliably; digits shown beyond
// that are binary noise, so they are written as zeros instead.
constexpr int kSignificantDigits = 15;
// Fixed notation is used up to this many integer digits, scientific beyond.
constexpr int kPrecision = 20;

struct Digits {
    bool negative = false;
    QString integer;  // at least one digit
    QString fraction; // exactly `decimals` digits
    QString scientific; // set instead of the two above for very large values
};

Digits splitDigits(double value, int decimals)
{
    Digits d;
    if (!std::isfinite(value)) {
        d.scientific = QString::number(value);
        return d;
    }
    const double a = std::fabs(value);
    // Exponent of the leading significant digit (0 for values below 1e-300 too).
    const int exponent = a == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(a)));
    if (exponent + 1 > kPrecision) {
        d.negative = value < 0;
        d.scientific = QString::number(a, 'E', kSignificantDigits - 1);
        return d;
    }
    QString text;
    if (exponent + 1 + decimals <= kSignificantDigits) {
        text = QString::number(a, 'f', decimals);
    } else {
        // More digits asked for than the value carries: take its 15 significant
        // digits and pad with zeros (only padding is needed, never rounding,
        // because the shown digits outnumber the significant ones).
        const QString e = QString::number(a, 'e', kSignificantDigits - 1); // d.dddde+XX
        QString digits = e.left(1) + e.mid(2, kSignificantDigits - 1);
        int pointPos = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt() + 1;
        if (pointPos <= 0) {
            digits.prepend(QString(1 - pointPos, QLatin1Char('0')));
            pointPos = 1;
        }
        if (pointPos > digits.size())
            digits.append(QString(pointPos - digits.size(), QLatin1Char('0')));
        QString frac = digits.mid(pointPos);
        frac = frac.leftJustified(decimals, QLatin1Char('0'), true);
        text = digits.left(pointPos);
        if (decimals > 0)
            text += QLatin1Char('.') + frac;
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    d.integer = dot < 0 ? text : text.left(dot);
    d.fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // A value that rounds to zero prints without a sign ("0,00", never "-0,00").
    bool zero = true;
    for (const QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            zero = false;
    d.negative = value < 0 && !zero;
    return d;
}

QString join(const Digits& d, const QString& integer)
{
    QString out;
    if (d.negative)
        out += QLatin1Char('-');
    if (!d.scientific.isEmpty()) {
        QString s = d.scientific;
        return out + s.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    }
    out += integer;
    if (!d.fraction.isEmpty())
        out += formatSettings().decimalSeparator + d.fraction;
    return out;
}

} // namespace

double numTextToValue(const QString& text)
{
    const QChar separator = formatSettings().decimalSeparator;
    std::string digits = "0";
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c.toLatin1();
        } else if (c == separator && !separatorSeen) {
            digits += '.';
            separatorSeen = true;
        }
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    Q_UNUSED(end);
    if (ec == std::errc::result_out_of_range) {
        // A digit string too long for a double: huge when it has an integer part, else tiny.
        const auto point = digits.find('.');
        const std::string integer = digits.substr(0, point);
        value = integer.find_first_not_of('0') != std::string::npos ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (digits != "0" && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value;
}

QString formatFixed(double value, int decimals)
{
    const Digits d = splitDigits(value, decimals);
    return join(d, d.integer);
}

QString formatWithThousands(double value, int decimals)
{
    const Digits d = splitDigits(value, decimals);
    QString grouped;
    const qsizetype n = d.integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += formatSettings().thousandSeparator;
        grouped += d.integer.at(i);
    }
    return join(d, grouped);
}

} // namespace velka::controls
