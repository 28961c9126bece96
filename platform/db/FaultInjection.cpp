/*
 * Counts started statements in one shared state and throws an EDatabaseError at the chosen one.
 * The constructor arms and zeroes that state, countStatementForFaultInjection advances it while
 * armed, and the accessors only read it.
 */
#include "platform/db/FaultInjection.h"

#include "platform/db/DatabaseError.h"

namespace velka::db {

namespace {

struct Seam {
    bool armed = false;
    quint64 failAt = 0;
    quint64 started = 0;
    bool triggered = false;
};

Seam& seam()
{
    static Seam s;
    return s;
}

} // namespace

QString FaultInjection::message()
{
    return QStringLiteral("ORA-03113: end-of-file on communication channel (injected fault)");
}

FaultInjection::FaultInjection(quint64 n)
{
    seam() = Seam{true, n, 0, false};
}

FaultInjection::~FaultInjection()
{
    seam().armed = false;
}

quint64 FaultInjection::started() const
{
    return seam().started;
}

bool FaultInjection::triggered() const
{
    return seam().triggered;
}

void countStatementForFaultInjection()
{
    Seam& s = seam();
    if (!s.armed)
        return;
    // The count runs on past failAt, so one arming throws at most once.
    if (++s.started == s.failAt) {
        s.triggered = true;
        throw EDatabaseError(FaultInjection::message());
    }
}

} // namespace velka::db
