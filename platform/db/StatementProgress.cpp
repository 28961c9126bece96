/*
 * Keeps a stack of progress scopes for each thread, linked through m_outer, with the innermost in
 * t_current. poll() consults the innermost scope alone, while refuseReentry() walks the whole
 * stack. Scopes must end in the reverse order of their creation, since each destructor puts back
 * the scope it found.
 */
#include "platform/db/StatementProgress.h"

#include "platform/db/DatabaseError.h"

namespace velka::db {

namespace {

thread_local StatementProgress* t_current = nullptr;

} // namespace

StatementProgress::StatementProgress(std::function<bool()> callback, int intervalMs)
    : m_callback(std::move(callback)), m_interval(intervalMs), m_outer(t_current)
{
    m_clock.start();
    t_current = this;
}

StatementProgress::~StatementProgress()
{
    t_current = m_outer;
}

bool StatementProgress::poll()
{
    StatementProgress* scope = t_current;
    if (!scope)
        return true;
    if (scope->m_stopped)
        return false;
    if (scope->m_inCallback)
        return true;
    const qint64 now = scope->m_clock.elapsed();
    // With an interval of 30 ms and a last call at 100, a poll at 129 goes on at once and one at
    // 130 runs the callback.
    if (now - scope->m_last < scope->m_interval)
        return true;
    scope->m_inCallback = true;
    bool goOn = false;
    try {
        goOn = scope->m_callback();
    } catch (...) {
        goOn = false;
    }
    scope->m_inCallback = false;
    // The clock is read again after the callback, so the time the callback took does not count
    // towards the next interval.
    scope->m_last = scope->m_clock.elapsed();
    scope->m_stopped = !goOn;
    return goOn;
}

void StatementProgress::refuseReentry()
{
    // Outer scopes are checked too: a callback may have created a scope of its own, which would
    // hide the busy one.
    for (const StatementProgress* s = t_current; s; s = s->m_outer)
        if (s->m_inCallback)
            throw EDatabaseError(QStringLiteral("O banco de dados está ocupado com outra consulta"));
}

} // namespace velka::db
