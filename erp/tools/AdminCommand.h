#pragma once
// The command behind velka-admin: administers an ERP database on a folder (--db DIR)
// or on a PostgreSQL server (--server ADDRESS), one change per run:
//
//   velka-admin (--db DIR | --server ADDRESS) [--password-file FILE] COMMAND [ARGUMENTS]
//
// Passwords never come from the command line: from the first line of a file that
// only its owner may read (--password-file), else from the terminal, asked twice
// without echo. See usage() for the commands and the exit statuses.
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace velka::erp {

// Asks the terminal for a password without echo (prompt on the terminal); returns
// a null text when there is no terminal or the input ended.
using PasswordPrompt = std::function<QString(const QString& prompt)>;

// The prompt of a program at a terminal: reads /dev/tty with echo off.
QString terminalPassword(const QString& prompt);

QString adminUsage();

// Runs the command; args without the program name. Returns the exit status:
// 0 done (also --help, the usage on out), 1 refused or failed (the reason on err,
// the database unchanged), 2 bad command line.
int runAdminCommand(const QStringList& args, QTextStream& out, QTextStream& err,
                    const PasswordPrompt& prompt = terminalPassword);

} // namespace velka::erp
