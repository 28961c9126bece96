/*
 * Runs SQL for the ERP tests by two routes and runs test code in a forked child. One route talks
 * to a raw SQLite handle and reports failure in the returned outcome. The other goes through the
 * engine's query class, where both helpers share one preparation step and find the connection by
 * its session and database names. The child helper passes text back over a pipe and the result
 * code through the exit status.
 */
#include "ErpTestSupport.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace erptest {

Outcome sqlite(sqlite3* db, const QString& sql, const QVariantList& args)
{
    Outcome outcome;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        outcome.failed = true;
        outcome.error = QString::fromUtf8(sqlite3_errmsg(db));
        return outcome;
    }
    // SQLite numbers parameters from 1, so args[0] is bound at index 1.
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& a = args[i];
        if (a.isNull())
            sqlite3_bind_null(stmt, i + 1);
        else if (a.typeId() == QMetaType::Double)
            sqlite3_bind_double(stmt, i + 1, a.toDouble());
        else if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(stmt, i + 1, a.toLongLong());
        else {
            const QByteArray s = a.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which it needs because s is gone
            // before the statement is stepped.
            sqlite3_bind_text(stmt, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
    }
    // One step only. A statement that gives no row ends in SQLITE_DONE and leaves value null, just
    // as a NULL column does, so callers cannot tell the two apart.
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            outcome.value = qint64(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            outcome.value = sqlite3_column_double(stmt, 0);
            break;
        case SQLITE_TEXT:
            outcome.value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            break;
        case SQLITE_BLOB:
            outcome.value = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                                       sqlite3_column_bytes(stmt, 0));
            break;
        default:
            break;
        }
    } else if (rc != SQLITE_DONE) {
        outcome.failed = true;
        // The message is copied before sqlite3_finalize, since later calls on the connection may
        // replace it.
        outcome.error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return outcome;
}

velka::erp::DirectConnection openDirectWithRole(const velka::erp::TestDatabase& fx)
{
    auto c = velka::erp::openDirect(fx.connectionParams());
    c.session->setRole(fx.settings().role, fx.settings().rolePassword);
    return c;
}

namespace {
void prepareQuery(velka::db::TQuery& q, velka::db::TDatabase& database, const QString& sql, const QVariantMap& params)
{
    q.setSessionName(database.SessionName());
    q.setDatabaseName(database.DatabaseName());
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (it.value().isNull())
            q.ParamByName(it.key()).clear();
        else
            q.ParamByName(it.key()).setValue(it.value());
    }
}
} // namespace

QVariant engineScalar(velka::db::TDatabase& database, const QString& sql, const QVariantMap& params)
{
    velka::db::TQuery q;
    prepareQuery(q, database, sql, params);
    q.Open();
    // An empty result gives a null QVariant rather than an error.
    return q.Eof() ? QVariant() : q.Fields(0).AsVariant();
}

void engineExec(velka::db::TDatabase& database, const QString& sql, const QVariantMap& params)
{
    velka::db::TQuery q;
    prepareQuery(q, database, sql, params);
    q.ExecSQL();
}

ChildRun runInChild(const std::function<int(QByteArray& text)>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "no child process";
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return {};
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        QByteArray text;
        const int code = body(text);
        // The exit code is the only way to report a failed write, so 99 takes the place of body's
        // code. _exit skips the exit handlers and stdio buffers inherited from the test process.
        const bool written = ::write(pipeFds[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(written ? code : 99);
    }
    ::close(pipeFds[1]);
    ChildRun run;
    char buffer[512];
    // read returns 0 only once no write end is open, which is why the parent closed its own copy
    // first. Draining before waitpid matters too: a child whose text overfills the pipe would
    // block in write while the parent waited for it.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.text.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exited = WIFEXITED(status);
    // A child that returns 3 gives exited true and status 3; one killed by SIGKILL gives exited
    // false and status 9.
    run.status = run.exited ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return run;
}

} // namespace erptest
