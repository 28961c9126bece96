#pragma once
// Not part of the engine's interface: exported only in a build with tests
// (VELKA_DB_TEST_EXPORT).
//
// A test seam of the engine: makes the Nth statement started from now on fail, as
// a broken connection would, so that tests can walk every statement of a window's
// path and check what each failure leaves behind.
//
//   velka::db::FaultInjection fault(5);   // the fifth statement started fails
//   ... run the path ...                  // fault.triggered() tells whether it came
//
// Statements are counted where the engine starts them (open or execute), on every
// connection. Only one seam is armed at a time; the object disarms it when it dies.
#include "platform/db/DbExport.h"

#include <QString>
#include <QtGlobal>

namespace velka::db {

class VELKA_DB_TEST_EXPORT FaultInjection {
public:
    // The message the failing statement raises.
    static QString message();

    explicit FaultInjection(quint64 n);
    ~FaultInjection();
    FaultInjection(const FaultInjection&) = delete;
    FaultInjection& operator=(const FaultInjection&) = delete;

    // Statements started since the seam was armed.
    quint64 started() const;
    bool triggered() const;
};

// The engine's side: counts a statement being started and throws EDatabaseError with
// FaultInjection::message() when it is the one chosen. Costs one test of a flag otherwise.
void countStatementForFaultInjection();

} // namespace velka::db
