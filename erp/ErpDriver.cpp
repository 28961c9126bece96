#include "erp/ErpDriver.h"

#include "erp/AccessStore.h"
#include "erp/Schema.h"
#include "erp/Settings.h"

#include <sqlite3.h>

namespace velka::erp {

namespace {

// How the schema files are read. A report reads the advance tables again and
// again (once per advance printed); through a memory map SQLite reads the pages
// in place instead of copying each one with a system call, and the page cache
// keeps what the map does not serve (temporary results, written pages). Both
// bounds are ceilings: the map grows to the file's size, the cache as pages are
// used. Set before the session's gate is installed, which would refuse them.
constexpr qint64 kMapBytes = qint64(1) << 30;  // per schema file
constexpr int kCacheKiB = 64 * 1024;           // per schema

void tuneReads(sqlite3* handle)
{
    for (const SchemaDefinition& s : schemaDefinitions()) {
        const QByteArray schema = s.name.toLatin1();
        sql::exec(handle, "PRAGMA " + schema + ".mmap_size = " + QByteArray::number(kMapBytes));
        sql::exec(handle, "PRAGMA " + schema + ".cache_size = -" + QByteArray::number(kCacheKiB));
    }
}

} // namespace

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
    Logon granted = logon(dir, user, paramValue(params, QStringLiteral("PASSWORD")));
    attachSchemas(handle, dir);
    tuneReads(handle);
    // Oracle's LIKE tells upper from lower case; SQLite's does not unless asked.
    sql::exec(handle, "PRAGMA case_sensitive_like = ON");
    return std::make_unique<ErpSession>(handle, user, std::move(granted.roles), granted.administrator);
}

DirectConnection openDirect(const db::ConnectionParams& params)
{
    DirectConnection c{sql::open(QStringLiteral(":memory:"), true), nullptr};
    c.session = ErpDriver().openSession(c.db.get(), params);
    return c;
}

} // namespace velka::erp
