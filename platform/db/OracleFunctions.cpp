// Oracle's built-in functions with Oracle's rules, as SQLite application-defined
// functions under the names the dialect adapter writes ("ora_" + name).
// Common rules: an empty text result is NULL (Oracle has no empty string);
// dates are text 'YYYY-MM-DD HH:MM:SS'.
#include "platform/db/OracleFunctions.h"

#include "platform/core/DataNumber.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Fields.h"
#include "platform/db/StatementLimits.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <cmath>
#include <exception>
#include <new>
#include <optional>

namespace velka::db {

namespace {

QString textOf(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool isNumber(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

// ORA-01489 for a text result of `bytes` UTF-8 bytes that passes MaxTextBytes: true
// when the error is set.
bool textTooLong(sqlite3_context* ctx, const char* function, qint64 bytes)
{
    if (bytes <= MaxTextBytes)
        return false;
    resultError(ctx, QStringLiteral("ORA-01489: result of %1 is too long (%2 bytes; at most %3)")
                         .arg(QLatin1String(function)).arg(bytes).arg(MaxTextBytes));
    return true;
}

// The UTF-8 bytes of a value as text (a number's digits are few).
qint64 textBytes(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_TEXT || t == SQLITE_BLOB ? sqlite3_value_bytes(v) : 0;
}

// A number from a value, with Oracle's implicit conversion of text.
std::optional<double> numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_NULL:
        return std::nullopt;
    default: {
        bool ok = false;
        const double d = textOf(v).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return d;
    }
    }
}

// Oracle's dates run from -4712 to 9999; the stored form holds years 1 to 9999.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
constexpr qint64 kSecondsPerDay = 86400;

const QString kDateRangeError = QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");

// Oracle's text for a number: its significant digits, no trailing zeros, ".5" for 0.5.
QString numberText(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    QString s = QString::number(d, 'f', std::max(0, 15 - static_cast<int>(std::floor(std::log10(std::fabs(d)))) - 1));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

QString valueText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QString();
    default:
        return textOf(v);
    }
}

void resultNumber(sqlite3_context* ctx, double d)
{
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void resultDate(sqlite3_context* ctx, const QDateTime& dt)
{
    resultText(ctx, dateTimeToDbText(dt));
}

// Oracle's equality of two values for DECODE: NULL matches NULL, numbers compare as numbers.
bool decodeEquals(sqlite3_value* a, sqlite3_value* b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    if (isNumber(a) || isNumber(b)) {
        const auto x = numberOf(a);
        const auto y = numberOf(b);
        return x && y && *x == *y;
    }
    return textOf(a) == textOf(b);
}

// DECODE's comparison alone: the adapter turns DECODE into a CASE over it, so that
// only the chosen result is computed.
void fnDecodeEquals(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, decodeEquals(argv[0], argv[1]) ? 1 : 0);
}

void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 3) {
        resultError(ctx, QStringLiteral("ORA-00938: not enough arguments for function DECODE"));
        return;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (decodeEquals(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (argc % 2 == 0)
        sqlite3_result_value(ctx, argv[argc - 1]);
    else
        sqlite3_result_null(ctx);
}

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

void fnNvl2(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = valueText(argv[0]);
    const qint64 size = s.size();
    auto pos = static_cast<qint64>(numberOf(argv[1]).value_or(0));
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = size + pos + 1;
    if (pos < 1 || pos > size) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 len = size - pos + 1;
    if (argc > 2) {
        const double l = std::floor(numberOf(argv[2]).value_or(0));
        if (l < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        len = std::min<qint64>(len, static_cast<qint64>(l));
    }
    resultText(ctx, s.mid(pos - 1, len));
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (textTooLong(ctx, "REPLACE", textBytes(argv[0])))
        return;
    QString s = valueText(argv[0]);
    const QString search = valueText(argv[1]);
    const QString with = argc > 2 ? valueText(argv[2]) : QString();
    if (!search.isEmpty()) {
        // The result's size before it is made: a short text can grow past any bound.
        const qint64 grows = qint64(with.toUtf8().size()) - qint64(search.toUtf8().size());
        if (grows > 0 && textTooLong(ctx, "REPLACE", textBytes(argv[0]) + s.count(search) * grows))
            return;
        s.replace(search, with);
    }
    resultText(ctx, s);
}

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    qint64 bytes = 0;
    for (int i = 0; i < argc; ++i)
        bytes += textBytes(argv[i]);
    if (bytes > MaxTextBytes) {
        resultError(ctx, QStringLiteral("ORA-01489: result of string concatenation is too long (%1 bytes; at most %2)")
                             .arg(bytes).arg(MaxTextBytes));
        return;
    }
    QString s;
    for (int i = 0; i < argc; ++i)
        s += valueText(argv[i]);
    resultText(ctx, s);
}

QDateTime dateOf(sqlite3_value* v)
{
    if (isNull(v))
        return {};
    return dateTimeFromDbText(textOf(v));
}

// Date masks as statements write them: DD, MM, YYYY, YY, RR, HH24, HH, MI, SS, MON and separators.
struct MaskPart {
    enum Kind { Literal, Day, Month, Year4, Year2, Hour24, Hour12, Minute, Second, MonthName, Fm } kind;
    QString text;
};

std::vector<MaskPart> parseDateMask(const QString& mask)
{
    std::vector<MaskPart> parts;
    const QString m = mask.toUpper();
    int i = 0;
    auto starts = [&](const char* s) { return m.mid(i).startsWith(QLatin1String(s)); };
    while (i < m.size()) {
        if (starts("FM")) { parts.push_back({MaskPart::Fm, {}}); i += 2; }
        else if (starts("YYYY") || starts("SYYYY")) { parts.push_back({MaskPart::Year4, {}}); i += starts("S") ? 5 : 4; }
        else if (starts("RRRR")) { parts.push_back({MaskPart::Year4, {}}); i += 4; }
        else if (starts("YY") || starts("RR")) { parts.push_back({MaskPart::Year2, {}}); i += 2; }
        else if (starts("MONTH")) { parts.push_back({MaskPart::MonthName, {}}); i += 5; }
        else if (starts("MON")) { parts.push_back({MaskPart::MonthName, {}}); i += 3; }
        else if (starts("MM")) { parts.push_back({MaskPart::Month, {}}); i += 2; }
        else if (starts("MI")) { parts.push_back({MaskPart::Minute, {}}); i += 2; }
        else if (starts("DD")) { parts.push_back({MaskPart::Day, {}}); i += 2; }
        else if (starts("HH24")) { parts.push_back({MaskPart::Hour24, {}}); i += 4; }
        else if (starts("HH12") || starts("HH")) { parts.push_back({MaskPart::Hour12, {}}); i += starts("HH12") ? 4 : 2; }
        else if (starts("SS")) { parts.push_back({MaskPart::Second, {}}); i += 2; }
        else if (m[i] == QLatin1Char('"')) {
            const int end = static_cast<int>(m.indexOf(QLatin1Char('"'), i + 1));
            const int stop = end < 0 ? static_cast<int>(m.size()) : end;
            parts.push_back({MaskPart::Literal, mask.mid(i + 1, stop - i - 1)});
            i = stop + 1;
        } else {
            parts.push_back({MaskPart::Literal, mask.mid(i, 1)});
            ++i;
        }
    }
    return parts;
}

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Oracle's errors for a text that a date mask does not read.
enum class DateTextError { None, TooShort, TrailingText, NotNumeric, Literal, Day, DayOfMonth, Month, Hour24, Hour12, Minute, Second, Year };

QString dateTextErrorMessage(DateTextError e)
{
    switch (e) {
    case DateTextError::None:
        break;
    case DateTextError::TooShort:
        return QStringLiteral("ORA-01840: input value not long enough for date format");
    case DateTextError::TrailingText:
        return QStringLiteral("ORA-01830: date format picture ends before converting entire input string");
    case DateTextError::NotNumeric:
        return QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected");
    case DateTextError::Literal:
        return QStringLiteral("ORA-01861: literal does not match format string");
    case DateTextError::Day:
        return QStringLiteral("ORA-01847: day of month must be between 1 and last day of month");
    case DateTextError::DayOfMonth:
        return QStringLiteral("ORA-01839: date not valid for month specified");
    case DateTextError::Month:
        return QStringLiteral("ORA-01843: not a valid month");
    case DateTextError::Hour24:
        return QStringLiteral("ORA-01850: hour must be between 0 and 23");
    case DateTextError::Hour12:
        return QStringLiteral("ORA-01849: hour must be between 1 and 12");
    case DateTextError::Minute:
        return QStringLiteral("ORA-01851: minutes must be between 0 and 59");
    case DateTextError::Second:
        return QStringLiteral("ORA-01852: seconds must be between 0 and 59");
    case DateTextError::Year:
        return kDateRangeError;
    }
    return QString();
}

// Reads text with a date mask as Oracle does, field by field: each number is
// checked as it is read (a day of 32 is refused before the month is seen), text
// left over is an error, and so is text that ends before the mask. Separators in
// the mask match any separator. Fields the mask lacks are day 1, month 1, year 1,
// midnight. The server's ora_to_date follows the same steps.
DateTextError parseWithMask(const QString& text, const QString& mask, QDate& dateOut, QTime& timeOut)
{
    int day = 1, month = 1, year = 1, hour = 0, minute = 0, second = 0;
    int i = 0;
    const QString t = text.trimmed();
    DateTextError error = DateTextError::None;
    auto readInt = [&](int maxDigits, int& out, int low, int high, DateTextError outOfRange) {
        if (i >= t.size()) {
            error = DateTextError::TooShort;
            return false;
        }
        const int start = i;
        while (i < t.size() && i - start < maxDigits && t[i].isDigit())
            ++i;
        if (i == start) {
            error = DateTextError::NotNumeric;
            return false;
        }
        out = t.mid(start, i - start).toInt();
        if (out < low || out > high) {
            error = outOfRange;
            return false;
        }
        return true;
    };
    for (const MaskPart& p : parseDateMask(mask)) {
        bool ok = true;
        switch (p.kind) {
        case MaskPart::Fm:
            break;
        case MaskPart::Literal:
            // Separators match any separator, as Oracle is lenient about punctuation.
            if (i < t.size() && !t[i].isLetterOrNumber())
                ++i;
            else if (!p.text.trimmed().isEmpty() && p.text.front().isLetterOrNumber()) {
                ok = t.mid(i, p.text.size()).compare(p.text, Qt::CaseInsensitive) == 0;
                i += static_cast<int>(p.text.size());
                if (!ok)
                    error = DateTextError::Literal;
            }
            break;
        case MaskPart::Day: ok = readInt(2, day, 1, 31, DateTextError::Day); break;
        case MaskPart::Month: ok = readInt(2, month, 1, 12, DateTextError::Month); break;
        case MaskPart::Year4: ok = readInt(4, year, 1, 9999, DateTextError::Year); break;
        case MaskPart::Year2:
            ok = readInt(2, year, 0, 99, DateTextError::Year);
            year += year < 50 ? 2000 : 1900;
            break;
        case MaskPart::Hour24: ok = readInt(2, hour, 0, 23, DateTextError::Hour24); break;
        case MaskPart::Hour12: ok = readInt(2, hour, 1, 12, DateTextError::Hour12); break;
        case MaskPart::Minute: ok = readInt(2, minute, 0, 59, DateTextError::Minute); break;
        case MaskPart::Second: ok = readInt(2, second, 0, 59, DateTextError::Second); break;
        case MaskPart::MonthName: {
            if (i >= t.size()) {
                error = DateTextError::TooShort;
                ok = false;
                break;
            }
            ok = false;
            for (int m = 0; m < 12; ++m) {
                if (t.mid(i, 3).compare(QLatin1String(kMonths[m]), Qt::CaseInsensitive) == 0) {
                    month = m + 1;
                    i += 3;
                    ok = true;
                    break;
                }
            }
            if (!ok)
                error = DateTextError::Month;
            break;
        }
        }
        if (!ok)
            return error;
    }
    if (i < t.size())
        return DateTextError::TrailingText;
    if (day > QDate(year, month, 1).daysInMonth())
        return DateTextError::DayOfMonth;
    dateOut = QDate(year, month, day);
    timeOut = QTime(hour, minute, second);
    return DateTextError::None;
}

// The mask TO_DATE reads a text with when none is given: the stored form
// (YYYY-MM-DD with or without the time, a 'T' before the time), else the session's
// DD/MM/YYYY, with the time when the text has one.
QString defaultDateMask(QString& text)
{
    const QString t = text.trimmed();
    const bool iso = t.size() >= 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-');
    if (iso) {
        if (t.size() > 10 && t[10] == QLatin1Char('T'))
            text = t.left(10) + QLatin1Char(' ') + t.mid(11);
        if (t.size() == 10)
            return QStringLiteral("YYYY-MM-DD");
        if (t.size() == 16)
            return QStringLiteral("YYYY-MM-DD HH24:MI");
        return QStringLiteral("YYYY-MM-DD HH24:MI:SS");
    }
    return t.contains(QLatin1Char(':')) ? QStringLiteral("DD/MM/YYYY HH24:MI:SS") : QStringLiteral("DD/MM/YYYY");
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text = valueText(argv[0]);
    const QString original = text;
    const QString mask = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : defaultDateMask(text);
    QDate date;
    QTime time;
    const DateTextError error = parseWithMask(text, mask, date, time);
    if (error != DateTextError::None) {
        resultError(ctx, QStringLiteral("%1 ('%2' as '%3')").arg(dateTextErrorMessage(error), original, mask));
        return;
    }
    resultText(ctx, dateTimeToDbText(date, time));
}

QString formatDate(const QDateTime& dt, const QString& mask)
{
    QString out;
    bool fm = false;
    for (const MaskPart& p : parseDateMask(mask)) {
        auto num = [&](int v, int width) { return fm ? QString::number(v) : QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
        switch (p.kind) {
        case MaskPart::Fm: fm = !fm; break;
        case MaskPart::Literal: out += p.text; break;
        case MaskPart::Day: out += num(dt.date().day(), 2); break;
        case MaskPart::Month: out += num(dt.date().month(), 2); break;
        case MaskPart::Year4: out += num(dt.date().year(), 4); break;
        case MaskPart::Year2: out += num(dt.date().year() % 100, 2); break;
        case MaskPart::Hour24: out += num(dt.time().hour(), 2); break;
        case MaskPart::Hour12: out += num(dt.time().hour() % 12 == 0 ? 12 : dt.time().hour() % 12, 2); break;
        case MaskPart::Minute: out += num(dt.time().minute(), 2); break;
        case MaskPart::Second: out += num(dt.time().second(), 2); break;
        case MaskPart::MonthName: out += QLatin1String(kMonths[dt.date().month() - 1]); break;
        }
    }
    return out;
}

// Number masks: 9 and 0 digits, '.'/'D' decimal, ','/'G' group, FM without padding.
// D and G use the session's Brazilian settings (',' decimal, '.' group).
QString formatNumber(double value, const QString& mask)
{
    const QString m = mask.toUpper();
    const bool fm = m.startsWith(QLatin1String("FM"));
    const QString body = fm ? m.mid(2) : m;
    int decimalsPos = -1;
    QChar decimalChar = QLatin1Char('.');
    for (int i = 0; i < body.size(); ++i) {
        if (body[i] == QLatin1Char('.') || body[i] == QLatin1Char('D')) {
            decimalsPos = i;
            decimalChar = body[i] == QLatin1Char('D') ? QLatin1Char(',') : QLatin1Char('.');
            break;
        }
    }
    const QString intMask = decimalsPos < 0 ? body : body.left(decimalsPos);
    const QString fracMask = decimalsPos < 0 ? QString() : body.mid(decimalsPos + 1);
    const int decimals = static_cast<int>(fracMask.count(QLatin1Char('9')) + fracMask.count(QLatin1Char('0')));
    const QString fixed = QString::number(std::fabs(value), 'f', decimals);
    const QString intDigits = fixed.section(QLatin1Char('.'), 0, 0);
    QString fracDigits = decimals > 0 ? fixed.section(QLatin1Char('.'), 1, 1) : QString();

    const int maskDigits = static_cast<int>(intMask.count(QLatin1Char('9')) + intMask.count(QLatin1Char('0')));
    if (intDigits.size() > maskDigits && !(intDigits == QLatin1String("0")))
        return QString(static_cast<int>(mask.size()) + 1, QLatin1Char('#'));
    // Walk the integer mask from the right, placing digits.
    QString intOut;
    int d = static_cast<int>(intDigits.size()) - 1;
    const int firstZero = static_cast<int>(intMask.indexOf(QLatin1Char('0')));
    for (int i = static_cast<int>(intMask.size()) - 1; i >= 0; --i) {
        const QChar c = intMask[i];
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            const bool leadingZero = intDigits == QLatin1String("0") && d == 0 && !(firstZero >= 0 && i >= firstZero) && decimals > 0;
            if (d >= 0 && !leadingZero)
                intOut.prepend(intDigits[d]);
            else if (firstZero >= 0 && i >= firstZero)
                intOut.prepend(QLatin1Char('0'));
            else if (!fm)
                intOut.prepend(QLatin1Char(' '));
            --d;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            if (d >= 0 || (firstZero >= 0 && i > firstZero))
                intOut.prepend(c == QLatin1Char('G') ? QLatin1Char('.') : QLatin1Char(','));
            else if (!fm)
                intOut.prepend(QLatin1Char(' '));
        } else {
            intOut.prepend(c);
        }
    }
    if (fm && decimals > 0) {
        // FM also drops trailing zeros written by '9' places.
        int keep = static_cast<int>(fracDigits.size());
        while (keep > 0 && fracDigits[keep - 1] == QLatin1Char('0') && fracMask[keep - 1] == QLatin1Char('9'))
            --keep;
        fracDigits.truncate(keep);
    }
    QString out = intOut;
    if (decimalsPos >= 0)
        out += decimalChar + fracDigits;
    const QString sign = value < 0 && (intDigits != QLatin1String("0") || fracDigits.count(QLatin1Char('0')) != fracDigits.size()) ? QStringLiteral("-") : QString();
    if (fm)
        return sign + out.trimmed();
    return (sign.isEmpty() ? QStringLiteral(" ") : sign) + out;
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool hasMask = argc > 1 && !isNull(argv[1]);
    if (isNumber(argv[0])) {
        const double d = *numberOf(argv[0]);
        resultText(ctx, hasMask ? formatNumber(d, textOf(argv[1])) : valueText(argv[0]));
        return;
    }
    const QString text = textOf(argv[0]);
    if (hasMask) {
        const QDateTime dt = dateTimeFromDbText(text);
        if (dt.isValid()) {
            resultText(ctx, formatDate(dt, textOf(argv[1])));
            return;
        }
        if (const auto n = numberOf(argv[0])) {
            resultText(ctx, formatNumber(*n, textOf(argv[1])));
            return;
        }
        resultError(ctx, QStringLiteral("ORA-01722: invalid number: '%1'").arg(text));
        return;
    }
    resultText(ctx, text);
}

void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto n = numberOf(argv[0]);
    if (!n) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number: '%1'").arg(textOf(argv[0])));
        return;
    }
    resultNumber(ctx, *n);
}

