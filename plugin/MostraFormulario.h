#pragma once
// Shows a window that the library has just created: modally after checking the
// database server's clock against the workstation's, or modelessly.
#include "platform/core/DateTime.h"

#include <functional>

class QWidget;

namespace velka {

// The clocks compared before a modal window opens. Both are replaceable so the
// check can be exercised at exact differences; the defaults are the database
// server's clock (BuscaDataHoraServidor) and the workstation's local clock.
using ClockFunction = std::function<TDateTime()>;

class ScopedClocks {
public:
    // An empty function keeps the clock in force.
    explicit ScopedClocks(ClockFunction local, ClockFunction server = {});
    ~ScopedClocks();
    ScopedClocks(const ScopedClocks&) = delete;
    ScopedClocks& operator=(const ScopedClocks&) = delete;

private:
    ClockFunction m_previousLocal;
    ClockFunction m_previousServer;
};

TDateTime localClock();
TDateTime serverClock();

// True when the two clocks differ by 3 hours (0.125 day) or less.
bool clocksAgree(TDateTime server, TDateTime local);

// form must be owned by the library's application object (an unowned one is
// adopted). Modal: reads both clocks; when they disagree shows "Data/hora do
// servidor é muito diferente do computador local." instead of the window; either
// way the window is freed before returning. If reading the server clock fails,
// the error leaves the call and the window is neither shown nor freed.
// Modeless: shows the window and returns at once; it stays until the library unloads.
void MostraFormulario(QWidget* form, bool modal);

// Shows a window modally and returns when it is closed (QDialog::exec for a dialog).
void showModal(QWidget* form);

} // namespace velka
