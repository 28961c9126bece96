#pragma once
// A client's database session (the host program's, velka-report's): a connection opened through the engine with
// the credentials of the database folder's settings file, the role enabled, the
// language settings set, the company set, and the session parameters written for the plug-in.
#include "platform/db/Engine.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace velka::db {
class TDatabase;
}

namespace velka::erp {

struct SessionParameter {
    QString name;  // without the "*BDE*" prefix
    QString value;
};

class ClientSession {
public:
    // Opens the connection as user (empty: the settings file's user), enables
    // the role and sets the session's language settings (SET_NLS_PARAMETERS). server, when given, is the database in place of the settings
    // file's server= (see connectionParams). Throws velka::Exception / EDatabaseError.
    ClientSession(const QString& databaseDir, const QString& user, const QString& server = QString());
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    velka::db::DbHandle handle() const { return m_handle; }
    // The session defaults of the settings file.
    int defaultCompany() const { return m_defaultCompany; }
    int defaultLanguage() const { return m_defaultLanguage; }

    // Throws velka::Exception with companyRefusal(company) unless the company exists
    // and the connected user may see it (VELKA.EMPRESAS_PERMITIDAS).
    void checkCompany(int company);
    void setCompany(int company);
    // The refusal of a company the user may not work on, the same in every program.
    static QString companyRefusal(double company);
    // One row of velka.velka_session per parameter, named "*BDE*" + name, in the given order.
    void writeSessionParameters(const QList<SessionParameter>& parameters);
    // Rows with the "*BDE*" prefix the session still sees.
    int pendingSessionRows();

private:
    velka::db::DbHandle m_handle = velka::db::NoHandle;
    std::unique_ptr<velka::db::TDatabase> m_database;
    int m_defaultCompany = 1;
    int m_defaultLanguage = 1;
};

} // namespace velka::erp
