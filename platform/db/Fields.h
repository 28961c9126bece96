#pragma once
// Typed fields of an open query. A field reads the query's current row (or the
// row being edited); its object lives while the query stays open.
#include "platform/core/DateTime.h"
#include "platform/db/DbExport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace velka::db {

class TQuery;

enum class FieldType { Unknown, String, Memo, Integer, Float, Date, DateTime, Blob };

// "String", "Float", ... as a caption or an error text shows it.
VELKA_DB_EXPORT QString fieldTypeName(FieldType type);

// Dates travel to and from the embedded database as this text. The date and time
// are written as they read (wall-clock), with no time-zone conversion.
VELKA_DB_EXPORT QString dateTimeToDbText(const QDateTime& value);
VELKA_DB_EXPORT QString dateTimeToDbText(const QDate& date, const QTime& time);
// Parses 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM' or 'YYYY-MM-DD HH:MM:SS' (a 'T' may
// stand for the blank); an invalid QDateTime when the text is not such a date.
VELKA_DB_EXPORT QDateTime dateTimeFromDbText(const QString& text);
// The same into a date and a time of day, without building a QDateTime (fast path).
VELKA_DB_EXPORT bool parseDbDateTime(QStringView text, QDate& date, QTime& time);
VELKA_DB_EXPORT bool parseDbDateTime(QLatin1StringView text, QDate& date, QTime& time);

class VELKA_DB_EXPORT TField {
public:
    TField(TQuery* query, int index, QString name, FieldType type, QByteArray declaredType);

    int Index() const { return m_index; }
    const QString& FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    // The column's declared type as the database reports it (may be empty).
    const QByteArray& declaredType() const { return m_declaredType; }

    const QString& DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& label) { m_label = label; }

    bool IsNull() const;
    QString AsString() const;
    double AsFloat() const;
    qint64 AsInteger() const;
    velka::TDateTime AsDateTime() const;
    QDateTime asQDateTime() const;
    QByteArray AsBytes() const;
    // Null QVariant for null; QString, double, qint64, QDateTime (date and date-time) or QByteArray.
    QVariant AsVariant() const;
    // The text a grid shows: floats with the library's decimal separator, dates as
    // "dd/mm/yyyy" (date-times add " hh:mm:ss" when they have a time), blobs "(BLOB)".
    QString DisplayText() const;

    // Editing the current row of a query with cached updates (between Edit and Post).
    void setAsString(const QString& value);
    void setAsFloat(double value);
    void setAsInteger(qint64 value);
    void setAsDateTime(const QDateTime& value);
    void setAsDateTime(velka::TDateTime value);
    void setValue(const QVariant& value);
    void clear();

private:
    friend class TQuery;
    QVariant raw() const;
    void write(const QVariant& value);

    TQuery* m_query;
    int m_index;
    QString m_name;
    QString m_label;
    FieldType m_type;
    QByteArray m_declaredType;
};

// Conversions of a stored value (as the row buffer holds it) by field type; also
// used by the grid model for rows other than the current one.
namespace fieldvalue {
VELKA_DB_EXPORT bool isNull(const QVariant& v);
VELKA_DB_EXPORT QString asString(const QVariant& v, FieldType type);
VELKA_DB_EXPORT double asFloat(const QVariant& v, FieldType type, const QString& fieldName);
VELKA_DB_EXPORT qint64 asInteger(const QVariant& v, FieldType type, const QString& fieldName);
VELKA_DB_EXPORT QDateTime asDateTime(const QVariant& v, FieldType type, const QString& fieldName);
// Days and fraction (0 for null).
VELKA_DB_EXPORT velka::TDateTime asDateTimeValue(const QVariant& v, FieldType type, const QString& fieldName);
VELKA_DB_EXPORT QVariant asVariant(const QVariant& v, FieldType type);
VELKA_DB_EXPORT QString displayText(const QVariant& v, FieldType type);
// A value given by the program, stored the way the database would have delivered it.
VELKA_DB_EXPORT QVariant normalize(const QVariant& v, FieldType type, const QString& fieldName);
} // namespace fieldvalue

} // namespace velka::db
