#pragma once
// Creating a fresh embedded ERP database folder: the schema files, the access
// file with its users and the role VELKA_USER (granted to every user), and the
// companies each user may see (VELKA.USUARIO_EMPRESA).
#include <QList>
#include <QString>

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

// dir must exist and hold no database yet.
void createDatabaseFolder(const QString& dir, const DatabaseSetup& setup);

} // namespace velka::erp
