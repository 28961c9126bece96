#pragma once
// The hourglass for a long operation, restored when the scope ends on any path.
#include <QCursor>
#include <QGuiApplication>

namespace velka::ui {

class ScopedHourglass {
public:
    ScopedHourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ScopedHourglass() { QGuiApplication::restoreOverrideCursor(); }
    ScopedHourglass(const ScopedHourglass&) = delete;
    ScopedHourglass& operator=(const ScopedHourglass&) = delete;
};

} // namespace velka::ui
