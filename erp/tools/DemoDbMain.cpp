// velka-demo-db --out DIR [--advances N] [--seed S] [--date YYYY-MM-DD] [--server ADDRESS]
// With --server, the same rows are then loaded into a new database on a PostgreSQL
// server (ADDRESS: a libpq address naming the database to create, of a role allowed
// to create it; its password from the libpq password file), and the settings file
// points at that database (server=...).
// Writes a demo ERP database folder and its settings file (velka.ini, readable
// only by its owner). The folder is built under a hidden name beside DIR and
// renamed to DIR when complete: a failed or interrupted run leaves no folder.
// Prints a summary; never prints a password. Exit status: 0 written, 1 failed,
// 2 bad command line.
#include "erp/DatabaseFolder.h"
#include "erp/DemoGenerator.h"
#include "erp/ServerDatabase.h"
#include "erp/Settings.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/core/ProgramVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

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
                                    QStringLiteral("Also load the data into a new database on a PostgreSQL server."),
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

    const QString dir = QDir(parser.value(out)).absolutePath();
    try {
        QElapsedTimer timer;
        timer.start();
        velka::erp::DemoSummary summary;
        velka::erp::buildDatabaseFolder(
            dir, [&](const QString& folder) { summary = velka::erp::generateDemoDatabase(folder, options); });
        const QByteArray shown = velka::displayPath(dir).toLocal8Bit();
        std::printf("Demo database written to %s in %.1f s\n", shown.constData(), double(timer.elapsed()) / 1000.0);
        std::printf("  companies %d, suppliers %d, accounts %d, advances %d, payable titles %d, documents %d\n",
                    summary.companies, summary.suppliers, summary.accounts, summary.advances, summary.payableTitles,
                    summary.documents);
        if (parser.isSet(server)) {
            QElapsedTimer load;
            load.start();
            velka::erp::createServerDatabase(parser.value(server), dir);
            velka::erp::setSettingsServer(dir, velka::erp::serverAddressForClients(parser.value(server)));
            std::printf("Loaded into the server database in %.1f s\n", double(load.elapsed()) / 1000.0);
        }
        std::printf("  connection settings (user %s, passwords): %s\n", qPrintable(summary.settings.user),
                    qPrintable(velka::displayPath(velka::erp::settingsFilePath(dir))));
    } catch (const velka::Exception& e) {
        std::fprintf(stderr, "velka-demo-db: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
