#pragma once
// The embedded ERP database as the engine's "ORACLE" driver: prepares a fresh
// SQLite connection by checking the logon against the folder's access file,
// attaching the schema files and installing the session (routines, DUAL, gate).
#include "erp/ErpSession.h"
#include "erp/Sqlite.h"
#include "platform/db/EmbeddedDriver.h"

#include <memory>

namespace velka::erp {

inline constexpr char ErpDriverName[] = "ORACLE";

class ErpDriver final : public db::EmbeddedDriver {
public:
    // params: "SERVER NAME" (the database folder), "USER NAME", "PASSWORD".
    // Throws "ORA-12154: ..." for a folder that holds no database and
    // "ORA-01017: invalid username/password; logon denied" for a bad logon.
    std::unique_ptr<db::EmbeddedSession> open(sqlite3* handle, const db::ConnectionParams& params) override;

    // The same, returning the concrete session.
    std::unique_ptr<ErpSession> openSession(sqlite3* handle, const db::ConnectionParams& params);
};

// Registers the driver with the engine under "ORACLE" (once per process; later calls do nothing).
void registerErpDriver();

// A connection of the embedded database without the engine, for tools and
// tests that work on SQLite directly. The session goes before the handle.
struct DirectConnection {
    sql::Connection db;
    std::unique_ptr<ErpSession> session;
};
DirectConnection openDirect(const db::ConnectionParams& params);

} // namespace velka::erp
