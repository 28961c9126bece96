#pragma once
// Creating a fresh embedded ERP database folder: the schema files, the access
// file with its users, the administrator account and the role VELKA_USER
// (granted to every user but the administrator), and the companies each user may
// see (VELKA.USUARIO_EMPRESA).
#include "erp/AccessStore.h"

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

// The administrator account's name in the folders this system creates.
inline constexpr char AdministratorName[] = "VELKA_ADMIN";

struct DatabaseSetup {
    QList<DatabaseUser> users;
    // The account that alone changes users, roles, passwords and company permissions
    // (and may change the schemas); none when its name is empty.
    AccessUser administrator;
    QString rolePassword;
    int hashIterations = DefaultHashIterations;
};

// dir must exist and hold no database yet.
void createDatabaseFolder(const QString& dir, const DatabaseSetup& setup);

} // namespace velka::erp
