#include "erp/DatabaseFolder.h"

#include "erp/AccessStore.h"
#include "erp/Schema.h"
#include "erp/Sqlite.h"

#include <QDir>

namespace velka::erp {

void createDatabaseFolder(const QString& dir, const DatabaseSetup& setup)
{
    createSchemaFiles(dir);

    QList<AccessUser> users;
    AccessRole role{QString::fromLatin1(ErpRole), setup.rolePassword, {}};
    for (const auto& u : setup.users) {
        users.append({u.name, u.password});
        role.grantedTo.append(u.name);
    }
    if (!setup.administrator.name.isEmpty())
        users.append({setup.administrator.name, setup.administrator.password, true});
    createAccessFile(dir, users, {role}, setup.hashIterations);

    const sql::Connection db = sql::open(QDir(dir).filePath(QStringLiteral("velka.db")), false);
    sql::exec(db.get(), "BEGIN");
    {
        const auto insert = sql::prepare(db.get(), "INSERT OR IGNORE INTO USUARIO_EMPRESA VALUES (?1, ?2)");
        for (const auto& u : setup.users) {
            for (int company : u.companies)
                sql::Use(insert.get()).bind(1, u.name.trimmed().toUpper()).bind(2, company).run();
        }
    }
    sql::exec(db.get(), "COMMIT");
}

} // namespace velka::erp
