/*
 * Runs statements on one of three back ends, chosen when the connection is built: an embedded
 * SQLite handle, a server link, or a Qt SQL driver that gets the text nearly as written. prepare()
 * returns a statement that keeps the connection alive; its user calls execute(), then fetch()
 * until it returns false, and finish() to stop early. Statements register with the connection, so
 * close() can release what they compiled before the handle goes away. On the embedded database a
 * progress handler stops long statements on a cancel or a passed deadline, and embeddedError()
 * tells the two apart.
 */
#include "platform/db/Connection.h"

#include "platform/db/BoundValues.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/EmbeddedDriver.h"
#include "platform/db/FaultInjection.h"
#include "platform/db/Fields.h"
#include "platform/db/LinguisticSort.h"
#include "platform/db/OracleAdapter.h"
#include "platform/db/OracleFunctions.h"
#include "platform/db/ParallelUnion.h"
#include "platform/db/Params.h"
#include "platform/db/RowStore.h"
#include "platform/db/ServerConnection.h"
#include "platform/db/SiblingConnection.h"
#include "platform/db/StatementProgress.h"
#include "platform/db/UnionSplit.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace velka::db {

namespace {

// Virtual machine steps between two progress checks (a few tens of microseconds).
constexpr int kProgressSteps = 1000;

// SQLite's last error as the user reads it: a statement the authorizer refused is
// Oracle's privilege error, and the parser's stack limit is told in plain words.
QString sqliteError(sqlite3* db)
{
    // Must run before another call on the handle replaces its last error. SQLite keeps the primary
    // code in the low byte, so the mask below also matches extended codes.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // A refused function call is reported as a plain error ("not authorized to use function: F").
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_AUTH || message.startsWith(QLatin1String("not authorized")))
        return QStringLiteral("ORA-01031: insufficient privileges");
    if (message == QLatin1String("parser stack overflow"))
        return QStringLiteral("Statement nested too deeply for the embedded database's SQL parser "
                              "(parser stack overflow): use fewer nested parentheses, subqueries or CASE expressions");
    return message;
}

