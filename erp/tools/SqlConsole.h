#pragma once
// The SQL console behind velka-sql: runs one Oracle-dialect statement or block
// through the engine on an ERP database (the folder, or the server its settings file or
// --server names) and prints the rows.
//
//   velka-sql --db DIR [--server ADDRESS] [--user U --password-file F | --admin] [--param NAME=VALUE ...]
//             [--timeout SECONDS] [--csv] (-e TEXT | FILE)
//
// It connects with the folder's settings file (velka.ini) unless --user and
// --password-file are given, and enables the role with the role password of the
// settings file when there is one; --admin connects as the administrator account
// of the settings file's [administration] section instead (no role). The text runs
// as given but for one SQL*Plus terminator (see statementText); --timeout stops it
// once it has run that long (the connection's time limit). Errors go to the
// error stream with the database's message; the result is the process's exit status.
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

namespace velka::erp {

// A --param value with its type: "12" an integer, "12.5" a float, "2026-01-31",
// "31/01/2026" (optionally with " hh:mm:ss") a date, "NULL" a null, 'text' in
// single quotes the text inside them, anything else text as given.
QVariant typedParamValue(const QString& text);

// The statement as the engine takes it: the text as given, less an SQL*Plus
// terminator at its end: a last line holding only "/", and then, unless the text is
// a PL/SQL block (whose final "END;" belongs to it), a final ";" outside comments and
// string literals. Comments stay as they are.
QString statementText(const QString& text);

// True when the statement yields rows (it starts with SELECT or WITH, after
// comments and opening parentheses).
bool isQueryText(const QString& sql);

// Runs the console; args without the program name. Returns the exit status:
// 0 success (also for --help, which prints the usage to out), 1 database error,
// 2 usage error.
int runSqlConsole(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace velka::erp
