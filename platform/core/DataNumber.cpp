/*
 * Rounds doubles on their decimal digits and turns them into the text and value of a data output.
 * roundedDigits yields a bare digit string without sign or point; dataNumber cuts it at the
 * decimals, adds both, and reads the value back from that text.
 */
#include "platform/core/DataNumber.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velka {

double roundingNoise(double scaled)
{
    // For 267.5 units the result is about 1e-7; the cap of 0.25 keeps huge values from treating
    // plain fractions as halves.
    return std::min(1e-7 + std::fabs(scaled) * 1e-14, 0.25);
}

std::string roundedDigits(double magnitude, int decimals)
{
    decimals = std::clamp(decimals, 0, 18);
    std::string result;
    if (!std::isfinite(magnitude) || magnitude == 0.0) {
        result.assign(static_cast<size_t>(decimals + 1), '0');
        return result;
    }
    // Seventeen significant digits: the double's value, noise included.
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(magnitude), std::chars_format::scientific, 16);
    (void)ec;
    // buf: d.dddddddddddddddde[+-]xx
    std::string digits;
    const char* p = buf;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    // The exponent ends where to_chars stopped: the buffer holds no terminating NUL.
    int exponent = 0;
    if (p < end)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    // 2.675 at 2 decimals has exponent 0, so keep is 3: "267" is kept and the digits below give
    // about 0.49999999999998. That is within the noise of a half, so the result is "268".
    const int keep = exponent + 1 + decimals; // digits of round(|v| * 10^decimals)

    // The kept digits, and what lies below them as a fraction of one unit of the last.
    double below = 0;
    // The value lies below one unit of the last place. 0.005 at 2 decimals has keep 0 and below
    // 0.5: the empty result rounds up to "1" and is padded to "001".
    if (keep <= 0) {
        below = std::fabs(magnitude) * std::pow(10.0, decimals);
    } else {
        result = digits.substr(0, std::min<size_t>(static_cast<size_t>(keep), digits.size()));
        // Large values run out of significant digits before the rounding place; zeros fill the
        // gap.
        while (static_cast<int>(result.size()) < keep)
            result.push_back('0');
        double weight = 0.1;
        for (size_t i = static_cast<size_t>(keep); i < digits.size(); ++i, weight /= 10)
            below += (digits[i] - '0') * weight;
    }
    const double scaled = std::fabs(magnitude) * std::pow(10.0, decimals);
    if (below >= 0.5 - roundingNoise(scaled)) {
        int i = static_cast<int>(result.size()) - 1;
        for (; i >= 0; --i) {
            if (result[static_cast<size_t>(i)] == '9') {
                result[static_cast<size_t>(i)] = '0';
            } else {
                ++result[static_cast<size_t>(i)];
                break;
            }
        }
        // The carry ran through every digit, or there was none: 9.999 at 2 decimals goes from
        // "999" to "000" to "1000".
        if (i < 0)
            result = std::string(1, '1') + result;
    }
    // At least one integer digit is guaranteed; dataNumber relies on it when it splits the string.
    const size_t width = static_cast<size_t>(decimals + 1);
    if (result.size() < width)
        result = std::string(width - result.size(), '0') + result;
    return result;
}

DataNumber dataNumber(double value, NumberKind kind)
{
    DataNumber n;
    n.value = value;
    if (!std::isfinite(value)) {
        n.text = std::isnan(value) ? QStringLiteral("nan") : value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
        return n;
    }
    if (kind == NumberKind::Plain) {
        if (n.value == 0)
            n.value = 0; // drops the sign of -0
        n.text = QString::number(n.value, 'g', QLocale::FloatingPointShortest);
        return n;
    }
    n.decimals = kind == NumberKind::Money ? kMoneyDecimals : kPercentDecimals;
    const std::string digits = roundedDigits(value, n.decimals);
    // Tested after rounding, so that -0.004 as Money becomes "0.00" without a sign.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    const size_t integerDigits = digits.size() - static_cast<size_t>(n.decimals);
    QString text = QString::fromLatin1(digits.data(), static_cast<qsizetype>(integerDigits));
    text += QLatin1Char('.');
    text += QString::fromLatin1(digits.data() + integerDigits, n.decimals);
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    n.text = text;
    // Read back from the text, so value and text cannot differ.
    n.value = zero ? 0.0 : text.toDouble();
    return n;
}

} // namespace velka
