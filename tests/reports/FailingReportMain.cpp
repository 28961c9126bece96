// velka-report with a database that fails part-way: the environment variable
// VELKA_FAIL_AFTER_ROWS=N makes the N-th row fetched raise a database error, as
// a server that goes away in the middle of a run would. Otherwise the program
// is velka-report itself.
#include "platform/core/OutputFile.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FetchHook.h"
#include "reports/tools/ReportCommand.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    velka::OutputFile::installSignalCleanup();
    const long long failAt = qEnvironmentVariableIntValue("VELKA_FAIL_AFTER_ROWS");
    if (failAt > 0) {
        velka::db::testhooks::setFetchHook([failAt](long long fetched) {
            if (fetched >= failAt)
                throw velka::db::EDatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
        });
    }
    const QStringList args = velka::nativeArguments(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = velka::reports::cli::runReportCommand(args, out, err);
    out.flush();
    err.flush();
    return status;
}
