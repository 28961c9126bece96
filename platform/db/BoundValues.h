#pragma once
// Not part of the engine's interface: hidden in the engine library.
//
// The values of one execution of a statement on the embedded database, for the
// bind binds of its text (OracleAdapter.h): each parameter looked up and converted
// once however many markers name it (the report statements carry a hundred
// markers of ten names), SYSDATE read once, so it holds one value through the
// whole execution, and USER. Once resolved, the values may be bound from any
// thread.
#include "platform/db/OracleAdapter.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace velka::db {

class BoundValues {
public:
    // Gives the value for a parameter name (upper case); throws when there is none.
    using Lookup = std::function<QVariant(const QString& upperName)>;

    // user: the session's user for USER (empty: NULL).
    explicit BoundValues(QByteArray user) : m_user(std::move(user)) {}

    // Looks up and converts what `binds` need that is not held yet. The binds must
    // outlive this object (names are kept by address). Throws what params throws.
    void resolve(const std::vector<BindSlot>& binds, const Lookup& params);

    // Binds `binds`, all resolved, to the statement's markers 1, 2, ... in order.
    // Returns SQLITE_OK or the first SQLite error code.
    int bind(sqlite3_stmt* stmt, const std::vector<BindSlot>& binds) const;

private:
    struct Value {
        enum Kind { Null, Real, Integer, Text, Blob } kind = Null;
        double real = 0;
        qint64 integer = 0;
        QByteArray bytes;
    };
    static Value convert(const QVariant& v);
    const Value* find(const QString& name) const;
    static int bindOne(sqlite3_stmt* stmt, int index, const Value& value);

    QByteArray m_user;
    QByteArray m_sysdate; // read at the first SYSDATE slot
    std::vector<std::pair<const QString*, Value>> m_params;
};

} // namespace velka::db
