#pragma once
// Command line of the host program.
#include <QString>
#include <QStringList>

#include <optional>

namespace velka::host {

struct HostOptions {
    QString databaseDir;          // --db DIR
    std::optional<int> language;  // --language N (default: the database's settings file)
    std::optional<int> company;   // --company N (default: the database's settings file)
    QString user;                 // --user NAME (default: the settings file's user)
    QString server;               // --server ADDRESS (default: the settings file's server=)
    bool modeless = false;        // --modeless
    bool syncOnly = false;        // --sync-only: stop after DBSync
    QString library;              // --library PATH (default: the plug-in beside the program)
    bool help = false;            // --help
};

// Parses the arguments after the program name; throws std::invalid_argument with
// a message for the user.
HostOptions parseOptions(const QStringList& arguments);

QString usage();

} // namespace velka::host
