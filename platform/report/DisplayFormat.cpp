/*
 * Formats database values as text by a pattern that is either a date pattern or up to three number
 * sections: positive, negative and zero. The constructor decides which and parses the sections
 * once; format() then chooses a path by the type of the value. Numbers go through formatNumber,
 * which picks a section, and applySection, which builds the text; dates are formatted by walking
 * the pattern itself. Separators are read from the format settings on each call, so they are not
 * fixed when the pattern is parsed.
 */
#include "platform/report/DisplayFormat.h"

#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace velka::report {

namespace {

// Sunday comes first because the tables are indexed by dayOfWeek() % 7, and Qt numbers Monday 1 to
// Sunday 7, so Sunday becomes 0.
const std::array<const char*, 7> kShortDays = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const std::array<const char*, 7> kLongDays = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                               "quinta-feira", "sexta-feira", "sábado"};
const std::array<const char*, 12> kShortMonths = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                  "jul", "ago", "set", "out", "nov", "dez"};
const std::array<const char*, 12> kLongMonths = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                                 "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};

bool isDateLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 'z': case 'c': case 't':
        return true;
    default:
        return false;
    }
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

QString dateTimeText(const QDate& d, const QTime& t)
{
    QString text = velka::dateToStr(d);
    // Midnight counts as "no time": a value at 00:00:00 prints as the date alone.
    if (t.isValid() && t != QTime(0, 0))
        text += QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
    return text;
}

} // namespace

DisplayFormat::DisplayFormat(const QString& pattern) : m_pattern(pattern)
{
    // Split into sections at ';' outside quotes, and tell dates from numbers.
    QStringList parts;
    QString current;
    QChar quote;
    bool digitPlaceholder = false;
    bool dateLetter = false;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            // The quotes stay in the part, since parseSection needs them to tell literals from
            // placeholders.
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
            continue;
        }
        if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            digitPlaceholder = true;
        else if (isDateLetter(c))
            dateLetter = true;
        current += c;
    }
    parts << current;
    // A digit placeholder outweighs date letters: "0 dias" is a number format although it holds d
    // and s, while "dd/mm/yyyy" is a date. Unquoted letters without 0 or # can therefore make a
    // pattern a date.
    m_isDate = dateLetter && !digitPlaceholder;
    // For a date or an empty pattern m_sections stays empty, which the other methods take to mean
    // "no number format". Sections after the third are ignored.
    if (!m_isDate && !pattern.isEmpty()) {
        for (qsizetype i = 0; i < parts.size() && i < 3; ++i)
            m_sections.push_back(parseSection(parts[i]));
    }
}

// Reads one section into its prefix, digit counts and suffix. "R$ #,##0.00" gives the prefix "R$
// ", thousands on, one required integer digit and two required decimals.
DisplayFormat::Section DisplayFormat::parseSection(const QString& text)
{
    Section s;
    bool seenDigit = false;
    bool afterPoint = false;
    QString pending;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Without a closing quote the rest of the section is literal.
            const qsizetype close = text.indexOf(c, i + 1);
            const QString literal = text.mid(i + 1, close < 0 ? -1 : close - i - 1);
            (seenDigit ? pending : s.prefix) += literal;
            i = close < 0 ? text.size() : close;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            s.empty = false;
            pending.clear(); // literals between digit placeholders are not kept
            if (afterPoint) {
                ++s.maxDec;
                // A 0 also makes the decimals before it required: "0.0#" requires one of two
                // decimals, "0.#0" requires both.
                if (c == QLatin1Char('0'))
                    s.minDec = s.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++s.minInt;
            }
            continue;
        }
        // One comma anywhere before the point turns on grouping by threes; its position does not
        // matter and it is not printed. After the point a comma is ordinary text.
        if (c == QLatin1Char(',') && !afterPoint) {
            s.thousands = true;
            continue;
        }
        if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            s.empty = false;
            continue;
        }
        (seenDigit ? pending : s.prefix) += c;
    }
    // Only text after the last placeholder is left in pending, so "0 kg" ends with " kg".
    s.suffix = pending;
    if (!seenDigit && !s.prefix.isEmpty())
        s.empty = false; // a section of literals only still prints its literals
    return s;
}

