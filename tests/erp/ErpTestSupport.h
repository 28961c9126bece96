#pragma once
// Small helpers shared by the ERP database tests.
#include "erp/ErpDriver.h"
#include "tests/support/TestFixture.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace velka::db {
class TDatabase;
}

namespace erptest {

// The outcome of one SQLite statement with one result column: the first row's value, or the error.
struct Outcome {
    bool failed = false;
    QString error;
    QVariant value; // null QVariant for NULL; qint64, double, QString or QByteArray
};

// Runs a plain SQLite statement on a direct connection, binding args by position.
Outcome sqlite(sqlite3* db, const QString& sql, const QVariantList& args = {});

// A direct connection logged on as the fixture user, the role enabled.
velka::erp::DirectConnection openDirectWithRole(const velka::erp::TestDatabase& fx);

// The first column of the first row of an Oracle-dialect query through the engine.
QVariant engineScalar(velka::db::TDatabase& database, const QString& sql, const QVariantMap& params = {});
// Runs an Oracle-dialect statement or block through the engine.
void engineExec(velka::db::TDatabase& database, const QString& sql, const QVariantMap& params = {});
// The message of the database error the call raises, or an empty text when it raises none.
template <typename Fn>
QString errorOf(Fn&& fn)
{
    try {
        fn();
    } catch (const velka::Exception& e) {
        return e.message();
    }
    return {};
}

// What a child process said and how it ended.
struct ChildRun {
    bool exited = false; // ended by _exit, not by a signal
    int status = 0;      // its exit status, or the signal that ended it
    QByteArray text;     // what body returned through the pipe
};

// Runs body in a forked child (for a rule the test process itself must not take on:
// another account, a memory limit) and collects the text it returns. The child ends
// with body's exit status, or 99 when the text could not be written back. Fails the
// calling test (gtest ADD_FAILURE) and returns an empty run when no child can be made.
ChildRun runInChild(const std::function<int(QByteArray& text)>& body);

} // namespace erptest