// Rounding of amounts stored as binary doubles: a value that is a half at the
// requested decimal, up to representation noise (velka::roundingNoise, the rule of
// the data outputs too), goes away from zero as Oracle's decimal NUMBER would.
double roundHalfAway(double value, int places)
{
    const double p = std::pow(10.0, places);
    const double scaled = std::fabs(value) * p;
    double r = std::floor(scaled);
    const double frac = scaled - r;
    if (frac >= 0.5 - roundingNoise(scaled))
        r += 1;
    return std::copysign(r / p, value);
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumber(argv[0])) {
        const QDateTime dt = dateOf(argv[0]);
        if (dt.isValid()) {
            const QDate day = dt.time() >= QTime(12, 0) ? dt.date().addDays(1) : dt.date();
            resultDate(ctx, QDateTime(day, QTime(0, 0)));
            return;
        }
    }
    const auto n = numberOf(argv[0]);
    if (!n) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number: '%1'").arg(textOf(argv[0])));
        return;
    }
    const int places = argc > 1 ? static_cast<int>(numberOf(argv[1]).value_or(0)) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    const double r = roundHalfAway(*n, places);
    if (places <= 0)
        resultNumber(ctx, r);
    else
        sqlite3_result_double(ctx, r);
}

void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumber(argv[0])) {
        const QDateTime dt = dateOf(argv[0]);
        if (dt.isValid()) {
            const QString unit = argc > 1 ? textOf(argv[1]).toUpper() : QStringLiteral("DD");
            QDate d = dt.date();
            if (unit == QLatin1String("MM") || unit == QLatin1String("MONTH") || unit == QLatin1String("MON"))
                d = QDate(d.year(), d.month(), 1);
            else if (unit == QLatin1String("YYYY") || unit == QLatin1String("YEAR") || unit == QLatin1String("YY"))
                d = QDate(d.year(), 1, 1);
            resultDate(ctx, QDateTime(d, QTime(0, 0)));
            return;
        }
    }
    const auto n = numberOf(argv[0]);
    if (!n) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number: '%1'").arg(textOf(argv[0])));
        return;
    }
    const int places = argc > 1 ? static_cast<int>(numberOf(argv[1]).value_or(0)) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    const double p = std::pow(10.0, places);
    // The same noise allowance as rounding, so 0.29 * 100 truncates to 29.
    const double scaled = *n * p;
    const double near = std::round(scaled);
    const double t = std::fabs(scaled - near) < roundingNoise(scaled) ? near : std::trunc(scaled);
    if (places <= 0)
        resultNumber(ctx, t / p);
    else
        sqlite3_result_double(ctx, t / p);
}

