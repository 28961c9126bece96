// velka-report: the supplier advance report from the command line (see
// ReportCommand.h). Runs without a display: the report engine only needs Qt's
// GUI classes, which the offscreen platform provides.
#include "platform/db/ProgramProcess.h"
#include "platform/core/OutputFile.h"
#include "platform/core/ProgramVersion.h"
#include "reports/tools/ReportCommand.h"

#include <QGuiApplication>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (velka::printVersionIfAsked(argc, argv, "velka-report"))
        return 0;
    velka::db::tuneProgramProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velka-report"));
    velka::OutputFile::installSignalCleanup();
    const QStringList args = velka::nativeArguments(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = velka::reports::cli::runReportCommand(args, out, err, STDERR_FILENO);
    out.flush();
    err.flush();
    return status;
}
