#pragma once
// Binding the library to the host's database connection and session.
//
// Before each DBSync the host writes its session parameters as rows of
// velka.velka_session in the same database session as the handle: name = "*BDE*"
// followed by the parameter name, c_value = the value as text, n_value = the
// row's place in the order. DBSync reads those rows over the host's connection,
// deletes them, installs them as the parameter list of the data module's
// database component and sets the interface language from "LANGUAGE".
#include "platform/db/Engine.h"

#include <QString>

namespace velka {

// Binds Database1 to the host's connection handle; see the steps in the source.
// Catches nothing: every failure leaves the call.
void DBSync(velka::db::DbHandle handle);

// The session parameters as "name=value" lines, each ended by CR LF, in n_value
// order, with every "*BDE*" (exact case) removed from the names; deletes the rows.
QString LeParametrosSessao();

// The language number a parameter value selects: a whole number, else 1.
int languageNumber(const QString& value);

// Installs the library's handler of unhandled errors (DBSync, step 2).
void installErrorHandler();

} // namespace velka