// UPPER or LOWER of a text whose letters are ASCII or Latin-1 (names and
// words, what a lookup search compares on every row), mapped byte by byte in
// UTF-8 without a trip through QString. Returns false, with no result set, for
// any other value: QString's case mapping then decides. Same result either way.
bool mapCaseInPlace(sqlite3_context* ctx, sqlite3_value* v, bool upper)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    const auto* in = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    if (!in || n == 0)
        return false;
    auto* out = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(n) + 1));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return true;
    }
    for (int i = 0; i < n; ++i) {
        const unsigned char c = in[i];
        if (c < 0x80) {
            out[i] = upper ? (c >= 'a' && c <= 'z' ? c - 0x20 : c) : (c >= 'A' && c <= 'Z' ? c + 0x20 : c);
            continue;
        }
        // U+00C0..U+00FF: C3 80..BF. Capitals C3 80..9E and small letters C3 A0..BE,
        // 0x20 apart, but for × (C3 97) and ÷ (C3 B7); ß and ÿ have no capital of their own here.
        const unsigned char d = i + 1 < n ? in[i + 1] : 0;
        if (c != 0xC3 || d < 0x80 || d > 0xBF || (upper && (d == 0x9F || d == 0xBF))) {
            sqlite3_free(out);
            return false;
        }
        out[i] = c;
        if (upper)
            out[i + 1] = d >= 0xA0 && d <= 0xBE && d != 0xB7 ? d - 0x20 : d;
        else
            out[i + 1] = d <= 0x9E && d != 0x97 ? d + 0x20 : d;
        ++i;
    }
    out[n] = 0;
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(out), n, sqlite3_free);
    return true;
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else if (!textTooLong(ctx, "UPPER", textBytes(argv[0])) && !mapCaseInPlace(ctx, argv[0], true))
        resultText(ctx, valueText(argv[0]).toUpper());
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else if (!textTooLong(ctx, "LOWER", textBytes(argv[0])) && !mapCaseInPlace(ctx, argv[0], false))
        resultText(ctx, valueText(argv[0]).toLower());
}

