// velka-report: the supplier advance report from the command line (see
// ReportCommand.h). Runs without a display: the report engine only needs Qt's
// GUI classes, which the offscreen platform provides.
#include "reports/tools/ReportCommand.h"

#include <QGuiApplication>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velka-report"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = velka::reports::cli::runReportCommand(app.arguments().mid(1), out, err, STDERR_FILENO);
    out.flush();
    err.flush();
    return status;
}