// A monotonic clock, so setting the system's time neither expires nor extends a deadline.
qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads NAME=VALUE lines; the first line whose name matches in any letter case wins. The value is
// everything after the first '=', spaces included: "PASSWORD=a=b" gives "a=b". A missing name
// gives a null string.
QString paramValueOf(const QStringList& params, const QString& name)
{
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// A translated statement (or block) compiled on the embedded database.
class SqliteStatement final : public PreparedStatement {
public:
    // A block's texts are checked here but compiled only when it runs, so its SQL errors appear at
    // execute().
    SqliteStatement(std::shared_ptr<Connection> connection, std::shared_ptr<const Translation> translation,
                    bool parallelBranches)
        : m_connection(std::move(connection)), m_translation(std::move(translation))
    {
        // One slot for each translated text; compile() fills it, and null means not compiled.
        m_stmts.resize(m_translation->statements.size(), nullptr);
        // The session judges each text before any part of it is compiled, here or on a sibling.
        if (const EmbeddedSession* session = m_connection->embeddedSession()) {
            for (const auto& statement : m_translation->statements)
                session->checkStatement(statement.sql);
        }
        // A block is never split: its statements run one after the other inside one savepoint.
        if (parallelBranches && m_translation->kind == Translation::Kind::Statement) {
            if (std::optional<UnionSplit> split = splitUnionAll(m_translation->statements[0])) {
                m_parallel = std::make_unique<ParallelUnion>(m_connection, std::move(*split));
                if (!m_parallel->compile())
                    m_parallel.reset(); // run whole: its own errors, its own plan
            }
        }
        // Compile the statement now so errors in the text surface at prepare time.
        if (m_translation->kind == Translation::Kind::Statement) {
            // With a split in place compile(0) compiles the split's outer text. If that fails, the
            // split is dropped and the full text is compiled, so an error that reaches the user is
            // about the whole statement.
            try {
                compile(0);
            } catch (const EDatabaseError&) {
                if (!m_parallel)
                    throw;
                m_parallel.reset(); // the rest of the statement did not compile alone: run it whole
                compile(0);
            }
        }
        // Registered only once built: a constructor that throws runs no destructor to unregister.
        m_connection->registerStatement(this);
    }

    ~SqliteStatement() override
    {
        // m_connection is released only after this body, so the database handle outlives the
        // compiled statements even when this object was the connection's last user.
        invalidate();
        m_connection->unregisterStatement(this);
    }

    // Starts an execution and, for a single statement, takes the first step at once, so errors and
    // the row count are known on return.
    void execute(const ParamLookup& params) override
    {
        StatementProgress::refuseReentry();
        m_connection->checkOpen();
        // The previous execution must be reset first, because SQLite refuses new values for a
        // statement that is still running.
        finish();
        m_rowsAffected = 0;
        m_fetchedBytes = 0;
        // The time limit counts from here, and fetch() runs against the same deadline, so the time
        // a caller spends between rows counts too.
        m_connection->startStatementClock();
        countStatementForFaultInjection();
        Engine::instance().counters().executions++;
        sqlite3* db = m_connection->sqliteHandle();
        switch (m_translation->kind) {
        case Translation::Kind::Empty:
            return;
        case Translation::Kind::Commit:
            // Autocommit is off exactly while a transaction is open. Without this test a COMMIT
            // outside a transaction would be an SQLite error, where Oracle accepts it.
            if (!sqlite3_get_autocommit(db))
                sqliteExec(db, "COMMIT");
            return;
        case Translation::Kind::Rollback:
            if (!sqlite3_get_autocommit(db))
                sqliteExec(db, "ROLLBACK");
            return;
        case Translation::Kind::SetRole: {
            // Roles belong to the driver's session, so without one every role name is unknown.
            EmbeddedSession* session = m_connection->embeddedSession();
            if (!session)
                throw EDatabaseError(QStringLiteral("ORA-01919: role '%1' does not exist").arg(m_translation->role.toUpper()));
            // A password given as a parameter is looked up at each execution; otherwise the one
            // written in the statement is used.
            const QString password = m_translation->passwordParam.isEmpty()
                ? m_translation->password
                : params(m_translation->passwordParam).toString();
            session->setRole(m_translation->role, password);
            return;
        }
        case Translation::Kind::Statement: {
            sqlite3_stmt* stmt = compile(0);
            // One BoundValues serves the outer text and the branches, so a parameter or SYSDATE
            // has the same value in both. arm() comes last because it takes the values over, and
            // it must come before the first step.
            if (m_parallel) {
                auto values = bindValues(stmt, m_parallel->outer(), params);
                m_parallel->resolve(*values, params);
                m_parallel->arm(std::move(values));
            } else {
                bindValues(stmt, m_translation->statements[0], params);
            }
            m_active = stmt;
            // SQLite does the work of a statement only when it is stepped, so an INSERT or UPDATE
            // happens here. A query stops at its first row, which m_pendingRow keeps for fetch().
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                m_pendingRow = true;
                return;
            }
            if (rc != SQLITE_DONE) {
                // The text is taken before the reset, since the error belongs to the handle and
                // later calls may replace it.
                const QString message = m_connection->embeddedError();
                sqlite3_reset(stmt);
                m_active = nullptr;
                throw EDatabaseError(message);
            }
            // After a query sqlite3_changes() still gives the count of an earlier change, so a
            // statement with result columns reports 0.
            m_rowsAffected = sqlite3_column_count(stmt) == 0 ? sqlite3_changes(db) : 0;
            // Nothing more to read: leave the statement with no open cursor.
            sqlite3_reset(stmt);
            // m_active is still set, so without this flag fetch() would step the reset statement
            // and run it a second time.
            m_done = true;
            return;
        }
        case Translation::Kind::Block:
            runBlock(params);
            return;
        }
    }

    // Can be asked before execute(), since a single statement is compiled in the constructor.
    // After invalidate() the slot is null and the answer is false.
    bool returnsRows() const override
    {
        return m_translation->kind == Translation::Kind::Statement && m_stmts[0] && sqlite3_column_count(m_stmts[0]) > 0;
    }

    int columnCount() const override { return returnsRows() ? sqlite3_column_count(m_stmts[0]) : 0; }

    QString columnName(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_name(m_stmts[0], column));
    }

    // SQLite knows a declared type only for a result taken straight from a table column; an
    // expression such as A + 1 gives an empty name.
    QByteArray declaredType(int column) const override
    {
        const char* t = sqlite3_column_decltype(m_stmts[0], column);
        return t ? QByteArray(t) : QByteArray();
    }

    // Fills one row; out must have room for columnCount() cells. Returns false at the end and on
    // further calls.
    bool fetch(Cell* out, RowStore& store) override
    {
        StatementProgress::refuseReentry();
        if (!m_active || m_done)
            return false;
        sqlite3_stmt* stmt = m_active;
        // The first call after execute() delivers the row already stepped to; later calls step to
        // the next one.
        if (!m_pendingRow) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                // The reset closes the cursor, so a result read to its end holds no read lock
                // while the statement object lives on.
                sqlite3_reset(stmt);
                m_done = true;
                return false;
            }
            if (rc != SQLITE_ROW) {
                const QString message = m_connection->embeddedError();
                sqlite3_reset(stmt);
                m_done = true;
                throw EDatabaseError(message);
            }
        }
        m_pendingRow = false;
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                out[i].kind = Cell::Integer;
                out[i].integer = sqlite3_column_int64(stmt, i);
                break;
            case SQLITE_FLOAT:
                out[i].kind = Cell::Real;
                out[i].real = sqlite3_column_double(stmt, i);
                break;
            case SQLITE_TEXT: {
                // The text is asked for before its length: sqlite3_column_text() may convert the
                // value, and the byte count must be that of the converted text. The pointer is
                // good only until the next step or reset.
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                store.setText(out[i], p, static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, i)));
                break;
            }
            case SQLITE_BLOB: {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
                store.setBlob(out[i], p, static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, i)));
                break;
            }
            // SQLITE_NULL writes nothing, so the cell keeps the state in which the caller passed
            // it.
            default:
                break;
            }
        }
        // The rows' bytes as the row store keeps them, against the connection's ceiling.
        qint64 bytes = qint64(sizeof(Cell)) * n;
        // Three columns, one of them a text of 10 bytes and one a blob of 200, count as 3 *
        // sizeof(Cell) + 210 bytes.
        for (int i = 0; i < n; ++i)
            bytes += out[i].kind == Cell::Text || out[i].kind == Cell::Blob ? out[i].size : 0;
        m_fetchedBytes += bytes;
        // The sum covers all rows fetched in this execution, whether or not the caller still keeps
        // them. A total equal to the ceiling passes; the row that goes over it is not delivered
        // and ends the execution.
        if (m_fetchedBytes > m_connection->rowMemoryCeiling()) {
            sqlite3_reset(stmt);
            m_done = true;
            throw EDatabaseError(rowMemoryError(m_connection->rowMemoryCeiling()));
        }
        Engine::instance().counters().rowsFetched++;
        return true;
    }

    // Ends the execution but keeps the compiled statements, so the next execute() need not parse
    // the text again. The cursor is closed before disarm(), so nothing is still reading when the
    // parallel part is stood down.
    void finish() override
    {
        if (m_active)
            sqlite3_reset(m_active);
        if (m_parallel)
            m_parallel->disarm();
        m_active = nullptr;
        m_pendingRow = false;
        m_done = false;
    }

    int rowsAffected() const override { return m_rowsAffected; }

    // Runs from the connection's close() and again from the destructor, so it must bear a second
    // call: the slots are null by then and are skipped.
    void invalidate() override
    {
        for (sqlite3_stmt*& s : m_stmts) {
            if (s)
                sqlite3_finalize(s);
            s = nullptr;
        }
        if (m_parallel)
            m_parallel->invalidate();
        m_active = nullptr;
        m_pendingRow = false;
        m_invalid = true;
    }

