#pragma once
// The database engine: one per process (the host program and the plug-in share
// it through this shared library). It keeps the sessions and the open database
// connections; a connection is known outside the engine only by its handle, an
// opaque pointer-sized number that can cross a C export as an integer.
//
// A handle belongs to the session that opened it. A TDatabase of another
// session cannot bind it ("Database handle owned by a different session").
// Binding a handle borrows the connection: only the owner closes it.
#include "platform/db/DbExport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace velka::db {

class Connection;

// An open connection as the outside world sees it. 0 is "no handle".
using DbHandle = std::uintptr_t;
inline constexpr DbHandle NoHandle = 0;

class VELKA_DB_EXPORT Session {
public:
    explicit Session(QString name) : m_name(std::move(name)) {}
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

// Counters that make the engine's laziness and reuse observable.
struct EngineStatistics {
    quint64 prepares = 0;          // statements compiled by the database
    quint64 executions = 0;        // statements started (open or execute)
    quint64 rowsFetched = 0;       // rows read from the database
    quint64 translations = 0;      // statement texts translated (cache misses)
    quint64 translationHits = 0;   // translations served from the cache
    quint64 siblingBranches = 0;   // UNION ALL branches run on a second connection (ParallelUnion.h)
};

class VELKA_DB_EXPORT Engine {
public:
    static Engine& instance();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The session every component uses unless told otherwise ("Default").
    Session& defaultSession();
    // The session of that name (compared without regard to case), created on first use.
    Session& session(const QString& name);

    // Opens a connection in a session and returns its handle.
    // driverName "ORACLE" (or any name an embedded driver registered) opens the
    // embedded database: a SQLite connection prepared by that driver, with the
    // Oracle dialect adapter. "QOCI", "QODBC" and other Qt SQL drivers get the
    // statement text unchanged. params are name=value lines: "SERVER NAME"
    // (database folder or service), "USER NAME", "PASSWORD".
    DbHandle openDatabase(const QString& driverName, const QStringList& params);
    DbHandle openDatabase(Session& session, const QString& driverName, const QStringList& params);

    // Closes a connection (its owner's call): every statement on it is finished
    // and the handle becomes invalid for everyone who borrowed it.
    void closeDatabase(DbHandle handle);
    bool isOpen(DbHandle handle) const;

    // The session that owns a handle; throws EDatabaseError for an unknown handle.
    Session& ownerOf(DbHandle handle) const;

    // The connection behind a handle, checked against the session that wants it.
    // Throws "Database handle owned by a different session" or "Invalid database handle".
    std::shared_ptr<Connection> connection(DbHandle handle, const Session& requester) const;

    // Clock for SYSDATE on the embedded database (local wall-clock time by default).
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock);
    void resetClock();
    QDateTime now() const;

    EngineStatistics statistics() const;
    void resetStatistics();
    EngineStatistics& counters(); // the engine's own bookkeeping

private:
    Engine();
    void closeAll();
    ~Engine();
    struct Private;
    std::unique_ptr<Private> d;
};

// True when a "SERVER NAME" names a PostgreSQL server rather than a folder:
// a postgresql:// or postgres:// address, or a libpq keyword string ("host=... dbname=...").
VELKA_DB_EXPORT bool isServerAddress(const QString& serverName);

} // namespace velka::db