QString DisplayFormat::applySection(const Section& s, double magnitude, bool minus) const
{
    const FormatSettings& fs = formatSettings();
    const std::string digits = roundedDigits(magnitude, s.maxDec);
    // The digits come as one run without a point, the last maxDec of them decimals: 1234.5 with
    // two decimals is "123450", split into "1234" and "50".
    const size_t intLen = digits.size() - static_cast<size_t>(s.maxDec);
    std::string intPart = digits.substr(0, intLen);
    std::string frac = digits.substr(intLen);
    // Leading zeros beyond the required integer digits go.
    size_t firstSignificant = intPart.find_first_not_of('0');
    // The integer part of a value below 1 becomes empty, and minInt decides whether a zero
    // returns: 0.5 prints a leading 0 with "0.0" but none with "#.0".
    if (firstSignificant == std::string::npos)
        intPart.clear();
    else
        intPart.erase(0, firstSignificant);
    if (static_cast<int>(intPart.size()) < s.minInt)
        intPart.insert(0, static_cast<size_t>(s.minInt) - intPart.size(), '0');
    // Only zeros beyond the required decimals go: with "0.0##", 1.5 has the decimals "500" and
    // keeps "5".
    while (static_cast<int>(frac.size()) > s.minDec && !frac.empty() && frac.back() == '0')
        frac.pop_back();

    QString out;
    out.reserve(static_cast<qsizetype>(intPart.size() + frac.size() + 8));
    // The sign goes before the prefix, as in "-R$ 5".
    if (minus)
        out += QLatin1Char('-');
    out += s.prefix;
    const int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        out += QLatin1Char(intPart[static_cast<size_t>(i)]);
        const int left = n - 1 - i;
        // Counts the digits still to come: in "1234" three are left after the 1, so the separator
        // follows it.
        if (s.thousands && left > 0 && left % 3 == 0)
            out += fs.thousandSeparator;
    }
    // No separator is printed when no decimals are left: 3 with "0.##" is "3".
    if (!frac.empty()) {
        out += fs.decimalSeparator;
        out += QLatin1String(frac.data(), static_cast<qsizetype>(frac.size()));
    }
    out += s.suffix;
    return out;
}

QString DisplayFormat::formatNumber(double value) const
{
    // Date patterns land here too, because they have no sections; the number is then converted to
    // a date and time.
    if (m_sections.empty() || (m_sections[0].empty && m_sections.size() == 1)) {
        if (m_isDate) {
            const QDateTime dt = fromDateTimeValue(value);
            return formatDateTime(dt.date(), dt.time());
        }
        return floatToStr(value);
    }
    const bool negative = value < 0;
    const Section* section = &m_sections[0];
    bool minus = negative;
    if (negative && m_sections.size() >= 2 && !m_sections[1].empty) {
        section = &m_sections[1];
        // The negative section shows the sign in its own way, such as with parentheses, so no
        // minus is added. If that section is empty, the first one is used with a minus.
        minus = false;
    }
    const double magnitude = std::fabs(value);
    // Rounding comes before the choice of the zero section: -0.004 with "0.00;(0.00)" rounds to
    // zero and prints through the first section, without sign or parentheses.
    const std::string digits = roundedDigits(magnitude, section->maxDec);
    if (digits.find_first_not_of('0') == std::string::npos) {
        // Zero after rounding: never signed.
        if (m_sections.size() >= 3 && !m_sections[2].empty)
            return applySection(m_sections[2], 0.0, false);
        return applySection(m_sections[0], 0.0, false);
    }
    return applySection(*section, magnitude, minus);
}

bool DisplayFormat::isZero(double value) const
{
    if (m_sections.empty())
        return value == 0.0;
    // The same choice of section as in formatNumber, so that a value rounding to zero is judged
    // with the decimals it would print: 0.004 is zero for "0.00". Without sections only an exact 0
    // counts.
    const Section& s = (value < 0 && m_sections.size() >= 2 && !m_sections[1].empty) ? m_sections[1] : m_sections[0];
    const std::string digits = roundedDigits(std::fabs(value), s.maxDec);
    return digits.find_first_not_of('0') == std::string::npos;
}

QString DisplayFormat::formatDateTime(const QDateTime& dt) const
{
    if (!dt.isValid())
        return {};
    return formatDateTime(dt.date(), dt.time());
}