private:
    // Compiles a text at its first use and then returns the same handle, which this object owns
    // and invalidate() finalizes.
    sqlite3_stmt* compile(size_t index)
    {
        // After close() the slots are empty and the connection's handle is null; this check turns
        // that into a clear error before SQLite is called.
        if (m_invalid)
            m_connection->checkOpen();
        if (m_stmts[index])
            return m_stmts[index];
        // With a split, slot 0 holds the outer text. The constructor drops m_parallel before it
        // retries, and that is what selects the full text here.
        const QByteArray& text = index == 0 && m_parallel ? m_parallel->outer().sql : m_translation->statements[index].sql;
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and run many times, so
        // it avoids the small memory pool meant for short-lived ones.
        const int rc = sqlite3_prepare_v3(m_connection->sqliteHandle(), text.constData(), static_cast<int>(text.size()),
            SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        if (rc != SQLITE_OK) {
            const QString message = m_connection->embeddedError();
            sqlite3_finalize(stmt);
            throw EDatabaseError(message);
        }
        Engine::instance().counters().prepares++;
        m_stmts[index] = stmt;
        return stmt;
    }

    // This execution's values, bound to the statement's markers.
    std::shared_ptr<BoundValues> bindValues(sqlite3_stmt* stmt, const TranslatedSql& sql, const ParamLookup& params,
                                            std::shared_ptr<BoundValues> values = nullptr)
    {
        // Without a session there is no user name, and the empty one makes USER bind as NULL.
        if (!values) {
            const EmbeddedSession* session = m_connection->embeddedSession();
            values = std::make_shared<BoundValues>(session ? session->user().toUtf8() : QByteArray());
        }
        values->resolve(sql.binds, params);
        if (values->bind(stmt, sql.binds) != SQLITE_OK)
            throw EDatabaseError(m_connection->embeddedError());
        return values;
    }

    void runBlock(const ParamLookup& params)
    {
        sqlite3* db = m_connection->sqliteHandle();
        // Every statement is compiled before the first one runs: a statement the
        // database refuses (a privilege, a bad name) stops the block before it did anything.
        for (size_t i = 0; i < m_stmts.size(); ++i)
            compile(i);
        // A savepoint works inside an open transaction, where BEGIN would fail, and lets a failure
        // undo the block alone. Outside a transaction it opens one, which the release commits.
        sqliteExec(db, "SAVEPOINT velka_block");
        try {
            std::shared_ptr<BoundValues> values; // SYSDATE holds one value through the block
            for (size_t i = 0; i < m_stmts.size(); ++i) {
                sqlite3_stmt* stmt = compile(i);
                // The first pass creates the values and hands them on; each later statement looks
                // up only the names not held yet.
                values = bindValues(stmt, m_translation->statements[i], params, std::move(values));
                int rc;
                // A block returns no rows, so any are dropped, but the stepping goes on until the
                // statement has done all its work.
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE) {
                    const QString message = m_connection->embeddedError();
                    sqlite3_reset(stmt);
                    throw EDatabaseError(message);
                }
                // An UPDATE of 3 rows, a SELECT and a DELETE of 2 rows give 5. Without the test
                // the SELECT would add the 3 of the UPDATE again.
                if (sqlite3_column_count(stmt) == 0)
                    m_rowsAffected += sqlite3_changes(db);
                sqlite3_reset(stmt);
            }
        } catch (...) {
            // Called directly because sqliteExec() could throw and replace the error being passed
            // on. ROLLBACK TO undoes the work but leaves the savepoint open, so the release must
            // follow.
            sqlite3_exec(db, "ROLLBACK TO velka_block; RELEASE velka_block", nullptr, nullptr, nullptr);
            throw;
        }
        sqliteExec(db, "RELEASE velka_block");
    }

    // Declared before m_parallel and so destroyed after it: the connection owns the siblings,
    // which must not go first.
    std::shared_ptr<Connection> m_connection;
    std::shared_ptr<const Translation> m_translation;
    std::vector<sqlite3_stmt*> m_stmts;
    qint64 m_fetchedBytes = 0; // this execution's fetched rows
    std::unique_ptr<ParallelUnion> m_parallel; // the first statement's UNION ALL, when run in parallel
    // The statement that fetch() steps and finish() resets; it points to one of m_stmts and is not
    // owned here.
    sqlite3_stmt* m_active = nullptr;
    // execute() has stepped to a row that fetch() has not delivered yet.
    bool m_pendingRow = false;
    // The execution has ended, by its last row or an error, and must not be stepped again until
    // finish() clears this.
    bool m_done = false;
    // Set for good by invalidate(); makes compile() ask whether the connection is still open.
    bool m_invalid = false;
    int m_rowsAffected = 0;
};

