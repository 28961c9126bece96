/*
 * Converts between the values a query's row holds and the types a program asks for. A TField read
 * first looks at the stored cell and, where that does not settle the answer, fetches a QVariant
 * with raw() and passes it to the fieldvalue functions. Writes go the other way: write()
 * normalizes the value to its stored form and hands it to the query. Dates are kept as text,
 * written by dateTimeToDbText and read back by parseDateText, so these two must agree on the
 * layout.
 */
#include "platform/db/Fields.h"

#include "platform/core/FormatSettings.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/RowStore.h"
#include "platform/db/TQuery.h"

#include <cmath>

namespace velka::db {

// The switch has no default, so a compiler can warn when a new enumerator is left out; Unknown
// leaves by the final return.
QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Blob: return QStringLiteral("Blob");
    case FieldType::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

QString dateTimeToDbText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    return dateTimeToDbText(value.date(), value.time());
}

// Writes whole seconds, so 12:30:45.900 becomes 12:30:45. An invalid date gives a null string; a
// year that does not fit four digits takes the slower Qt formatter.
QString dateTimeToDbText(const QDate& date, const QTime& time)
{
    // Written by hand: Qt's format parser costs microseconds per value.
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        return date.isValid() ? QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    char16_t out[19];
    // Fills the digits from right to left: put(5, 7, 2) writes '7' at index 6, then '0' at index
    // 5. A value wider than its digits would lose the leading ones, which is why the year is
    // checked first.
    auto put = [&out](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            out[at + i] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        }
    };
    put(0, date.year(), 4);
    out[4] = u'-';
    put(5, date.month(), 2);
    out[7] = u'-';
    put(8, date.day(), 2);
    out[10] = u' ';
    // An invalid time is written as midnight; its hour() would be -1 and give a wrong character.
    const QTime t = time.isValid() ? time : QTime(0, 0);
    put(11, t.hour(), 2);
    out[13] = u':';
    put(14, t.minute(), 2);
    out[16] = u':';
    put(17, t.second(), 2);
    return QString(reinterpret_cast<const QChar*>(out), 19);
}

namespace {

// Hand-written: Qt's format parser costs microseconds per value and rows hold many dates.
template<typename View>
bool parseDateText(View text, QDate& date, QTime& time)
{
    View t = text.trimmed();
    auto at = [&](qsizetype i) { return static_cast<char16_t>(t[i].unicode()); };
    // Refuses a run that would pass the end of the text, and sets out only when every character is
    // an ASCII digit.
    auto digits = [&](qsizetype pos, int count, int& out) {
        if (pos + count > t.size())
            return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const auto c = static_cast<char16_t>(t[pos + i].unicode());
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    // The length test must come first, because at() indexes the text unchecked.
    if (t.size() < 10 || at(4) != u'-' || at(7) != u'-' || !digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d))
        return false;
    // The accepted lengths are 10 (date), 16 (minutes), 19 (seconds) and 21 or more (fraction).
    // Anything between, such as "2024-01-05 12", is refused.
    if (t.size() > 10) {
        if ((at(10) != u' ' && at(10) != u'T') || t.size() < 16 || at(13) != u':' || !digits(11, 2, h) || !digits(14, 2, mi))
            return false;
        if (t.size() > 16) {
            if (t.size() < 19 || at(16) != u':' || !digits(17, 2, sec))
                return false;
            if (t.size() > 19) {
                if (at(19) != u'.' || t.size() < 21)
                    return false;
                int frac = 0;
                // At most three fraction digits are read, and what follows them is neither used
                // nor checked.
                const int n = static_cast<int>(std::min<qsizetype>(3, t.size() - 20));
                if (!digits(20, n, frac))
                    return false;
                // Scales to milliseconds by digit count: ".5" gives 500, ".25" gives 250 and
                // ".123456" gives 123.
                ms = n == 1 ? frac * 100 : (n == 2 ? frac * 10 : frac);
            }
        }
    }
    // The digits alone do not make a date: 2024-02-30 gets this far and fails in isValid(). Both
    // outputs are already overwritten by then, so callers may use them only after a true result.
    date = QDate(y, mo, d);
    time = QTime(h, mi, sec, ms);
    return date.isValid() && time.isValid();
}

} // namespace

