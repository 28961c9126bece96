#pragma once
// A long operation of a window (printing, exporting, reading a large table): the
// busy cursor at once and, past a second, a progress dialog over the window with
// a way to cancel. step() updates the dialog and lets window events through (at
// most every few tens of milliseconds); it answers false once the user cancelled.
// The cursor and the dialog go when the object goes, on every path. Without a
// widget application (command-line use) it only answers true.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace velka::ui {

class ScopedHourglass;

class LongOperation {
public:
    // `maximum` 0: a busy bar (the amount of work is not known).
    LongOperation(QWidget* parent, const QString& label, int maximum = 0);
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

    // Reports progress (a value below 0 keeps the last one; an empty label keeps
    // it too) and processes pending window events; false once cancelled.
    bool step(int value = -1, const QString& label = QString());
    bool cancelled() const { return m_cancelled; }
    // The dialog (tests); nullptr without a widget application.
    QProgressDialog* dialog() const;

    // The delay before the dialog shows, ms.
    static constexpr int kShowAfterMs = 1000;

private:
    std::unique_ptr<ScopedHourglass> m_cursor;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceEvents;
    bool m_cancelled = false;
};

} // namespace velka::ui
