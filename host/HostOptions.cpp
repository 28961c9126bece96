/*
 * Turns the program's arguments into a HostOptions value and supplies the usage text. parseOptions
 * makes one pass from left to right, and an option that takes a value consumes the argument after
 * it as well. Anything it rejects leaves as std::invalid_argument, whose message main prints
 * before it returns status 2.
 */
#include "host/HostOptions.h"

#include "erp/ServerAddress.h"

#include <stdexcept>

namespace velka::host {

namespace {

// The whole text must convert: "12" gives 12, while "12x", an empty text or a number too large for
// int throws with the option's name in the message. Only the form is checked, so "-3" passes and
// the range is left to the caller.
int wholeNumber(const QString& option, const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw std::invalid_argument((option + QStringLiteral(" expects a whole number, not \"") + text
                                     + QStringLiteral("\""))
                                        .toStdString());
    return value;
}

} // namespace

QString usage()
{
    return QStringLiteral(
        "usage: velka-host --db DIR [--server ADDRESS] [--language N] [--company N] [--user NAME] [--modeless]\n"
        "                  [--sync-only] [--library PATH]\n"
        "  --db DIR          ERP database folder with its velka.ini settings file (user, passwords)\n"
        "  --server ADDRESS  the ERP database on a PostgreSQL server for this run, in place of the\n"
        "                    settings file's server=: postgresql://host:port/dbname or libpq keywords\n"
        "                    (\"host=H port=P dbname=NAME\"); an address with a password is refused\n"
        "  --language N      interface language: 1 Portuguese, 2 Spanish, 3 English\n"
        "  --company N       company of the session\n"
        "  --user NAME       database user (its password comes from the settings file)\n"
        "  --modeless        open the report window without waiting for it\n"
        "  --sync-only       bind the plug-in to the session and stop (no report window)\n"
        "  --library PATH    the plug-in to load (default: beside this program, or the installed one)\n"
        "  --version         the program's version\n"
        "\n"
        "Exit status: 0 done, 1 refused or failed, 2 bad command line.\n");
}

HostOptions parseOptions(const QStringList& arguments)
{
    HostOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // Advances the loop's own index, so the loop does not read the value again as an option.
        // For {"--company", "3"}, i goes from 0 to 1 here, "3" is returned and the loop ends at 2.
        // The argument is taken as it stands, even if it begins with dashes.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument((arg + QStringLiteral(" needs a value")).toStdString());
            return arguments.at(++i);
        };
        if (arg == QLatin1String("--db"))
            options.databaseDir = value();
        else if (arg == QLatin1String("--language"))
            options.language = wholeNumber(arg, value());
        else if (arg == QLatin1String("--company"))
            options.company = wholeNumber(arg, value());
        else if (arg == QLatin1String("--user"))
            options.user = value();
        else if (arg == QLatin1String("--server")) {
            options.server = value();
            // An empty refusal means the address is accepted. Checking here stops a refused
            // address before main opens a session with it.
            if (const QString refusal = erp::commandLineServerRefusal(options.server); !refusal.isEmpty())
                throw std::invalid_argument(refusal.toStdString());
        }
        else if (arg == QLatin1String("--library"))
            options.library = value();
        else if (arg == QLatin1String("--modeless"))
            options.modeless = true;
        else if (arg == QLatin1String("--sync-only"))
            options.syncOnly = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            options.help = true;
        else
            throw std::invalid_argument((QStringLiteral("unknown option ") + arg).toStdString());
    }
    // Checked after the loop so that --help works in any position and without --db. An empty value
    // for --db counts as missing.
    if (!options.help && options.databaseDir.isEmpty())
        throw std::invalid_argument("--db DIR is required");
    return options;
}

} // namespace velka::host