bool parseDbDateTime(QStringView text, QDate& date, QTime& time)
{
    return parseDateText(text, date, time);
}

// Lets AsDateTime parse a cell's bytes in place, without building a QString.
bool parseDbDateTime(QLatin1StringView text, QDate& date, QTime& time)
{
    return parseDateText(text, date, time);
}

QDateTime dateTimeFromDbText(const QString& text)
{
    QDate d;
    QTime t;
    if (!parseDbDateTime(text, d, t))
        return {};
    return QDateTime(d, t);
}

namespace fieldvalue {

bool isNull(const QVariant& v)
{
    return v.isNull();
}

namespace {

QString dateTimeDisplay(const QDate& d, const QTime& t)
{
    QString s = velka::dateToStr(d);
    // Midnight cannot be told from a date stored without a time, so it is shown as the date alone.
    if (t != QTime(0, 0))
        s += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    return s;
}

// TDateTime of a date and time without going through a (time-zone aware) QDateTime.
double dateTimeValue(const QDate& d, const QTime& t)
{
    // The time becomes a fraction of the day's 86,400,000 milliseconds: 18:00 is 64,800,000 of
    // them, so it adds 0.75.
    return velka::toDateTimeValue(d) + static_cast<double>(t.msecsSinceStartOfDay()) / 86400000.0;
}

double parseNumber(const QString& text, bool* ok)
{
    // The first attempt reads a decimal point whatever the format settings are. strToFloat is
    // tried only when that fails, so "1.234" is always a little over one, never a grouped
    // thousand.
    const QString t = text.trimmed();
    double d = t.toDouble(ok);
    if (!*ok)
        d = velka::strToFloat(t, ok);
    return d;
}

} // namespace

QString asString(const QVariant& v, FieldType type)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        // An integer column can hold a double; it is rounded so that no decimals show.
        if (type == FieldType::Integer)
            return QString::number(qRound64(v.toDouble()));
        return velka::floatToStr(v.toDouble());
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        break;
    }
    const QString s = v.toString();
    // A Date column drops any stored time. Text that does not parse as a date falls through and is
    // returned as stored.
    if (type == FieldType::Date || type == FieldType::DateTime) {
        QDate d;
        QTime t;
        if (parseDbDateTime(s, d, t))
            return type == FieldType::Date ? velka::dateToStr(d) : dateTimeDisplay(d, t);
    }
    return s;
}

double asFloat(const QVariant& v, FieldType type, const QString& fieldName)
{
    if (v.isNull())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
        return v.toDouble();
    default:
        break;
    }
    const QString s = v.toString();
    // Date text becomes a day number with its fraction; text that is not in the stored date form
    // is still tried as a plain number.
    if (type == FieldType::Date || type == FieldType::DateTime) {
        QDate d;
        QTime t;
        if (parseDbDateTime(s, d, t))
            return dateTimeValue(d, type == FieldType::Date ? QTime(0, 0) : t);
    }
    bool ok = false;
    const double d = parseNumber(s, &ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(s, fieldName));
    return d;
}

// The type plays no part here: unlike in asFloat, date text is not turned into a day number. A
// stored double is rounded, but text must be a whole number.
qint64 asInteger(const QVariant& v, FieldType type, const QString& fieldName)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return qRound64(v.toDouble());
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    bool ok = false;
    // Tried before the double so that large values stay exact: 9007199254740993 has no exact
    // double.
    const qint64 i = s.toLongLong(&ok);
    if (ok)
        return i;
    const double d = parseNumber(s, &ok);
    // Accepts whole numbers written otherwise, such as "12.0" or "1e3"; "12.5" goes on to the
    // exception.
    if (ok && d == std::floor(d))
        return static_cast<qint64>(d);
    (void)type;
    throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(s, fieldName));
}