// TRANSLATE(text, from, to): each character of text found in from becomes the
// character at the same place in to, or goes when to is shorter; NULL (or an
// empty text, Oracle's NULL) in any argument gives NULL.
void fnTranslate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (textTooLong(ctx, "TRANSLATE", textBytes(argv[0])))
        return;
    const QList<uint> text = valueText(argv[0]).toUcs4();
    const QList<uint> from = valueText(argv[1]).toUcs4();
    const QList<uint> to = valueText(argv[2]).toUcs4();
    if (text.isEmpty() || from.isEmpty() || to.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    QList<uint> out;
    out.reserve(text.size());
    for (const uint c : text) {
        const qsizetype at = from.indexOf(c);
        if (at < 0)
            out.push_back(c);
        else if (at < to.size())
            out.push_back(to.at(at));
    }
    if (out.isEmpty())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size()));
}

void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (textTooLong(ctx, "INITCAP", textBytes(argv[0])))
        return;
    QString s = valueText(argv[0]).toLower();
    bool start = true;
    for (QChar& c : s) {
        if (c.isLetterOrNumber()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(ctx, s);
}

template<typename F>
void numericUnary(sqlite3_context* ctx, sqlite3_value* v, F f)
{
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto n = numberOf(v);
    if (!n) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number: '%1'").arg(textOf(v)));
        return;
    }
    resultNumber(ctx, f(*n));
}