// A statement passed unchanged to a Qt SQL driver (a real Oracle through QOCI/QODBC).
class QtStatement final : public PreparedStatement {
public:
    // The names are read from the original text, where an escaped colon can still be told from a
    // marker; the driver then gets the text with the escapes removed. The false argument fetches
    // the Qt connection without opening it.
    QtStatement(std::shared_ptr<Connection> connection, const QString& sql)
        : m_connection(std::move(connection))
        , m_names(parseParamNames(sql))
        , m_query(std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection->qtConnectionName(), false)))
    {
        // Rows are read once, in order, so the driver need not keep those already passed.
        m_query->setForwardOnly(true);
        if (!m_query->prepare(unescapeColons(sql)))
            throw EDatabaseError(m_query->lastError().text());
        Engine::instance().counters().prepares++;
        m_connection->registerStatement(this);
    }

    ~QtStatement() override
    {
        invalidate();
        m_connection->unregisterStatement(this);
    }

    void execute(const ParamLookup& params) override
    {
        m_connection->checkOpen();
        countStatementForFaultInjection();
        Engine::instance().counters().executions++;
        // The marker keeps its spelling from the text, while the value is looked up in upper case:
        // :DeptNo asks for DEPTNO.
        for (const QString& name : m_names)
            m_query->bindValue(QLatin1Char(':') + name, params(name.toUpper()));
        // The database's own message is preferred; Qt's combined text is used only when that one
        // is empty.
        if (!m_query->exec())
            throw EDatabaseError(m_query->lastError().databaseText().isEmpty() ? m_query->lastError().text()
                                                                                : m_query->lastError().databaseText());
    }

    // After invalidate() there is no query, and the statement then reports no rows and no columns.
    bool returnsRows() const override { return m_query && m_query->isSelect(); }
    int columnCount() const override { return m_query ? m_query->record().count() : 0; }
    QString columnName(int column) const override { return m_query->record().fieldName(column); }

    // Names a type from the kind of value the driver reports, in the words a declared column would
    // use. Whatever is not listed counts as text.
    QByteArray declaredType(int column) const override
    {
        switch (m_query->record().field(column).metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return "INTEGER";
        case QMetaType::Double:
            return "NUMBER";
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return "DATE";
        case QMetaType::QByteArray:
            return "BLOB";
        default:
            return "VARCHAR2";
        }
    }

    bool fetch(Cell* out, RowStore& store) override
    {
        if (!m_query || !m_query->next())
            return false;
        const int n = m_query->record().count();
        for (int i = 0; i < n; ++i) {
            QVariant v = m_query->value(i);
            // Dates become the text form that SYSDATE also has on the embedded database, so
            // readers meet one form. A date without a time gets midnight.
            if (v.typeId() == QMetaType::QDateTime)
                v = dateTimeToDbText(v.toDateTime());
            else if (v.typeId() == QMetaType::QDate)
                v = dateTimeToDbText(QDateTime(v.toDate(), QTime(0, 0)));
            store.set(out[i], v);
        }
        Engine::instance().counters().rowsFetched++;
        return true;
    }

    void finish() override
    {
        if (m_query)
            m_query->finish();
    }

    int rowsAffected() const override { return m_query ? m_query->numRowsAffected() : 0; }

    // The query must be gone before close() calls removeDatabase(), since Qt requires that no
    // query still uses a connection being removed.
    void invalidate() override { m_query.reset(); }

