#pragma once
// Named parameters of a query and the rules by which they are found in its text.
#include "platform/core/DateTime.h"
#include "platform/db/DbExport.h"
#include "platform/db/Fields.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace velka::db {

// The parameter names of a statement text, in order of first appearance, one
// entry per distinct name (compared without regard to case). The legacy rules:
// ":NAME" is a parameter (a name is letters, digits, '_', '$', '#', so ":1"
// is one); "::" is a literal colon and makes no parameter; a colon inside a
// '...' or "..." literal makes no parameter; comments are NOT skipped, so a
// marker inside a comment is a parameter.
VELKA_DB_EXPORT QStringList parseParamNames(const QString& sql);

// The text as it goes to a database that takes the statement unchanged:
// every "::" outside literals becomes one ':'.
VELKA_DB_EXPORT QString unescapeColons(const QString& sql);

class VELKA_DB_EXPORT TParam {
public:
    explicit TParam(QString name) : m_name(std::move(name)) {}

    const QString& Name() const { return m_name; }
    FieldType DataType() const { return m_type; }
    // True once a value (or an explicit null) was given.
    bool Bound() const { return m_bound; }
    bool IsNull() const { return m_value.isNull(); }

    void setAsString(const QString& value);
    void setAsFloat(double value);
    void setAsInteger(qint64 value);
    void setAsDateTime(const QDateTime& value);
    void setAsDateTime(velka::TDateTime value);
    void setAsDate(const QDate& value);
    void setAsDate(velka::TDateTime value);
    // A variant of any of the types above (QString, double, int, qint64, QDate, QDateTime, QByteArray).
    void setValue(const QVariant& value);
    // A typed null (the parameter counts as given).
    void clear();

    // The value as given: QString, double, qint64, QDate (setAsDate), QDateTime or
    // QByteArray; a null QVariant for null.
    QVariant Value() const { return m_value; }
    QString AsString() const;
    double AsFloat() const;
    qint64 AsInteger() const;

    // The value as the embedded database receives it: dates as 'YYYY-MM-DD HH:MM:SS'
    // text, an empty text as NULL (Oracle's rule). Worked out once when the value
    // is set, so a statement executed again and again converts nothing; dates are
    // written as the wall-clock date and time they hold, with no time-zone work.
    const QVariant& boundValue() const { return m_dbValue; }

private:
    friend class TQuery;
    void set(FieldType type, QVariant value);

    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    QVariant m_dbValue;
    bool m_bound = false;
};

} // namespace velka::db
