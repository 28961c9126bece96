#include "plugin/SessionHandoff.h"

#include "platform/ui/LibraryState.h"

#include "errors/U_Erro.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "datamodule/SecaoSQL.h"
#include "datamodule/U_Datamodule_Library.h"

namespace velka {

namespace {
const QString kPrefix = QStringLiteral("*BDE*");
} // namespace

void installErrorHandler()
{
    // The single place where the error window's Translate becomes the handler of
    // unhandled errors.
    if (F_Erro)
        errors::installTranslate(*F_Erro);
}

int languageNumber(const QString& value)
{
    bool ok = false;
    const int language = value.toInt(&ok);
    return ok ? language : 1;
}

void DBSync(velka::db::DbHandle handle)
{
    // 1. The application object's hidden main window, created on this thread.
    Application::instance().mainWindow();
    // 2. From here on unhandled errors go to the library's handler.
    installErrorHandler();

    TDataModule_Library& dataModule = requireShared(DataModule_Library, QStringLiteral("DataModule_Library"));
    velka::db::TDatabase& database = *dataModule.Database1;

    // 3. and 4. Datasets closed, then the component: a borrowed handle is let go,
    // a connection of its own is closed.
    database.CloseDataSets();
    database.Close();
    // 5. Bound to the host's connection; no after-connect steps run for it.
    database.setHandle(handle);
    // 6. The host's parameters, read over its connection.
    const QString params = LeParametrosSessao();
    // 7. and 8. The parameter list can only change while no handle is held.
    database.setHandle(velka::db::NoHandle);
    database.setParams(params);
    // 9. Bound again, now for good.
    database.setHandle(handle);
    // 10. and 11. The interface language.
    const int language = languageNumber(database.paramValue(QStringLiteral("LANGUAGE")));
    dataModule.siLangDispatcher_Main->setActiveLanguage(language);
    setLibraryState(LibraryState::Bound);
}

QString LeParametrosSessao()
{
    velka::db::TQuery query;
    query.setDatabaseName(QStringLiteral("data_base"));
    query.setSql(QStringLiteral("select * from velka.velka_session where name like '*BDE*%' order by n_value"));
    query.Open();

    QString text;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString name = SubstituiTexto(query.FieldByName(QStringLiteral("name")).AsString(), kPrefix, QString());
        text += name + QLatin1Char('=') + query.FieldByName(QStringLiteral("c_value")).AsString()
            + QStringLiteral("\r\n");
    }

    query.setSql(QStringLiteral("delete velka.velka_session where name like '*BDE*%'"));
    query.ExecSQL();
    return text;
}

} // namespace velka
