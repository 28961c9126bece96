#pragma once
// Small RAII helpers over the sqlite3 C API, used by the ERP database's own code
// (schema creation, package routines, demo data). Errors become EDatabaseError
// carrying SQLite's message.
#include "platform/db/DatabaseError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

namespace velka::erp::sql {

[[noreturn]] void raise(const QString& message);
[[noreturn]] void raise(sqlite3* db, const char* context);

struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens (or creates) a database file; throws on failure.
Connection open(const QString& path, bool create, bool readOnly = false);

// Runs one or more statements without results; throws on failure.
void exec(sqlite3* db, const QByteArray& sql);

struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

StatementPtr prepare(sqlite3* db, const QByteArray& sql, bool persistent = false);

// One use of a prepared statement: binds by position (1-based), steps, and on
// destruction resets it and clears its bindings so the next use starts clean.
class Use {
public:
    explicit Use(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& bind(int index, std::nullptr_t);
    Use& bind(int index, qint64 value);
    Use& bind(int index, int value) { return bind(index, qint64(value)); }
    Use& bind(int index, double value);
    Use& bind(int index, const QString& value); // a null QString binds NULL
    Use& bind(int index, const QByteArray& blob); // a null QByteArray binds NULL
    Use& bind(int index, const char* utf8) { return bind(index, QString::fromUtf8(utf8)); }
    Use& bindValue(int index, sqlite3_value* value);
    // Binds a nullable double (NULL when !has).
    Use& bindOptional(int index, bool has, double value);

    // Steps once: true while a row is available; throws on error.
    bool step();
    // Steps to completion (for statements without results).
    void run();

    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    double real(int column) const { return sqlite3_column_double(m_stmt, column); }
    QString text(int column) const;
    QByteArray blob(int column) const;

    sqlite3_stmt* statement() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt;
};

} // namespace velka::erp::sql
