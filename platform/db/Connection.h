#pragma once
// Not part of the engine's interface: hidden in the engine library.
//
// One open database connection inside the engine (components reach it through
// TDatabase; tests read its inline accessors). It owns the Qt SQL connection, the
// embedded database's session state and the translated-statement cache, and
// knows every compiled statement on it so that closing finishes them first.
#include "platform/db/Engine.h"
#include "platform/db/StatementLimits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class QCollator;
struct sqlite3;

namespace velka::db {

class EmbeddedSession;
class OracleAdapter;
class PreparedStatement;
class RowStore;
class ServerLink;
class SiblingConnection;
struct Cell;
struct Translation;

// A statement compiled on a connection: executed again and again with new values.
class PreparedStatement {
public:
    // Gives the value for a parameter name (upper case); throws when there is none.
    using ParamLookup = std::function<QVariant(const QString& upperName)>;

    virtual ~PreparedStatement() = default;

    // Binds and starts. Throws EDatabaseError with the database's message.
    virtual void execute(const ParamLookup& params) = 0;
    // After execute: whether the statement yields rows (a SELECT).
    virtual bool returnsRows() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QByteArray declaredType(int column) const = 0;
    // Reads the next row into out[0..columnCount) (null cells on entry), texts
    // copied into store; false at the end.
    virtual bool fetch(Cell* out, RowStore& store) = 0;
    // Ends the current run (releasing the database's cursor), keeps the compiled form.
    virtual void finish() = 0;
    virtual int rowsAffected() const = 0;
    // The connection is closing: drop the compiled form; later use fails.
    virtual void invalidate() = 0;
};

// How a statement is compiled.
struct PrepareOptions {
    // Embedded database: the branches of the statement's first UNION ALL in a
    // FROM run at the same time on the connection and its siblings, their rows
    // given to the rest of the statement in the order of the text
    // (ParallelUnion.h). For statements that compute long; a short one pays for
    // a thread.
    bool parallelBranches = false;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    enum class Kind { Embedded, Server, PassThrough };

    // Opens the connection; throws EDatabaseError when the driver refuses. An embedded
    // driver's name with a server address as "SERVER NAME" (or the driver name
    // "POSTGRESQL") opens the server engine instead (ServerConnection.h).
    Connection(const Session& owner, const QString& driverName, const QStringList& params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Session& owner() const { return *m_owner; }
    Kind kind() const { return m_kind; }
    const QString& driverName() const { return m_driverName; }
    bool isOpen() const { return m_open; }
    void close();

    // Compiles a statement text (with ':NAME' markers and '::' literal colons).
    std::unique_ptr<PreparedStatement> prepare(const QString& sql, PrepareOptions options = {});

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Embedded database only.
    sqlite3* sqliteHandle() const { return m_sqlite; }
    EmbeddedSession* embeddedSession() const { return m_session.get(); }
    const OracleAdapter& adapter() const { return *m_adapter; }
    QString qtConnectionName() const { return m_qtName; }

    // Embedded database: up to `count` second connections to the same database
    // (SiblingConnection.h), opened on first need and kept until close(), each
    // given the session's current settings. Fewer, or none, when the driver offers
    // none or the database cannot be opened again (the caller then does the work
    // itself). Call from the connection's thread, with no sibling in use.
    std::vector<SiblingConnection*> siblings(int count);

    // Statements register themselves so close() can finish them.
    void registerStatement(PreparedStatement* statement) { m_statements.insert(statement); }
    void unregisterStatement(PreparedStatement* statement) { m_statements.erase(statement); }

    void checkOpen() const;

    // Limits of one statement on this connection (StatementLimits.h). A statement
    // that runs longer than the time limit (0: none, the default) stops with
    // ORA-01013; one whose fetched rows hold more than the memory ceiling stops with
    // ORA-04030. The connection stays usable after either.
    void setStatementTimeLimit(int milliseconds);
    int statementTimeLimit() const { return m_timeLimitMs; }
    void setRowMemoryCeiling(qint64 bytes) { m_rowMemoryCeiling = bytes; }
    qint64 rowMemoryCeiling() const { return m_rowMemoryCeiling; }

    // Engine use: a statement starts (its time limit runs from here); SQLite's
    // progress check (false: stop the statement); the error of the embedded
    // database's last call as the user reads it (a time limit named as such).
    void startStatementClock();
    bool progress();
    QString embeddedError() const;

private:
    const Session* m_owner;
    Kind m_kind;
    QString m_driverName;
    QString m_qtName;
    bool m_open = false;
    sqlite3* m_sqlite = nullptr;
    std::unique_ptr<EmbeddedSession> m_session;
    std::unique_ptr<OracleAdapter> m_adapter;
    std::unique_ptr<ServerLink> m_server;
    std::unordered_set<PreparedStatement*> m_statements;
    std::vector<std::unique_ptr<SiblingConnection>> m_siblings;
    bool m_noMoreSiblings = false;
    int m_timeLimitMs = 0;
    qint64 m_deadline = 0; // when the running statement stops, in steady-clock milliseconds; 0: never
    bool m_timedOut = false;
    qint64 m_rowMemoryCeiling = DefaultRowMemoryCeiling;
};

// Runs a plain statement directly on a SQLite handle (set-up statements); throws EDatabaseError.
void sqliteExec(sqlite3* db, const char* sql);

// What the engine sets up on a fresh embedded connection before the driver
// prepares it: no double-quoted strings, Oracle's LIKE, the Oracle built-ins,
// the linguistic collation (ordered by what linguisticSort gives), DUAL.
void setUpEmbeddedHandle(sqlite3* db, std::function<const QCollator*()> linguisticSort);

} // namespace velka::db