private:
    std::shared_ptr<Connection> m_connection;
    QStringList m_names;
    std::unique_ptr<QSqlQuery> m_query;
};

// Gives every connection a Qt name of its own; atomic, so two threads that open connections at
// once cannot get the same one.
std::atomic<int> g_connectionCounter{0};

} // namespace

void sqliteExec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before sqlite3_free() releases SQLite's buffer. SQLite may leave that
        // buffer null, and then the handle's last error is used.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw EDatabaseError(message);
    }
}

// The upper-case names of the date columns in the schemas attached to db (a name
// that is a date in one table and not in another is left out), for the dialect
// adapter's date arithmetic. Each schema file is read through a handle of its own:
// the session's access rules may hide the catalog from the connection itself.
// A file that cannot be read adds nothing.
QSet<QString> embeddedDateColumns(sqlite3* db)
{
    // True while every table seen so far declares the name as DATE. CREATED as DATE in two tables
    // stays true; one table with another type makes it false for good.
    QHash<QString, bool> allDates;
    // sqlite3_db_name() returns null past the last schema, which ends the loop.
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i) {
        const char* file = sqlite3_db_filename(db, schema);
        // In-memory and temporary schemas have no file that a second handle could open.
        if (!file || !*file)
            continue;
        sqlite3* reader = nullptr;
        if (sqlite3_open_v2(file, &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(reader,
                    "SELECT upper(p.name), upper(p.type) = 'DATE' FROM sqlite_schema s, pragma_table_info(s.name) p "
                    "WHERE s.type = 'table'", -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
                    const bool date = sqlite3_column_int(stmt, 1) != 0;
                    const auto it = allDates.find(name);
                    if (it == allDates.end())
                        allDates.insert(name, date);
                    else
                        *it = *it && date;
                }
            }
            sqlite3_finalize(stmt);
        }
        // SQLite usually hands out a handle even when opening fails, so it is closed in both
        // cases, after the statement compiled on it.
        sqlite3_close_v2(reader);
    }
    QSet<QString> names;
    for (auto it = allDates.cbegin(); it != allDates.cend(); ++it) {
        if (it.value())
            names.insert(it.key());
    }
    return names;
}