QDateTime asDateTime(const QVariant& v, FieldType type, const QString& fieldName)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return velka::fromDateTimeValue(v.toDouble());
    const QString s = v.toString();
    QDateTime dt = dateTimeFromDbText(s);
    if (!dt.isValid()) {
        // Text typed the library's way: dd/mm/yyyy [hh:mm[:ss]].
        const QString fmt = velka::formatSettings().shortDateFormat;
        // fromString must match the whole text, so each length needs its own format. The last one
        // has no time and gives midnight.
        for (const QString& f : {fmt + QStringLiteral(" HH:mm:ss"), fmt + QStringLiteral(" HH:mm"), fmt}) {
            dt = QDateTime::fromString(s.trimmed(), f);
            if (dt.isValid())
                break;
        }
    }
    if (!dt.isValid())
        throw EDatabaseError(QStringLiteral("'%1' is not a valid date and time for field '%2'").arg(s, fieldName));
    if (type == FieldType::Date)
        dt.setTime(QTime(0, 0));
    return dt;
}

velka::TDateTime asDateTimeValue(const QVariant& v, FieldType type, const QString& fieldName)
{
    if (v.isNull())
        return 0.0;
    // Stored date text is converted without a QDateTime. Other text and numbers take the longer
    // way through asDateTime, which throws when it cannot read them.
    if (v.typeId() == QMetaType::QString) {
        QDate d;
        QTime t;
        if (parseDbDateTime(v.toString(), d, t))
            return dateTimeValue(d, type == FieldType::Date ? QTime(0, 0) : t);
    }
    const QDateTime dt = asDateTime(v, type, fieldName);
    return dt.isValid() ? velka::toDateTimeValue(dt) : 0.0;
}

QVariant asVariant(const QVariant& v, FieldType type)
{
    if (v.isNull())
        return QVariant();
    if (type == FieldType::Date || type == FieldType::DateTime) {
        const QDateTime dt = dateTimeFromDbText(v.toString());
        if (dt.isValid())
            return dt;
    }
    // A float column may hold a whole number as an integer; callers still get a double.
    if (type == FieldType::Float && v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return v;
}

QString displayText(const QVariant& v, FieldType type)
{
    if (v.isNull())
        return QString();
    if (type == FieldType::Blob)
        return QStringLiteral("(BLOB)");
    // asString would print this integer with QString::number; floatToStr gives it the same
    // formatting as the column's other values.
    if (type == FieldType::Float && v.typeId() == QMetaType::LongLong)
        return velka::floatToStr(v.toDouble());
    return asString(v, type);
}

QVariant normalize(const QVariant& v, FieldType type, const QString& fieldName)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (type) {
    case FieldType::Float:
        return asFloat(v.typeId() == QMetaType::Int ? QVariant(v.toLongLong()) : v, type, fieldName);
    case FieldType::Integer:
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool)
            return QVariant(v.toLongLong());
        // A float is widened because asInteger rounds doubles but would take a float as text: 2.5
        // would then throw instead of becoming 3.
        return asInteger(v.typeId() == QMetaType::Float ? QVariant(v.toDouble()) : v, type, fieldName);
    case FieldType::Date:
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return dateTimeToDbText(v.toDateTime());
        if (v.typeId() == QMetaType::QDate)
            return dateTimeToDbText(QDateTime(v.toDate(), QTime(0, 0)));
        return dateTimeToDbText(asDateTime(v, type, fieldName));
    case FieldType::Blob:
        return v.toByteArray();
    // String, Memo and Unknown columns keep integers and doubles as numbers; everything else
    // becomes text.
    default:
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            return QVariant(v.toLongLong());
        if (v.typeId() == QMetaType::Double)
            return v;
        return v.toString();
    }
}

} // namespace fieldvalue

