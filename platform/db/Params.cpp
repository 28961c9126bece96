/*
 * Finds the named markers of a statement text and keeps, for each parameter, both the value as
 * given and the form the database receives. One scanner, scan, serves both text functions, so the
 * names that are listed and the colons that are unescaped follow the same rules. Every TParam
 * setter ends in set(), which alone writes the type, the value, the database form and the bound
 * flag, so these four stay in step. The As... readers convert from the value as given and never
 * from the database form.
 */
#include "platform/db/Params.h"

#include "platform/core/FormatSettings.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/VariantKind.h"

#include <QSet>

namespace velka::db {

namespace {

// Walks the text by the legacy rules; calls onParam(name) for each marker and
// onText(chunk) for the text as it goes to the database.
template<typename OnParam, typename OnText>
void scan(const QString& sql, OnParam onParam, OnText onText)
{
    const qsizetype n = sql.size();
    QChar quote; // the open literal's delimiter, or null
    qsizetype chunkStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // Only the delimiter that opened the literal closes it. A doubled quote, as in
            // 'it''s', closes and reopens at once, so no colon inside is missed.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':'))
            continue;
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            // "::" stands for one literal colon.
            onText(sql.mid(chunkStart, i + 1 - chunkStart));
            // In "x::text" the chunk sent is "x:" and the next one starts at "text". Skipping the
            // second colon as well keeps ":text" from being read as a marker.
            chunkStart = i + 2;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && sql::isNameChar(sql[j]))
            ++j;
        // A colon with no name character after it, as in ":=", is plain text.
        if (j > i + 1) {
            onParam(sql.mid(i + 1, j - i - 1));
            // The loop's own ++i then lands on the character after the name, so ":A:B" gives A and
            // B. chunkStart is not moved: the marker stays in the text sent to onText.
            i = j - 1;
        }
    }
    onText(sql.mid(chunkStart));
}

} // namespace

QStringList parseParamNames(const QString& sql)
{
    QStringList names;
    QSet<QString> seen; // case-folded, as names compare: a text with many markers stays linear
    scan(
        sql,
        [&](const QString& name) {
            // The first spelling wins: ":Id" followed by ":ID" gives the single entry "Id".
            if (const QString key = name.toCaseFolded(); !seen.contains(key)) {
                seen.insert(key);
                names.append(name);
            }
        },
        [](const QString&) {});
    return names;
}

QString unescapeColons(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    scan(sql, [](const QString&) {}, [&](const QString& chunk) { out += chunk; });
    return out;
}

// An explicit null also counts as bound. The database form is worked out here because boundValue()
// merely returns it.
void TParam::set(FieldType type, QVariant value)
{
    m_type = type;
    m_value = std::move(value);
    m_bound = true;
    if (m_value.isNull()) {
        m_dbValue = QVariant();
        return;
    }
    switch (m_type) {
    case FieldType::Date:
        m_dbValue = dateTimeToDbText(m_value.toDate(), QTime(0, 0));
        break;
    case FieldType::DateTime:
        m_dbValue = dateTimeToDbText(m_value.toDateTime());
        break;
    case FieldType::String:
    case FieldType::Memo:
        // Oracle's rule: an empty text is NULL.
        m_dbValue = m_value.toString().isEmpty() ? QVariant() : m_value;
        break;
    default:
        m_dbValue = m_value;
        break;
    }
}

void TParam::setAsString(const QString& value)
{
    set(FieldType::String, value);
}

void TParam::setAsFloat(double value)
{
    set(FieldType::Float, value);
}

void TParam::setAsInteger(qint64 value)
{
    set(FieldType::Integer, value);
}

// An invalid date-time becomes a null of type DateTime, not an error.
void TParam::setAsDateTime(const QDateTime& value)
{
    set(FieldType::DateTime, value.isValid() ? QVariant(value) : QVariant());
}

void TParam::setAsDateTime(velka::TDateTime value)
{
    setAsDateTime(velka::fromDateTimeValue(value));
}

void TParam::setAsDate(const QDate& value)
{
    // Kept as a calendar date: no QDateTime, so no local-time conversion.
    set(FieldType::Date, value.isValid() ? QVariant(value) : QVariant());
}

void TParam::setAsDate(velka::TDateTime value)
{
    setAsDate(velka::dateFromDateTimeValue(value));
}

void TParam::setValue(const QVariant& value)
{
    switch (variantKind(value)) {
    case VariantKind::Null:
        // An untyped null keeps the type set before: a Float parameter becomes a Float null.
        clear();
        break;
    case VariantKind::Real:
        setAsFloat(value.toDouble());
        break;
    case VariantKind::Integer:
        setAsInteger(value.toLongLong());
        break;
    case VariantKind::Date:
        setAsDate(value.toDate());
        break;
    case VariantKind::DateTime:
        setAsDateTime(value.toDateTime());
        break;
    case VariantKind::Blob:
        set(FieldType::Blob, value);
        break;
    case VariantKind::Text:
        setAsString(value.toString());
        break;
    }
}

void TParam::clear()
{
    set(m_type, QVariant());
}

QString TParam::AsString() const
{
    // Null reads as an empty text here, as 0 in AsFloat() and AsInteger(); IsNull() tells it from
    // a real empty or zero.
    if (m_value.isNull())
        return QString();
    switch (m_type) {
    case FieldType::Float:
        return velka::floatToStr(m_value.toDouble());
    case FieldType::Date:
        return velka::dateToStr(m_value.toDate());
    case FieldType::DateTime:
        return velka::dateToStr(m_value.toDateTime().date()) + QLatin1Char(' ')
            + m_value.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    default:
        return m_value.toString();
    }
}

double TParam::AsFloat() const
{
    if (m_value.isNull())
        return 0.0;
    if (m_type == FieldType::String) {
        bool ok = false;
        const double d = velka::strToFloat(m_value.toString(), &ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(m_value.toString()));
        return d;
    }
    // Dates read as their TDateTime number, the same form the TDateTime setters take.
    if (m_type == FieldType::Date)
        return velka::toDateTimeValue(m_value.toDate());
    if (m_type == FieldType::DateTime)
        return velka::toDateTimeValue(m_value.toDateTime());
    return m_value.toDouble();
}

qint64 TParam::AsInteger() const
{
    if (m_value.isNull())
        return 0;
    // A float is rounded, not cut: 2.6 gives 3. A text has to be a whole number, so "12" gives 12
    // and "1.5" throws.
    if (m_type == FieldType::Float)
        return qRound64(m_value.toDouble());
    bool ok = false;
    const qint64 v = m_value.toLongLong(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(m_value.toString()));
    return v;
}

} // namespace velka::db
