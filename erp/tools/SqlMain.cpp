// velka-sql: runs one Oracle-dialect statement or block on an embedded ERP
// database folder (see SqlConsole.h).
#include "platform/db/ProgramProcess.h"
#include "erp/tools/SqlConsole.h"
#include "platform/core/ProgramVersion.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (velka::printVersionIfAsked(argc, argv, "velka-sql"))
        return 0;
    velka::db::tuneProgramProcess();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = velka::erp::runSqlConsole(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return status;
}