// Dates are formatted from their parts: a local QDateTime would look the time
// zone up on every call.
QString DisplayFormat::formatDateTime(const QDate& d, const QTime& time) const
{
    if (!d.isValid())
        return {};
    // A missing time is taken as midnight; only an invalid date gives an empty text.
    const QTime t = time.isValid() ? time : QTime(0, 0);
    if (!m_isDate)
        return dateTimeText(d, t);
    const FormatSettings& fs = formatSettings();
    QString out;
    const QString& p = m_pattern;
    // Tells minutes from months: in "hh:mm" the m follows an hour and means minutes, in "dd/mm" it
    // means the month. Separators such as ':' leave the flag set, and most other fields clear it.
    bool lastWasHour = false;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = p.indexOf(c, i + 1);
            out += p.mid(i + 1, close < 0 ? -1 : close - i - 1);
            // Moves past the closing quote itself, as the continue skips the step at the end of
            // the loop.
            i = close < 0 ? p.size() : close + 1;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype run = 1;
        // Repeats count regardless of case, so "DD" works like "dd".
        while (i + run < p.size() && p[i + run].toLower() == lc)
            ++run;
        switch (lc.unicode()) {
        case 'd':
            if (run == 1) out += QString::number(d.day());
            else if (run == 2) out += twoDigits(d.day());
            else if (run == 3) out += QString::fromUtf8(kShortDays[static_cast<size_t>(d.dayOfWeek() % 7)]);
            else if (run == 4) out += QString::fromUtf8(kLongDays[static_cast<size_t>(d.dayOfWeek() % 7)]);
            else out += velka::dateToStr(d);
            lastWasHour = false;
            break;
        case 'm':
            // Three or more m's are a month name even after an hour.
            if (lastWasHour && run <= 2) {
                out += run == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            } else if (run == 1) {
                out += QString::number(d.month());
            } else if (run == 2) {
                out += twoDigits(d.month());
            } else if (run == 3) {
                out += QString::fromUtf8(kShortMonths[static_cast<size_t>(d.month() - 1)]);
            } else {
                out += QString::fromUtf8(kLongMonths[static_cast<size_t>(d.month() - 1)]);
            }
            lastWasHour = false;
            break;
        case 'y':
            // Up to two letters give the year within its century, 2007 as "07"; three or more give
            // four digits.
            out += run <= 2 ? twoDigits(d.year() % 100) : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            lastWasHour = false;
            break;
        case 'h':
            out += run == 1 ? QString::number(t.hour()) : twoDigits(t.hour());
            lastWasHour = true;
            break;
        case 'n':
            out += run == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            lastWasHour = false;
            break;
        case 's':
            out += run == 1 ? QString::number(t.second()) : twoDigits(t.second());
            lastWasHour = false;
            break;
        case 'z':
            out += run >= 3 ? QString::number(t.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(t.msec());
            break;
        case 'c':
            out += dateTimeText(d, t);
            break;
        case 't':
            out += t.toString(run >= 2 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
            break;
        case '/':
            // The pattern's slash stands for the date separator: it prints as '-' when the short
            // date format in the settings has no '/'.
            for (qsizetype k = 0; k < run; ++k)
                out += fs.shortDateFormat.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-');
            break;
        default:
            out += p.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

// Returns false when the value is no number, and `out` must not be used then: a string that fails
// to parse has already set it to 0.
bool DisplayFormat::toNumber(const QVariant& value, double& out)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        out = value.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        out = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

QString DisplayFormat::format(const QVariant& value) const
{
    // Null prints as nothing, distinct from 0, whatever the pattern.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A number pattern does not apply to dates; they fall back to the short date form.
        return m_isDate ? formatDateTime(value.toDate(), QTime(0, 0)) : velka::dateToStr(value.toDate());
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case QMetaType::QString: {
        const QString text = value.toString();
        if (m_isDate) {
            // The database's form: 'YYYY-MM-DD', optionally followed by ' HH:MM[:SS]' or 'T...'.
            const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
            // Text that does not start with a date is shown unchanged.
            if (!d.isValid())
                return text;
            QTime t(0, 0);
            if (text.size() > 11) {
                // Skips the character after the date, so a blank and a 'T' both work. For
                // "2024-03-05 14:30" the form with seconds fails and the shorter one gives 14:30;
                // a time that fits neither becomes midnight.
                const QString rest = text.mid(11);
                t = QTime::fromString(rest.left(8), QStringLiteral("HH:mm:ss"));
                if (!t.isValid())
                    t = QTime::fromString(rest.left(5), QStringLiteral("HH:mm"));
            }
            return formatDateTime(d, t.isValid() ? t : QTime(0, 0));
        }
        double n = 0;
        // Text is treated as a number only when there is a number format; otherwise a code such as
        // "00123" keeps its zeros.
        if (!m_sections.empty() && toNumber(value, n))
            return formatNumber(n);
        return text;
    }
    default: {
        double n = 0;
        if (toNumber(value, n)) {
            // Avoids the detour through double, which cannot hold every integer above 2^53
            // exactly.
            if (m_sections.empty() && !m_isDate && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
                return value.toString(); // integers without a format
            return formatNumber(n);
        }
        return value.toString();
    }
    }
}

} // namespace velka::report