void setUpEmbeddedHandle(sqlite3* db, std::function<const QCollator*()> linguisticSort)
{
    // An unknown "NAME" must be an error, never a string literal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Oracle's LIKE tells capitals from small letters.
    sqliteExec(db, "PRAGMA case_sensitive_like = ON");
    registerOracleFunctions(db);
    // No value the database makes or takes grows past this (SQLite: "string or blob too big").
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    registerLinguisticCollation(db, std::move(linguisticSort));
    // Before the driver: once it has prepared the connection, its access rules may
    // refuse any change of schema.
    sqliteExec(db, "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY");
}

// POSTGRESQL, or an embedded driver whose SERVER NAME is a server's address, makes a server link.
// Any other embedded driver, or SQLITE, makes an embedded database, and every other name is taken
// as that of a Qt SQL driver.
Connection::Connection(const Session& owner, const QString& driverName, const QStringList& params)
    : m_owner(&owner)
    , m_driverName(driverName)
    , m_qtName(QStringLiteral("velka_db_%1").arg(++g_connectionCounter))
{
    std::shared_ptr<EmbeddedDriver> embedded = embeddedDriver(driverName);
    if (driverName.compare(QLatin1String("POSTGRESQL"), Qt::CaseInsensitive) == 0
        || (embedded && isServerAddress(paramValueOf(params, QStringLiteral("SERVER NAME"))))) {
        m_kind = Kind::Server;
        m_server = std::make_unique<ServerLink>(params);
        m_adapter = std::make_unique<OracleAdapter>(m_server.get());
        m_adapter->setDateColumns(m_server->dateColumns());
        m_open = true;
        return;
    }
    m_kind = (embedded || driverName.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0) ? Kind::Embedded
                                                                                                   : Kind::PassThrough;
    if (m_kind == Kind::PassThrough) {
        if (!QSqlDatabase::isDriverAvailable(driverName))
            throw EDatabaseError(QStringLiteral("Database driver '%1' is not available").arg(driverName));
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName, m_qtName);
        db.setDatabaseName(paramValueOf(params, QStringLiteral("SERVER NAME")));
        db.setUserName(paramValueOf(params, QStringLiteral("USER NAME")));
        db.setPassword(paramValueOf(params, QStringLiteral("PASSWORD")));
        if (!db.open()) {
            const QString message = db.lastError().text();
            // Qt wants no QSqlDatabase copy left when a connection is removed, so this one is
            // emptied first.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_qtName);
            throw EDatabaseError(message);
        }
        m_open = true;
        return;
    }

    // The embedded database: a Qt SQLite connection whose handle the driver
    // prepares (attaching its schema files) and the adapter then serves.
    {
        // This copy ends with the block, so it is gone when close() removes the connection, also
        // on the failure path below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_qtName);
        // "SQLITE" without a driver opens the file named by SERVER NAME (tests, tools).
        const QString file = embedded ? QStringLiteral(":memory:") : paramValueOf(params, QStringLiteral("SERVER NAME"));
        db.setDatabaseName(file.isEmpty() ? QStringLiteral(":memory:") : file);
        if (!db.open()) {
            const QString message = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_qtName);
            throw EDatabaseError(message);
        }
        const QVariant handle = db.driver()->handle();
        // The variant is read as a SQLite handle only when its type name says it is one; otherwise
        // m_sqlite stays null and the check below throws.
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_sqlite = *static_cast<sqlite3* const*>(handle.constData());
    }
    // Set before the remaining steps, because close() does nothing on a connection that is not
    // open. A constructor that throws runs no destructor, so the catch below has to clean up
    // through close().
    m_open = true;
    try {
        if (!m_sqlite)
            throw EDatabaseError(QStringLiteral("The SQLite driver did not expose its connection handle"));
        // The session does not exist yet, so the handle gets a function that looks it up when
        // called and gives null until then.
        setUpEmbeddedHandle(m_sqlite, [this]() -> const QCollator* {
            return m_session ? m_session->linguisticSort() : nullptr;
        });
        if (embedded)
            m_session = embedded->open(m_sqlite, params);
        // Long statements hear the thread's StatementProgress scope (a window kept alive, a cancel)
        // and the connection's time limit.
        sqlite3_progress_handler(
            m_sqlite, kProgressSteps, [](void* connection) { return static_cast<Connection*>(connection)->progress() ? 0 : 1; },
            this);
    } catch (...) {
        close();
        throw;
    }
    m_adapter = std::make_unique<OracleAdapter>(m_session.get());
    // Read only after open(), which attaches the schema files whose columns are looked through.
    if (m_session)
        m_adapter->setDateColumns(embeddedDateColumns(m_sqlite));
}

