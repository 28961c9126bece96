// velka-admin: administers an ERP database on a folder or a server (see AdminCommand.h).
#include "erp/tools/AdminCommand.h"
#include "platform/core/OutputFile.h"
#include "platform/core/ProgramVersion.h"
#include "platform/db/ProgramProcess.h"

#include <QCoreApplication>

// The version is answered first because runAdminCommand's parser does not know --version and would
// refuse it. The status it returns becomes the program's exit status, after both buffered streams
// have been flushed.
int main(int argc, char** argv)
{
    if (velka::printVersionIfAsked(argc, argv, "velka-admin"))
        return 0;
    velka::db::tuneProgramProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velka-admin"));
    velka::OutputFile::installSignalCleanup();
    const QStringList args = velka::nativeArguments(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = velka::erp::runAdminCommand(args, out, err);
    out.flush();
    err.flush();
    return status;
}
