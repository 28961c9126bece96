/*
 * Wraps the SQLite C interface so that the failures it checks become EDatabaseError. A caller
 * opens a connection, runs plain SQL with exec or compiles a statement with prepare, and then
 * works through a Use, which binds values, steps and reads columns. When the Use ends the
 * statement is reset and can be used again.
 */
#include "erp/Sqlite.h"

#include "platform/core/OutputFile.h"

namespace velka::erp::sql {

void raise(const QString& message)
{
    throw db::EDatabaseError(message);
}

namespace {

// SQLite's message for the connection's last error; for a failed read or write
// (disk I/O error, database or disk is full) with the system's reason that SQLite
// does not tell: "disk I/O error (File too large)".
QString errorText(sqlite3* db, const char* message)
{
    // Copied at once, because SQLite may overwrite its message buffer on a later call on the
    // connection.
    QString text = QString::fromUtf8(message);
    // Extended codes keep the primary code in the low byte: 778, a failed write, gives 10, which
    // is SQLITE_IOERR.
    const int primary = sqlite3_errcode(db) & 0xff;
    if (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN) {
        int error = sqlite3_system_errno(db);
        // SQLite keeps the last failure of each file too, which later calls do not overwrite.
        for (int i = 0; error == 0 && sqlite3_db_name(db, i); ++i)
            sqlite3_file_control(db, sqlite3_db_name(db, i), SQLITE_FCNTL_LAST_ERRNO, &error);
        if (error != 0)
            text += QStringLiteral(" (%1)").arg(systemErrorText(error));
    }
    return text;
}

} // namespace

void raise(sqlite3* db, const char* context)
{
    // SQLite leaves the handle null when it cannot allocate the connection, so there is no message
    // to ask for.
    const QString message = db ? errorText(db, sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    if (context && *context)
        raise(QStringLiteral("%1: %2").arg(QString::fromUtf8(context), message));
    raise(message);
}

Connection open(const QString& path, bool create, bool readOnly)
{
    sqlite3* raw = nullptr;
    // readOnly wins over create: a read-only open never makes a file.
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
    // the same time.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is wrapped before the result is tested, since SQLite usually returns one even
    // when opening fails and it still has to be closed.
    Connection db(raw);
    if (rc != SQLITE_OK)
        raise(raw, "cannot open database file");
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

void exec(sqlite3* db, const QByteArray& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is built before sqlite3_free releases the buffer it comes from.
        const QString message = errorText(db, error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        raise(message);
    }
}

StatementPtr prepare(sqlite3* db, const QByteArray& sql, bool persistent)
{
    sqlite3_stmt* stmt = nullptr;
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    // Only the first statement in sql is compiled; no tail pointer is asked for.
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), flags, &stmt, nullptr) != SQLITE_OK)
        raise(db, nullptr);
    return StatementPtr(stmt);
}

Use::~Use()
{
    // Reset ends the running statement and with it its hold on the database, but keeps the bound
    // values, so those are cleared separately.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

Use& Use::bind(int index, std::nullptr_t)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

Use& Use::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Use& Use::bind(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

Use& Use::bind(int index, const QString& value)
{
    // A null string becomes SQL NULL, an empty one a text of length zero. SQLITE_TRANSIENT makes
    // SQLite copy the bytes, as utf8 is gone after this block.
    if (value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
    } else {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

Use& Use::bind(int index, const QByteArray& blob)
{
    if (blob.isNull())
        sqlite3_bind_null(m_stmt, index);
    else
        sqlite3_bind_blob(m_stmt, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

Use& Use::bindValue(int index, sqlite3_value* value)
{
    sqlite3_bind_value(m_stmt, index, value);
    return *this;
}

Use& Use::bindOptional(int index, bool has, double value)
{
    return has ? bind(index, value) : bind(index, nullptr);
}

bool Use::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other result, a busy database included, ends in an exception.
    raise(sqlite3_db_handle(m_stmt), nullptr);
}

void Use::run()
{
    // Rows that the statement returns are discarded.
    while (step()) {
    }
}

QString Use::text(int column) const
{
    if (isNull(column))
        return {};
    // The text is fetched before its length, because fetching may convert the value and change the
    // byte count.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Use::blob(int column) const
{
    if (isNull(column))
        return {};
    // SQLite's pointer holds only until the next step or reset, so the bytes are copied out.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

} // namespace velka::erp::sql