Connection::~Connection()
{
    close();
}

void Connection::close()
{
    // Makes a second call harmless, as when the destructor follows an explicit close().
    if (!m_open)
        return;
    m_open = false;
    // Finish every compiled statement before the handle goes away.
    const auto statements = m_statements;
    // The loop runs over a copy, so it stays valid if m_statements changes on the way.
    for (PreparedStatement* s : statements)
        s->invalidate();
    // The adapter was given a plain pointer to the session or the server link, so it goes before
    // them, and all of them go before the handle is closed.
    m_siblings.clear();
    m_adapter.reset();
    m_server.reset();
    m_session.reset();
    m_sqlite = nullptr;
    if (m_kind == Kind::Server)
        return; // no Qt SQL connection behind it
    {
        // The inner block ends this copy before removeDatabase() runs, as Qt requires.
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_qtName);
}

// Zero or less means no limit. A server link is told at once; an embedded statement takes the new
// limit when its next execution starts.
void Connection::setStatementTimeLimit(int milliseconds)
{
    m_timeLimitMs = std::max(milliseconds, 0);
    if (m_server)
        m_server->setStatementTimeLimit(m_timeLimitMs);
}

// A deadline of 0 stands for none. With a limit of 5000 and the clock at 120000 the deadline is
// 125000. The connection has one deadline, so each execution that starts on it sets it anew.
void Connection::startStatementClock()
{
    m_timedOut = false;
    m_deadline = m_timeLimitMs > 0 ? steadyMilliseconds() + m_timeLimitMs : 0;
}

// Returns false to stop the running statement. Both a cancel and a passed deadline do so;
// m_timedOut records which it was for embeddedError().
bool Connection::progress()
{
    if (!StatementProgress::poll())
        return false;
    if (m_deadline != 0 && steadyMilliseconds() >= m_deadline) {
        m_timedOut = true;
        return false;
    }
    return true;
}

// A cancel also ends with SQLITE_INTERRUPT, so the flag decides which message is given. The code
// is tested as well, so that a different error after the deadline keeps its own text.
QString Connection::embeddedError() const
{
    if (m_timedOut && (sqlite3_errcode(m_sqlite) & 0xff) == SQLITE_INTERRUPT)
        return timeLimitError();
    return sqliteError(m_sqlite);
}

