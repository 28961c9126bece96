#pragma once
// Helper routines every window of the library uses: single-value look-ups on the
// shared database "Data_Base" and the SQL section switch. Each look-up runs one
// fixed statement on a query of its own that is freed before it returns, so it
// works on whatever connection the data module's database holds at the time.
#include "platform/core/DateTime.h"
#include "datamodule/SecaoSQL.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace velka::db {
class TQuery;
}

namespace velka {

// The company's name in capitals, accented letters too ("Indústria" -> "INDÚSTRIA"); "<Todas>"
// for a code of 0 or less, without touching the database; empty when no company has the code.
QString BuscaNomeEmpresa(double codigo);

// The logo of the session's current company, or nullopt when it has none or its
// content is not an image. Never raises.
std::optional<QImage> BuscaLogotipoEmpresa();

// The connected database user, as the database names it.
QString BuscaUsuarioBanco();

// The value of one column of the row whose key column equals key (compared as
// text), with an optional extra condition; null when there is no such row or the
// value is null. table, column, keyColumn and condition go into the statement as
// they are: callers pass fixed names only, never user input.
QVariant BuscaValorCampo(const QString& table, const QString& column, const QString& keyColumn,
                         const QString& condition, const QVariant& key);

// The session's current company code (an int); 0 when the database has none.
QVariant BuscaEmpresaAtual();

// The database server's clock, to the second.
TDateTime BuscaDataHoraServidor();

// Switches the named sections of the query's SQL text (see SecaoSQL.h) and
// writes the text back, which closes the query also when nothing changed.
void HabilitaSecaoSQL(velka::db::TQuery& query, const QStringList& names, bool enable);

} // namespace velka
