/*
 * Converts dates and numbers to and from text through one shared settings object, which is read on
 * each call, so a change affects later conversions at once.
 */
#include "platform/core/FormatSettings.h"

#include <cmath>

namespace velka {

FormatSettings& formatSettings()
{
    static FormatSettings settings;
    return settings;
}

QString dateToStr(const QDate& d)
{
    return d.toString(formatSettings().shortDateFormat);
}

QString floatToStr(double value)
{
    // Fifteen significant digits, as a 64-bit float prints without noise.
    QString text = QString::number(value, 'g', 15);
    // Rounding to 15 digits can carry a value just below 1e15 into exponent form; it is written
    // again in plain digits.
    if (text.contains(QLatin1Char('e')) && std::fabs(value) < 1e15 && std::fabs(value) >= 1e-4)
        text = QString::number(value, 'f', 15 - static_cast<int>(std::floor(std::log10(std::fabs(value)))) - 1);
    return text.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
}

double strToFloat(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    // Thousands separators are not removed: with the default settings "1.234,5" becomes "1.234.5"
    // and fails, giving 0.
    t.replace(formatSettings().decimalSeparator, QLatin1Char('.'));
    bool converted = false;
    const double v = t.toDouble(&converted);
    if (ok)
        *ok = converted && !t.isEmpty();
    return converted ? v : 0.0;
}

} // namespace velka
