/*
 * Holds a database's name, parameters and connection handle, and finds databases by name through a
 * process-wide registry. A handle is either borrowed or opened here, and m_ownsConnection decides
 * whether release() closes it or merely forgets it. Queries attach themselves when they first need
 * the connection, so that closing can shut them before the handle goes. Name, session, driver and
 * parameters are fixed while a handle is held.
 */
#include "platform/db/TDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TQuery.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace velka::db {

namespace {

// A local static is built on first use, so a TDatabase created during static initialization still
// finds it ready. The registry does not own its entries; constructor and destructor keep it in
// step.
std::vector<TDatabase*>& registry()
{
    static std::vector<TDatabase*> databases;
    return databases;
}

[[noreturn]] void openDatabaseError()
{
    throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
}

} // namespace

TDatabase::TDatabase(QObject* parent) : QObject(parent)
{
    registry().push_back(this);
}

TDatabase::~TDatabase()
{
    // Close() runs the close handlers of queries, and one of them could open this database again.
    // With the callback cleared, no AfterConnect handler would then see an object that is being
    // destroyed.
    AfterConnect = nullptr;
    try {
        Close();
    } catch (...) {
        // Closing during destruction has no one to report to.
    }
    // Queries may outlive the database; clearing their pointer keeps their later detach from using
    // a destroyed object.
    for (TQuery* q : m_dataSets)
        q->m_database = nullptr;
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

TDatabase* TDatabase::find(const QString& databaseName, const QString& sessionName)
{
    // An empty name matches nothing, so several unnamed databases can exist side by side without
    // counting as duplicates.
    if (databaseName.isEmpty())
        return nullptr;
    for (TDatabase* db : registry()) {
        if (db->m_databaseName.compare(databaseName, Qt::CaseInsensitive) == 0
            && db->m_sessionName.compare(sessionName, Qt::CaseInsensitive) == 0)
            return db;
    }
    return nullptr;
}

void TDatabase::setDatabaseName(const QString& name)
{
    if (name == m_databaseName)
        return;
    if (Connected())
        openDatabaseError();
    TDatabase* other = find(name, m_sessionName);
    if (other && other != this)
        throw EDatabaseError(QStringLiteral("Duplicate database name '%1'").arg(name));
    m_databaseName = name;
}

void TDatabase::setSessionName(const QString& name)
{
    if (Connected())
        openDatabaseError();
    TDatabase* other = find(m_databaseName, name);
    if (other && other != this)
        throw EDatabaseError(QStringLiteral("Duplicate database name '%1'").arg(m_databaseName));
    m_sessionName = name;
}

void TDatabase::setDriverName(const QString& name)
{
    if (Connected())
        openDatabaseError();
    m_driverName = name;
}

void TDatabase::setParams(const QStringList& params)
{
    if (Connected())
        openDatabaseError();
    m_params = params;
}

void TDatabase::setParams(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // A final line break does not make an extra entry: "A=1\nB=2\n" splits into three parts and
    // the empty last one is dropped.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    setParams(lines);
}

QString TDatabase::paramValue(const QString& name) const
{
    for (const QString& line : m_params) {
        // Only the first '=' separates, so the line X=a=b yields a=b. When a name occurs twice the
        // first line wins.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void TDatabase::setHandle(DbHandle handle)
{
    if (Connected())
        Close();
    if (handle == NoHandle)
        return;
    // Refuses unknown handles and handles of another session.
    Engine::instance().connection(handle, Engine::instance().session(m_sessionName));
    // Reached only if the lookup above did not throw, so a refused handle leaves the component
    // closed, its previous connection already released.
    m_handle = handle;
    m_ownsConnection = false;
}

void TDatabase::Open()
{
    if (Connected())
        return;
    Engine& engine = Engine::instance();
    // When opening throws, m_handle keeps NoHandle and the component still counts as not
    // connected.
    m_handle = engine.openDatabase(engine.session(m_sessionName), m_driverName, m_params);
    m_ownsConnection = true;
    if (AfterConnect)
        AfterConnect(*this);
}

void TDatabase::Close()
{
    // Datasets go first, because their cursors and statements live on the connection that
    // release() may close.
    CloseDataSets();
    release();
}

void TDatabase::release()
{
    // The engine is asked first, since an owned connection may already have been closed there. A
    // borrowed one is just forgotten.
    if (m_ownsConnection && Engine::instance().isOpen(m_handle))
        Engine::instance().closeDatabase(m_handle);
    m_handle = NoHandle;
    m_ownsConnection = false;
}

void TDatabase::CloseDataSets()
{
    // Iterates over a copy, because close handlers may attach or detach queries and so change
    // m_dataSets during the loop.
    const QList<TQuery*> dataSets = m_dataSets;
    for (TQuery* q : dataSets)
        q->Close();
}

std::shared_ptr<Connection> TDatabase::connection()
{
    if (!Connected())
        Open();
    return Engine::instance().connection(m_handle, Engine::instance().session(m_sessionName));
}

void TDatabase::StartTransaction()
{
    connection()->beginTransaction();
}

void TDatabase::Commit()
{
    connection()->commit();
}

void TDatabase::Rollback()
{
    connection()->rollback();
}

bool TDatabase::InTransaction() const
{
    // Answers false rather than connecting, unlike the other transaction methods, which open the
    // database through connection().
    if (!Connected() || !Engine::instance().isOpen(m_handle))
        return false;
    return Engine::instance().connection(m_handle, Engine::instance().session(m_sessionName))->inTransaction();
}

void TDatabase::attach(TQuery* query)
{
    if (!m_dataSets.contains(query))
        m_dataSets.append(query);
}

void TDatabase::detach(TQuery* query)
{
    m_dataSets.removeAll(query);
}

} // namespace velka::db
