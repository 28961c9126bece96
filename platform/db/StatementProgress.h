#pragma once
// Keeping a window alive while the database computes a long statement (seconds
// before the first row of a large report, say).
//
// While a StatementProgress scope is alive on a thread, the statements that run
// on that thread call its callback about every `intervalMs` while they compute.
// The callback may process window events; it answers whether the statement goes
// on. Once it answers false the running statement stops and fails with
// EDatabaseError ("interrupted"), and so does every later statement of the scope.
// Without a scope the check costs a thread-local read.
//
// While the callback runs, the connection is in the middle of a statement: the
// engine refuses to prepare, execute or fetch anything on that thread then
// (EDatabaseError), so an event handler cannot re-enter the database.
// Embedded database only; statements on a server run to their end.
#include "platform/db/DbExport.h"

#include <QElapsedTimer>

#include <functional>

namespace velka::db {

class VELKA_DB_EXPORT StatementProgress {
public:
    // `callback` returns false to stop. An exception it throws also stops the
    // statement (the exception is dropped: the callback handles its own errors).
    explicit StatementProgress(std::function<bool()> callback, int intervalMs = 30);
    ~StatementProgress();
    StatementProgress(const StatementProgress&) = delete;
    StatementProgress& operator=(const StatementProgress&) = delete;

    // The callback asked to stop (or threw).
    bool stopped() const { return m_stopped; }

    // Engine use: true to go on, false to interrupt the statement computing now.
    static bool poll();
    // Engine use: throws EDatabaseError while a callback runs on this thread.
    static void refuseReentry();

private:
    std::function<bool()> m_callback;
    int m_interval;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    bool m_stopped = false;
    bool m_inCallback = false;
    StatementProgress* m_outer;
};

} // namespace velka::db
