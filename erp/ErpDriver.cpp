/*
 * Turns connection parameters into a logged-on ErpSession on a SQLite handle. The order is fixed:
 * the folder is checked, the logon granted, the schemas attached, and last the session is built,
 * which maps the attached objects and then seals the connection. The engine's entry point only
 * widens the returned type, while openDirect runs the same path on an in-memory connection of its
 * own.
 */
#include "erp/ErpDriver.h"

#include "erp/AccessStore.h"
#include "erp/Schema.h"
#include "erp/Settings.h"

namespace velka::erp {

std::unique_ptr<db::EmbeddedSession> ErpDriver::open(sqlite3* handle, const db::ConnectionParams& params)
{
    return openSession(handle, params);
}

std::unique_ptr<ErpSession> ErpDriver::openSession(sqlite3* handle, const db::ConnectionParams& params)
{
    const QString dir = paramValue(params, QStringLiteral("SERVER NAME")).trimmed();
    if (!isDatabaseFolder(dir)) {
        // A folder that is a database with a file gone or unreadable says which one.
        const QString unusable = unusableDatabaseFile(dir);
        if (!unusable.isEmpty())
            sql::raise(QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified "
                                      "(database file missing or unreadable: %1)")
                           .arg(unusable));
        sql::raise(QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
    }
    const QString user = paramValue(params, QStringLiteral("USER NAME")).trimmed();
    // The logon comes before the attach, so a refused user leaves no schema on the handle.
    Logon granted = logon(dir, user, paramValue(params, QStringLiteral("PASSWORD")));
    openSchemas(handle, dir);
    return std::make_unique<ErpSession>(handle, dir, user, std::move(granted.roles), granted.administrator);
}

DirectConnection openDirect(const db::ConnectionParams& params)
{
    DirectConnection c{sql::open(QStringLiteral(":memory:"), true), nullptr};
    c.session = ErpDriver().openSession(c.db.get(), params);
    return c;
}

} // namespace velka::erp
