/*
 * Opens a database session from the settings file and runs the host's company and
 * session-parameter statements on it. The constructor reads the settings, opens an engine handle,
 * ties that handle to a database name, and then enables the role and sets the language through the
 * name. The later methods also reach the connection by that name, so they depend on the
 * constructor having finished.
 */
#include "erp/ClientSession.h"

#include "erp/SessionCalls.h"
#include "erp/Settings.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

namespace velka::erp {

namespace {

// The link between the session and its queries: each TQuery here gives this name rather than the
// handle.
const QString kHostDatabase = QStringLiteral("Host_Base");

// Looks at the settings file's main user first, then at the others, without regard to case. It
// runs while the arguments of openDatabase are being built, so a user without a password fails
// before a connection is opened.
QString passwordOf(const ConnectionSettings& settings, const QString& user)
{
    if (user.compare(settings.user, Qt::CaseInsensitive) == 0)
        return settings.password;
    for (const auto& other : settings.otherUsers) {
        if (user.compare(other.name, Qt::CaseInsensitive) == 0)
            return other.password;
    }
    throw velka::Exception(QStringLiteral("The settings file has no password for the user %1.").arg(user));
}

} // namespace

ClientSession::ClientSession(const QString& databaseDir, const QString& user, const QString& server)
{
    const ConnectionSettings settings = readSettingsFile(databaseDir);
    const QString login = user.isEmpty() ? settings.user : user;
    m_defaultCompany = settings.defaultCompany;
    m_defaultLanguage = settings.language;

    m_handle = velka::db::Engine::instance().openDatabase(
        QStringLiteral("ORACLE"), connectionParams(databaseDir, login, passwordOf(settings, login), server));

    m_database = std::make_unique<velka::db::TDatabase>();
    m_database->setDatabaseName(kHostDatabase);
    m_database->setHandle(m_handle);

    // Needs the name and handle set above, since the role is enabled through the database name.
    enableRole(kHostDatabase, settings.role, settings.rolePassword);
    // As the ERP's own programs do at login: from here on the session orders
    // and compares text in the language's dictionary order.
    setLanguageSettings(kHostDatabase);
}

ClientSession::~ClientSession()
{
    // Members are destroyed only after this body ends, so without the explicit reset the TDatabase
    // would still hold the handle when it is closed.
    m_database.reset();
    if (m_handle != velka::db::NoHandle)
        velka::db::Engine::instance().closeDatabase(m_handle);
}

QString ClientSession::companyRefusal(double company)
{
    // Format 'f' with no decimals writes the number in full; the default format would show 1234567
    // as 1.23457e+06.
    return QStringLiteral("A empresa %1 não existe ou não é permitida ao usuário.").arg(QString::number(company, 'f', 0));
}

void ClientSession::checkCompany(int company)
{
    velka::db::TQuery query;
    query.setDatabaseName(kHostDatabase);
    // One count covers both conditions, so a company that does not exist and one the user may not
    // see give 0 alike and get the same refusal.
    query.setSql(QStringLiteral("select count(*) N from velka_fis.empresa e where e.codigo_empresa = :empresa"
                                " and e.codigo_empresa in (select codigo_empresa from velka.empresas_permitidas)"));
    query.ParamByName(QStringLiteral("empresa")).setAsInteger(company);
    query.Open();
    if (query.FieldByName(QStringLiteral("N")).AsInteger() == 0)
        throw velka::Exception(companyRefusal(company));
}

void ClientSession::setCompany(int company)
{
    // The qualifier is required: inside the class, the plain name finds this one-argument member
    // and hides the namespace function.
    erp::setCompany(kHostDatabase, company);
}

void ClientSession::writeSessionParameters(const QList<SessionParameter>& parameters)
{
    velka::db::TQuery query;
    query.setDatabaseName(kHostDatabase);
    query.setSql(QStringLiteral("insert into velka.velka_session (name, c_value, n_value) values (:name, :valor, :ordem)"));
    // Table rows have no order of their own, so n_value records it: parameters A and B become
    // *BDE*A with 1 and *BDE*B with 2. Numbering restarts with each call.
    int order = 0;
    for (const auto& parameter : parameters) {
        query.ParamByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + parameter.name);
        query.ParamByName(QStringLiteral("valor")).setAsString(parameter.value);
        query.ParamByName(QStringLiteral("ordem")).setAsInteger(++order);
        query.ExecSQL();
    }
}

int ClientSession::pendingSessionRows()
{
    velka::db::TQuery query;
    query.setDatabaseName(kHostDatabase);
    // In LIKE the asterisks are ordinary characters; only the final % is a wildcard.
    query.setSql(QStringLiteral("select count(*) N from velka.velka_session where name like '*BDE*%'"));
    query.Open();
    return static_cast<int>(query.FieldByName(QStringLiteral("N")).AsInteger());
}

} // namespace velka::erp