void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        sqlite3_result_double(ctx, std::fabs(sqlite3_value_double(argv[0])));
        return;
    }
    numericUnary(ctx, argv[0], [](double d) { return std::fabs(d); });
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numericUnary(ctx, argv[0], [](double d) { return std::floor(d); });
}

void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numericUnary(ctx, argv[0], [](double d) { return std::ceil(d); });
}

void fnSign(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numericUnary(ctx, argv[0], [](double d) { return d > 0 ? 1.0 : (d < 0 ? -1.0 : 0.0); });
}

void fnPower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto a = numberOf(argv[0]);
    const auto b = numberOf(argv[1]);
    if (!a || !b) {
        sqlite3_result_null(ctx);
        return;
    }
    const double r = std::pow(*a, *b);
    // Oracle's NUMBER ends below 1E126.
    if (!std::isfinite(r) || std::fabs(r) >= 1e126) {
        resultError(ctx, QStringLiteral("ORA-01426: numeric overflow"));
        return;
    }
    resultNumber(ctx, r);
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto a = numberOf(argv[0]);
    const auto b = numberOf(argv[1]);
    if (!a || !b) {
        sqlite3_result_null(ctx);
        return;
    }
    resultNumber(ctx, *b == 0 ? *a : *a - *b * std::trunc(*a / *b));
}

