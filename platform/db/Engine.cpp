#include "platform/db/Engine.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

#include <QCoreApplication>
#include <QHash>

#include <map>

#include <ctime>

namespace velka::db {

struct Engine::Private {
    std::map<QString, std::unique_ptr<Session>> sessions; // key: upper-case name
    std::map<DbHandle, std::shared_ptr<Connection>> connections;
    DbHandle nextHandle = 0x1000;
    Clock clock;
    EngineStatistics stats;
};

Engine::Engine() : d(std::make_unique<Private>())
{
    // Dates are wall-clock values and the engine converts none between time zones,
    // but Qt's local-time dates (the clock, the display of dates) call the C
    // library's time-zone routines, which read /etc/localtime again (a stat() each
    // time) for every call while TZ is unset. Naming that same file in TZ keeps
    // the meaning and lets the library read it once.
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
    // Connections left open are closed while Qt SQL still runs, not at process exit.
    qAddPostRoutine([] { Engine::instance().closeAll(); });
}

Engine::~Engine()
{
    closeAll();
}

void Engine::closeAll()
{
    auto connections = std::move(d->connections);
    d->connections.clear();
    for (auto& [handle, connection] : connections)
        connection->close();
}

Engine& Engine::instance()
{
    static Engine engine;
    return engine;
}

Session& Engine::defaultSession()
{
    return session(QStringLiteral("Default"));
}

Session& Engine::session(const QString& name)
{
    const QString key = name.toUpper();
    auto it = d->sessions.find(key);
    if (it == d->sessions.end())
        it = d->sessions.emplace(key, std::make_unique<Session>(name)).first;
    return *it->second;
}

DbHandle Engine::openDatabase(const QString& driverName, const QStringList& params)
{
    return openDatabase(defaultSession(), driverName, params);
}

DbHandle Engine::openDatabase(Session& owner, const QString& driverName, const QStringList& params)
{
    auto connection = std::make_shared<Connection>(owner, driverName, params);
    // Handles step by 16 so they look like the aligned pointers other engines hand out.
    const DbHandle handle = d->nextHandle;
    d->nextHandle += 0x10;
    d->connections.emplace(handle, std::move(connection));
    return handle;
}

void Engine::closeDatabase(DbHandle handle)
{
    auto it = d->connections.find(handle);
    if (it == d->connections.end())
        throw EDatabaseError(QStringLiteral("Invalid database handle"));
    std::shared_ptr<Connection> connection = std::move(it->second);
    d->connections.erase(it);
    connection->close();
}

bool Engine::isOpen(DbHandle handle) const
{
    return d->connections.count(handle) > 0;
}

Session& Engine::ownerOf(DbHandle handle) const
{
    auto it = d->connections.find(handle);
    if (it == d->connections.end())
        throw EDatabaseError(QStringLiteral("Invalid database handle"));
    return const_cast<Session&>(it->second->owner());
}

std::shared_ptr<Connection> Engine::connection(DbHandle handle, const Session& requester) const
{
    auto it = d->connections.find(handle);
    if (it == d->connections.end())
        throw EDatabaseError(QStringLiteral("Invalid database handle"));
    if (&it->second->owner() != &requester)
        throw EDatabaseError(QStringLiteral("Database handle owned by a different session"));
    return it->second;
}

void Engine::setClock(Clock clock)
{
    d->clock = std::move(clock);
}

void Engine::resetClock()
{
    d->clock = nullptr;
}

QDateTime Engine::now() const
{
    QDateTime t = d->clock ? d->clock() : QDateTime::currentDateTime();
    // The database clock runs to the second.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

EngineStatistics Engine::statistics() const
{
    return d->stats;
}

void Engine::resetStatistics()
{
    d->stats = EngineStatistics();
}

EngineStatistics& Engine::counters()
{
    return d->stats;
}

} // namespace velka::db
