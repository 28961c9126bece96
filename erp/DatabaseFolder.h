#pragma once
// Creating a fresh embedded ERP database folder: the schema files, the access
// file with its users and the role VELKA_USER (granted to every user), and the
// companies each user may see (VELKA.USUARIO_EMPRESA).
#include <QList>
#include <QString>

#include <functional>

namespace velka::erp {

// PBKDF2 iterations for the stored hashes of a production-like folder.
inline constexpr int DefaultHashIterations = 120000;

struct DatabaseUser {
    QString name;
    QString password;
    QList<int> companies; // VELKA.EMPRESAS_PERMITIDAS of this user
};

struct DatabaseSetup {
    QList<DatabaseUser> users;
    QString rolePassword;
    int hashIterations = DefaultHashIterations;
};

// dir must exist and hold no database yet. The folder gets mode 0700 and its
// files 0600 (they hold the data and the password hashes).
void createDatabaseFolder(const QString& dir, const DatabaseSetup& setup);

// Builds a database folder under a hidden name beside dir (".velka-db.XXXXXX",
// mode 0700), calling build with that folder, and renames it to dir only when
// build returned. A failed build, or one ended by SIGINT, SIGTERM or SIGHUP in a
// program that installed OutputFile::installSignalCleanup(), leaves nothing
// behind (a SIGKILL can leave the
// hidden folder). dir must not exist or be an
// empty folder; missing parent folders are created. Throws velka::Exception.
void buildDatabaseFolder(const QString& dir, const std::function<void(const QString& folder)>& build);

} // namespace velka::erp