// GREATEST/LEAST: NULL when any argument is NULL; the first argument's kind decides the comparison.
void greatestLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    int best = 0;
    if (isNumber(argv[0])) {
        double bestValue = *numberOf(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const auto n = numberOf(argv[i]);
            if (!n) {
                resultError(ctx, QStringLiteral("ORA-01722: invalid number: '%1'").arg(textOf(argv[i])));
                return;
            }
            if (greatest ? *n > bestValue : *n < bestValue) {
                bestValue = *n;
                best = i;
            }
        }
    } else {
        QString bestValue = valueText(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const QString s = valueText(argv[i]);
            if (greatest ? s > bestValue : s < bestValue) {
                bestValue = s;
                best = i;
            }
        }
    }
    sqlite3_result_value(ctx, argv[best]);
}

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    greatestLeast(ctx, argc, argv, true);
}

void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    greatestLeast(ctx, argc, argv, false);
}

void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const QString s = valueText(argv[0]);
    const QString sub = valueText(argv[1]);
    auto pos = argc > 2 ? static_cast<qint64>(*numberOf(argv[2])) : 1;
    auto occurrence = argc > 3 ? static_cast<qint64>(*numberOf(argv[3])) : 1;
    if (pos == 0 || occurrence < 1) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    qint64 found = -1;
    if (pos > 0) {
        qint64 from = pos - 1;
        while (occurrence-- > 0) {
            found = s.indexOf(sub, from);
            if (found < 0)
                break;
            from = found + 1;
        }
    } else {
        qint64 from = s.size() + pos;
        while (occurrence-- > 0) {
            found = s.lastIndexOf(sub, from);
            if (found < 0)
                break;
            from = found - 1;
        }
    }
    sqlite3_result_int64(ctx, found < 0 ? 0 : found + 1);
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = valueText(argv[0]);
    // Oracle's result is at most a VARCHAR2's length, however wide the request.
    const double requested = std::trunc(numberOf(argv[1]).value_or(0));
    const qint64 width = requested > double(MaxTextBytes) ? MaxTextBytes : static_cast<qint64>(std::max(requested, 0.0));
    const QString filler = argc > 2 ? valueText(argv[2]) : QStringLiteral(" ");
    if (width <= 0 || filler.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    QString result;
    if (s.size() >= width) {
        result = s.left(width);
    } else {
        QString fill;
        fill.reserve(width - s.size() + filler.size());
        while (fill.size() < width - s.size())
            fill += filler;
        fill.truncate(width - s.size());
        result = left ? fill + s : s + fill;
    }
    // Characters beyond one byte each: cut at the limit's bytes.
    QByteArray utf8 = result.toUtf8();
    while (utf8.size() > MaxTextBytes) {
        result.chop(1);
        utf8 = result.toUtf8();
    }
    resultText(ctx, result);
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    pad(ctx, argc, argv, true);
}

void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    pad(ctx, argc, argv, false);
}

void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString s = valueText(argv[0]);
    if (s.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, s.size());
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto n = numberOf(argv[0]);
    if (!n) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, QString(QChar(static_cast<char16_t>(*n))));
}

void fnAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime dt = dateOf(argv[0]);
    const auto n = numberOf(argv[1]);
    if (!dt.isValid() || !n) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dt.date();
    // Whole months (Oracle drops a fraction); no count reaches past the range of dates.
    const double months = std::trunc(*n);
    if (!(std::fabs(months) <= 12.0 * kLastYear)) {
        resultError(ctx, kDateRangeError);
        return;
    }
    QDate r = d.addMonths(static_cast<int>(months));
    if (r.year() < kFirstYear || r.year() > kLastYear) {
        resultError(ctx, kDateRangeError);
        return;
    }
    // Oracle keeps month ends at month ends.
    if (d.day() == d.daysInMonth())
        r = QDate(r.year(), r.month(), r.daysInMonth());
    resultText(ctx, dateTimeToDbText(r, dt.time()));
}

void fnLastDay(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime dt = dateOf(argv[0]);
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dt.date();
    resultDate(ctx, QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), dt.time()));
}

void fnMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime a = dateOf(argv[0]);
    const QDateTime b = dateOf(argv[1]);
    if (!a.isValid() || !b.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const int months = (a.date().year() - b.date().year()) * 12 + a.date().month() - b.date().month();
    const bool wholeMonths = a.date().day() == b.date().day()
        || (a.date().day() == a.date().daysInMonth() && b.date().day() == b.date().daysInMonth());
    if (wholeMonths) {
        sqlite3_result_int64(ctx, months);
        return;
    }
    const double dayPart = (a.date().day() - b.date().day()) / 31.0
        + (a.time().msecsSinceStartOfDay() - b.time().msecsSinceStartOfDay()) / (31.0 * 86400000.0);
    sqlite3_result_double(ctx, months + dayPart);
}