TField::TField(TQuery* query, int index, QString name, FieldType type, QByteArray declaredType)
    : m_query(query), m_index(index), m_name(std::move(name)), m_type(type), m_declaredType(std::move(declaredType))
{
}

QVariant TField::raw() const
{
    return m_query->currentValue(m_index);
}

void TField::write(const QVariant& value)
{
    // normalize runs before writeCurrent is called, so a value it rejects with an exception leaves
    // the row untouched.
    m_query->writeCurrent(m_index, fieldvalue::normalize(value, m_type, m_name));
}

// The accessors read numbers and texts straight from the stored cell when they
// can (the common case in a report's loop), and through a QVariant otherwise.

bool TField::IsNull() const
{
    // A null pointer means there is no cell to read directly, and the value has to come through
    // raw().
    if (const Cell* c = m_query->currentCell(m_index))
        return c->kind == Cell::Null;
    return raw().isNull();
}

QString TField::AsString() const
{
    if (const Cell* c = m_query->currentCell(m_index)) {
        if (c->kind == Cell::Null)
            return QString();
        // Date columns are left out because their stored text must be reformatted for display;
        // numbers also go on to asString.
        if (c->kind == Cell::Text && m_type != FieldType::Date && m_type != FieldType::DateTime)
            return QString::fromUtf8(c->bytes, c->size);
    }
    return fieldvalue::asString(raw(), m_type);
}

double TField::AsFloat() const
{
    if (const Cell* c = m_query->currentCell(m_index)) {
        if (c->kind == Cell::Real)
            return c->real;
        if (c->kind == Cell::Integer)
            return static_cast<double>(c->integer);
        if (c->kind == Cell::Null)
            return 0.0;
    }
    return fieldvalue::asFloat(raw(), m_type, m_name);
}

qint64 TField::AsInteger() const
{
    if (const Cell* c = m_query->currentCell(m_index)) {
        if (c->kind == Cell::Integer)
            return c->integer;
        // Rounds as fieldvalue::asInteger does, so both paths give the same result.
        if (c->kind == Cell::Real)
            return qRound64(c->real);
        if (c->kind == Cell::Null)
            return 0;
    }
    return fieldvalue::asInteger(raw(), m_type, m_name);
}
QDateTime TField::asQDateTime() const { return fieldvalue::asDateTime(raw(), m_type, m_name); }
QVariant TField::AsVariant() const { return fieldvalue::asVariant(raw(), m_type); }
QString TField::DisplayText() const { return fieldvalue::displayText(raw(), m_type); }

velka::TDateTime TField::AsDateTime() const
{
    if (const Cell* c = m_query->currentCell(m_index)) {
        if (c->kind == Cell::Null)
            return 0.0;
        QDate d;
        QTime t;
        // Reading the bytes as Latin-1 is enough, since a valid stored date is plain ASCII. Text
        // that fails here gets another try below, where the display formats are accepted too.
        if (c->kind == Cell::Text && parseDbDateTime(QLatin1StringView(c->bytes, c->size), d, t))
            return fieldvalue::dateTimeValue(d, m_type == FieldType::Date ? QTime(0, 0) : t);
    }
    return fieldvalue::asDateTimeValue(raw(), m_type, m_name);
}

// Text comes back as its UTF-8 bytes, and null as an empty array.
QByteArray TField::AsBytes() const
{
    const QVariant v = raw();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

// Empty text is stored as null, so on a number or date field it clears the value instead of
// failing to parse.
void TField::setAsString(const QString& value) { write(value.isEmpty() ? QVariant() : QVariant(value)); }
void TField::setAsFloat(double value) { write(value); }
void TField::setAsInteger(qint64 value) { write(value); }
void TField::setAsDateTime(const QDateTime& value) { write(value); }
void TField::setAsDateTime(velka::TDateTime value) { write(velka::fromDateTimeValue(value)); }
void TField::setValue(const QVariant& value) { write(value); }
// normalize turns an invalid QVariant into null before it looks at the type, so this works for
// every field type.
void TField::clear() { write(QVariant()); }

} // namespace velka::db
