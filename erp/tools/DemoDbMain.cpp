// velka-demo-db --out DIR [--advances N] [--seed S] [--date YYYY-MM-DD] [--server ADDRESS]
// With --server, the same rows are then loaded into a new database on a PostgreSQL
// server (ADDRESS: a libpq address naming the database to create, of a role allowed
// to create it and roles; its password from the libpq password file, never in the
// address), and the settings file points at that database (server=...). The users
// of such a folder, its administrator included, are login roles of that database
// alone: their names end in _DBNAME (DEMO_ERP for dbname erp), so a second database
// on the same server leaves the first one's logins as they were.
// Writes a demo ERP database folder and its settings file (velka.ini, readable
// only by its owner). The folder is built under a hidden name beside DIR and
// renamed to DIR when complete: a failed or interrupted run leaves no folder, and
// a failed load leaves no server database nor the roles it created.
// Prints a summary; never prints a password. Exit status: 0 written, 1 failed,
// 2 bad command line.
#include "erp/DatabaseFolder.h"
#include "erp/DemoGenerator.h"
#include "erp/ServerAddress.h"
#include "erp/ServerDatabase.h"
#include "erp/Settings.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/core/ProgramVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdio>

int main(int argc, char** argv)
{
    if (velka::printVersionIfAsked(argc, argv, "velka-demo-db"))
        return 0;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velka-demo-db"));
    velka::OutputFile::installSignalCleanup();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a demo database folder of the embedded ERP database."));
    const QCommandLineOption help = parser.addHelpOption();
    QCoreApplication::setApplicationVersion(QStringLiteral(VELKA_VERSION));
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder to create (must hold no database)."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption advances(QStringLiteral("advances"), QStringLiteral("Number of advances (default 2000)."),
                                      QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the data (default 1)."),
                                  QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption date(QStringLiteral("date"),
                                  QStringLiteral("Reference date of the data, YYYY-MM-DD (default today)."),
                                  QStringLiteral("DATE"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Also load the data into a new database on a PostgreSQL server "
                                                   "(dbname: small letters, digits, _; the users' names end in _DBNAME)."),
                                    QStringLiteral("ADDRESS"));
    parser.addOptions({out, advances, seed, date, server});
    // The arguments as given: a folder name that is not UTF-8 keeps its bytes.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(velka::fromNativePath(QByteArray(argv[i])));

    auto fail = [](const QString& message) {
        std::fprintf(stderr, "velka-demo-db: %s\n", qPrintable(message));
        return 2;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();
    if (!parser.isSet(out) || parser.value(out).isEmpty())
        return fail(QStringLiteral("--out DIR is required (a folder name, not empty)"));

    velka::erp::DemoOptions options;
    bool ok = false;
    options.advances = parser.value(advances).toInt(&ok);
    if (!ok || options.advances < 0)
        return fail(QStringLiteral("--advances needs a whole number of 0 or more"));
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed needs a whole number of 0 or more"));
    if (parser.isSet(date)) {
        options.referenceDate = QDate::fromString(parser.value(date), Qt::ISODate);
        if (!options.referenceDate.isValid())
            return fail(QStringLiteral("--date needs a date as YYYY-MM-DD"));
    }

    const QString serverAddress = parser.value(server);
    if (parser.isSet(server)) {
        if (velka::erp::addressHasPassword(serverAddress))
            return fail(QStringLiteral("--server: the address carries a password; a password never goes on a command "
                                       "line (the libpq password file, PGPASSFILE, holds the administrator's)"));
        if (const QString refusal = velka::erp::commandLineServerRefusal(serverAddress); !refusal.isEmpty())
            return fail(refusal);
        // The database's name ends its users' names: plain, short and in small letters,
        // so that the names stay within the ERP's 30 characters on every engine.
        const QString name = velka::erp::serverDatabaseName(serverAddress);
        static const QRegularExpression plainName(QStringLiteral("^[a-z][a-z0-9_]{0,19}$"));
        if (!plainName.match(name).hasMatch())
            return fail(QStringLiteral("--server must name the database to create (dbname): 1 to 20 small letters, "
                                       "digits or _, beginning with a letter"));
        if (name == QLatin1String("postgres") || name.startsWith(QLatin1String("template")))
            return fail(QStringLiteral("--server must name a new database, not %1").arg(name));
        options.userSuffix = QLatin1Char('_') + name.toUpper();
    }

    const QString dir = QDir(parser.value(out)).absolutePath();
    try {
        QElapsedTimer timer;
        timer.start();
        velka::erp::DemoSummary summary;
        qint64 loadTime = -1;
        QStringList createdRoles;
        // The server database is loaded from the folder before the folder gets its
        // name: a load that fails leaves neither, and a folder that cannot take its
        // name takes the loaded database and its new roles away with it.
        try {
            velka::erp::buildDatabaseFolder(dir, [&](const QString& folder) {
                summary = velka::erp::generateDemoDatabase(folder, options);
                if (parser.isSet(server)) {
                    QElapsedTimer load;
                    load.start();
                    velka::erp::setSettingsServer(folder, velka::erp::serverAddressForClients(serverAddress));
                    createdRoles = velka::erp::createServerDatabase(serverAddress, folder, 10000, true);
                    loadTime = load.elapsed();
                }
            });
        } catch (const velka::Exception&) {
            if (loadTime >= 0) {
                try {
                    velka::erp::dropServerDatabase(serverAddress);
                    velka::erp::dropServerRoles(serverAddress, createdRoles);
                } catch (const velka::Exception&) {
                    // The folder's reason is the one to report.
                }
            }
            throw;
        }
        const QByteArray shown = velka::displayPath(dir).toLocal8Bit();
        std::printf("Demo database written to %s in %.1f s\n", shown.constData(), double(timer.elapsed()) / 1000.0);
        std::printf("  companies %d, suppliers %d, accounts %d, advances %d, payable titles %d, documents %d\n",
                    summary.companies, summary.suppliers, summary.accounts, summary.advances, summary.payableTitles,
                    summary.documents);
        if (loadTime >= 0)
            std::printf("Loaded into the server database in %.1f s\n", double(loadTime) / 1000.0);
        std::printf("  connection settings (user %s, passwords): %s\n", qPrintable(summary.settings.user),
                    qPrintable(velka::displayPath(velka::erp::settingsFilePath(dir))));
    } catch (const velka::Exception& e) {
        std::fprintf(stderr, "velka-demo-db: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