void fnExtract(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime dt = dateOf(argv[1]);
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString unit = textOf(argv[0]);
    int v = 0;
    if (unit == QLatin1String("YEAR"))
        v = dt.date().year();
    else if (unit == QLatin1String("MONTH"))
        v = dt.date().month();
    else if (unit == QLatin1String("DAY"))
        v = dt.date().day();
    else if (unit == QLatin1String("HOUR"))
        v = dt.time().hour();
    else if (unit == QLatin1String("MINUTE"))
        v = dt.time().minute();
    else if (unit == QLatin1String("SECOND"))
        v = dt.time().second();
    else {
        resultError(ctx, QStringLiteral("ORA-00907: EXTRACT of %1 is not supported").arg(unit));
        return;
    }
    sqlite3_result_int64(ctx, v);
}

// --- Date arithmetic (the adapter writes these for + and - where a date takes part) ---

// A date as a day and the seconds into it: no time zone takes part in the arithmetic.
struct DaySeconds {
    qint64 julianDay = 0;
    qint64 seconds = 0;
    qint64 total() const { return julianDay * kSecondsPerDay + seconds; }
};

// The date a value holds, or nullopt when it is not text in the stored date form.
std::optional<DaySeconds> daySecondsOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    QDate d;
    QTime t;
    if (!p || !parseDbDateTime(QLatin1StringView(p, sqlite3_value_bytes(v)), d, t))
        return std::nullopt;
    return DaySeconds{d.toJulianDay(), t.msecsSinceStartOfDay() / 1000};
}

// Sets the date `totalSeconds` after the start of Julian day 0 as the result, or
// ORA-01841 when its year is outside the stored range.
void resultDaySeconds(sqlite3_context* ctx, qint64 totalSeconds)
{
    const qint64 day = totalSeconds >= 0 ? totalSeconds / kSecondsPerDay : -((-totalSeconds + kSecondsPerDay - 1) / kSecondsPerDay);
    const qint64 seconds = totalSeconds - day * kSecondsPerDay;
    const QDate date = QDate::fromJulianDay(day);
    if (!date.isValid() || date.year() < kFirstYear || date.year() > kLastYear) {
        resultError(ctx, kDateRangeError);
        return;
    }
    resultText(ctx, dateTimeToDbText(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(seconds * 1000))));
}

// A number of days as seconds, rounded to the nearest second (a date holds whole
// seconds). nullopt with the error set when the value is no number, or when it
// reaches past any date.
std::optional<qint64> daysAsSeconds(sqlite3_context* ctx, sqlite3_value* v)
{
    const auto days = numberOf(v);
    if (!days) {
        resultError(ctx, QStringLiteral("ORA-01722: invalid number: '%1'").arg(textOf(v)));
        return std::nullopt;
    }
    if (!(std::fabs(*days) <= 4000000.0)) { // more than the whole range of dates, or not a number
        resultError(ctx, kDateRangeError);
        return std::nullopt;
    }
    return std::llround(*days * double(kSecondsPerDay));
}

void inconsistentTypes(sqlite3_context* ctx, const char* expected, sqlite3_value* got)
{
    resultError(ctx, QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2")
                         .arg(QLatin1String(expected), QLatin1String(isNumber(got) ? "NUMBER" : "CHAR")));
}

// ora_date_add(a, b): a date plus a number of days, in either order (date + n, n + date).
void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    auto date = daySecondsOf(argv[0]);
    sqlite3_value* days = argv[1];
    if (!date) {
        date = daySecondsOf(argv[1]);
        days = argv[0];
    } else if (daySecondsOf(argv[1])) {
        resultError(ctx, QStringLiteral("ORA-00975: date + date not allowed"));
        return;
    }
    if (!date) {
        inconsistentTypes(ctx, "DATE", argv[0]);
        return;
    }
    if (const auto seconds = daysAsSeconds(ctx, days))
        resultDaySeconds(ctx, date->total() + *seconds);
}

// ora_date_sub(date, n): a date minus a number of days.
void fnDateSub(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto date = daySecondsOf(argv[0]);
    if (!date) {
        inconsistentTypes(ctx, "DATE", argv[0]);
        return;
    }
    if (const auto seconds = daysAsSeconds(ctx, argv[1]))
        resultDaySeconds(ctx, date->total() - *seconds);
}

// ora_date_diff(a, b): the days from b to a, with the time of day as a fraction.
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto a = daySecondsOf(argv[0]);
    const auto b = daySecondsOf(argv[1]);
    if (!a || !b) {
        inconsistentTypes(ctx, "DATE", a ? argv[1] : argv[0]);
        return;
    }
    const qint64 seconds = a->total() - b->total();
    if (seconds % kSecondsPerDay == 0)
        sqlite3_result_int64(ctx, seconds / kSecondsPerDay);
    else
        sqlite3_result_double(ctx, double(seconds) / double(kSecondsPerDay));
}

