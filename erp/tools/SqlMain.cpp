// velka-sql: runs one Oracle-dialect statement or block on an embedded ERP
// database folder (see SqlConsole.h).
#include "platform/db/ProgramProcess.h"
#include "erp/tools/SqlConsole.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    velka::db::tuneProgramProcess();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = velka::erp::runSqlConsole(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return status;
}