void Connection::checkOpen() const
{
    if (!m_open)
        throw EDatabaseError(QStringLiteral("Database connection is closed"));
}

// Returns at most count siblings, perhaps fewer or none, so callers must be able to do with less.
// Asked for 4 with 2 open it opens 2 more; if the second of these fails it returns 3, and later
// calls do not try again. The connection owns them, and the pointers end with close().
std::vector<SiblingConnection*> Connection::siblings(int count)
{
    std::vector<SiblingConnection*> result;
    if (m_kind != Kind::Embedded || !m_session)
        return result;
    while (int(m_siblings.size()) < count && !m_noMoreSiblings) {
        try {
            std::unique_ptr<SiblingConnection> sibling = SiblingConnection::open(*m_session);
            if (!sibling)
                m_noMoreSiblings = true; // the driver offers none
            else
                m_siblings.push_back(std::move(sibling));
        } catch (const EDatabaseError&) {
            // Out of file handles or memory, say: the work is done here instead.
            m_noMoreSiblings = true;
        }
    }
    for (const auto& sibling : m_siblings) {
        if (int(result.size()) == count)
            break;
        // Done at each call and not just at opening, because this session may have changed since
        // then, for example through SET ROLE.
        m_session->updateSibling(sibling->session());
        result.push_back(sibling.get());
    }
    return result;
}

// The connection must be held by a shared_ptr, as each statement takes a share of it. The option
// for parallel branches matters only on the embedded database.
std::unique_ptr<PreparedStatement> Connection::prepare(const QString& sql, PrepareOptions options)
{
    StatementProgress::refuseReentry();
    checkOpen();
    if (m_kind == Kind::PassThrough)
        return std::make_unique<QtStatement>(shared_from_this(), sql);
    if (m_kind == Kind::Server)
        return prepareServerStatement(shared_from_this(), *m_server, m_server->translate(*m_adapter, sql));
    return std::make_unique<SqliteStatement>(shared_from_this(), m_adapter->translate(sql), options.parallelBranches);
}

// Unlike commit() and rollback() this does not look at the present state: on the embedded database
// a BEGIN inside an open transaction throws.
void Connection::beginTransaction()
{
    checkOpen();
    if (m_kind == Kind::Server) {
        m_server->exec("BEGIN");
        return;
    }
    if (m_kind == Kind::Embedded) {
        sqliteExec(m_sqlite, "BEGIN");
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    if (!db.transaction())
        throw EDatabaseError(db.lastError().text());
}

// On the embedded database and a server this does nothing without an open transaction, which a
// COMMIT run as a statement may already have ended.
void Connection::commit()
{
    checkOpen();
    if (m_kind == Kind::Server) {
        if (m_server->inTransaction())
            m_server->exec("COMMIT");
        return;
    }
    if (m_kind == Kind::Embedded) {
        if (!sqlite3_get_autocommit(m_sqlite))
            sqliteExec(m_sqlite, "COMMIT");
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    if (!db.commit())
        throw EDatabaseError(db.lastError().text());
}

void Connection::rollback()
{
    checkOpen();
    if (m_kind == Kind::Server) {
        if (m_server->inTransaction())
            m_server->exec("ROLLBACK");
        return;
    }
    if (m_kind == Kind::Embedded) {
        // SQLite ends the transaction by itself after some errors, such as a full disk. A ROLLBACK
        // would then fail and hide the first error.
        if (!sqlite3_get_autocommit(m_sqlite))
            sqliteExec(m_sqlite, "ROLLBACK");
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    if (!db.rollback())
        throw EDatabaseError(db.lastError().text());
}

// A closed connection answers false and does not throw. The state comes from the database itself
// where it can be asked; a pass-through connection keeps none, so its answer is false.
bool Connection::inTransaction() const
{
    if (!m_open)
        return false;
    if (m_kind == Kind::Embedded)
        return !sqlite3_get_autocommit(m_sqlite);
    if (m_kind == Kind::Server)
        return m_server->inTransaction();
    return false;
}

} // namespace velka::db