// ora_date_minus(date, x): x a date gives the days between them, else x is a number of days.
void fnDateMinus(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (!isNull(argv[1]) && daySecondsOf(argv[1]))
        fnDateDiff(ctx, argc, argv);
    else
        fnDateSub(ctx, argc, argv);
}

// ora_date_literal(text): a DATE literal, already checked by the adapter (its text as it is).
void fnDateLiteral(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, argv[0]);
}

// ora_divisor(x): x itself, or ORA-01476 when it is zero (SQLite would answer NULL).
void fnDivisor(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    bool zero = false;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        zero = sqlite3_value_int64(v) == 0;
        break;
    case SQLITE_FLOAT:
        zero = sqlite3_value_double(v) == 0.0;
        break;
    case SQLITE_TEXT: {
        const auto n = numberOf(v);
        zero = n && *n == 0.0;
        break;
    }
    default:
        break;
    }
    if (zero)
        resultError(ctx, QStringLiteral("ORA-01476: divisor is equal to zero"));
    else
        sqlite3_result_value(ctx, v);
}

// One function of the table: its SQL name, its argument count (-1: any) and its
// implementation. oracle: the function stands for the Oracle built-in of the same
// name without the "ora_" prefix; false for the adapter's own helpers.
struct FunctionDef {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool oracle = true;
};

// The one table of our functions: what the adapter rewrites and what every
// connection registers both come from it.
const FunctionDef kFunctions[] = {
        {"ora_decode", -1, fnDecode},
        {"ora_decode_eq", 2, fnDecodeEquals, false},
        {"ora_nvl", 2, fnNvl},
        {"ora_nvl2", 3, fnNvl2},
        {"ora_substr", 2, fnSubstr},
        {"ora_substr", 3, fnSubstr},
        {"ora_replace", 2, fnReplace},
        {"ora_replace", 3, fnReplace},
        {"ora_concat", -1, fnConcat},
        {"ora_to_char", 1, fnToChar},
        {"ora_to_char", 2, fnToChar},
        {"ora_to_date", 1, fnToDate},
        {"ora_to_date", 2, fnToDate},
        {"ora_to_number", 1, fnToNumber},
        {"ora_to_number", 2, fnToNumber},
        {"ora_round", 1, fnRound},
        {"ora_round", 2, fnRound},
        {"ora_trunc", 1, fnTrunc},
        {"ora_trunc", 2, fnTrunc},
        {"ora_upper", 1, fnUpper},
        {"ora_lower", 1, fnLower},
        {"ora_initcap", 1, fnInitcap},
        {"ora_translate", 3, fnTranslate},
        {"ora_abs", 1, fnAbs},
        {"ora_floor", 1, fnFloor},
        {"ora_ceil", 1, fnCeil},
        {"ora_sign", 1, fnSign},
        {"ora_power", 2, fnPower},
        {"ora_mod", 2, fnMod},
        {"ora_greatest", -1, fnGreatest},
        {"ora_least", -1, fnLeast},
        {"ora_instr", 2, fnInstr},
        {"ora_instr", 3, fnInstr},
        {"ora_instr", 4, fnInstr},
        {"ora_lpad", 2, fnLpad},
        {"ora_lpad", 3, fnLpad},
        {"ora_rpad", 2, fnRpad},
        {"ora_rpad", 3, fnRpad},
        {"ora_length", 1, fnLength},
        {"ora_chr", 1, fnChr},
        {"ora_add_months", 2, fnAddMonths},
        {"ora_last_day", 1, fnLastDay},
        {"ora_months_between", 2, fnMonthsBetween},
        {"ora_extract", 2, fnExtract, false},
        {"ora_date_add", 2, fnDateAdd, false},
        {"ora_date_sub", 2, fnDateSub, false},
        {"ora_date_diff", 2, fnDateDiff, false},
        {"ora_date_minus", 2, fnDateMinus, false},
        {"ora_divisor", 1, fnDivisor, false},
        {"ora_date_literal", 1, fnDateLiteral, false},
    };

} // namespace

QString oracleFunctionSqlName(const QString& upperName)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const FunctionDef& def : kFunctions) {
            if (!def.oracle)
                continue;
            const QString sqlName = QString::fromLatin1(def.name);
            h.insert(sqlName.mid(4).toUpper(), sqlName); // "ora_nvl" stands for NVL
        }
        return h;
    }();
    return names.value(upperName);
}

namespace {

// Runs one function of the table (its entry is the function's user data). Nothing
// may unwind through SQLite's C frames: what the function throws becomes the
// statement's error, SQLITE_NOMEM ("out of memory") for memory it could not get.
void guardedCall(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto* def = static_cast<const FunctionDef*>(sqlite3_user_data(ctx));
    try {
        def->fn(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "unexpected failure in a SQL function", -1);
    }
}

} // namespace

void registerOracleFunctions(sqlite3* db)
{
    for (const FunctionDef& def : kFunctions) {
        const int rc = sqlite3_create_function_v2(db, def.name, def.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                  const_cast<FunctionDef*>(&def), guardedCall, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("Could not register the function %1: %2")
                                     .arg(QString::fromLatin1(def.name), QString::fromUtf8(sqlite3_errstr(rc))));
    }
}

} // namespace velka::db
