#pragma once
// A long operation of a window that waits on the database (an export, a search
// over a large table): the busy cursor, past a second a progress dialog that can
// cancel, and the window kept alive while the database computes. A cancel
// interrupts the statement running, so the operation fails with the database's
// error: cancelled() tells that apart from a real failure.
#include "platform/db/StatementProgress.h"
#include "platform/ui/LongOperation.h"

namespace velka::forms {

struct LongDatabaseOperation {
    ui::LongOperation operation;
    db::StatementProgress statements;

    LongDatabaseOperation(QWidget* window, const QString& label)
        : operation(window, label), statements([this] { return operation.step(); })
    {
    }
    LongDatabaseOperation(const LongDatabaseOperation&) = delete;
    LongDatabaseOperation& operator=(const LongDatabaseOperation&) = delete;

    bool cancelled() const { return operation.cancelled(); }

    // Runs work. Returns true when it finished, false when it failed because the
    // user cancelled; any other failure propagates.
    template <typename Work>
    bool run(Work&& work)
    {
        try {
            work();
        } catch (...) {
            if (cancelled())
                return false;
            throw;
        }
        return true;
    }
};

} // namespace velka::forms
