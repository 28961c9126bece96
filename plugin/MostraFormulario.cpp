/*
 * Shows a window modelessly, or modally once the server and workstation clocks agree to within
 * three hours. Both clocks go through replaceable functions held in function statics, which
 * ScopedClocks swaps and later restores. A modal window that is not a QDialog runs in a nested
 * event loop, ended when the window hides or is destroyed.
 */
#include "plugin/MostraFormulario.h"

#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "datamodule/U_Funcoes.h"

#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace velka {

namespace {

ClockFunction& localOverride()
{
    static ClockFunction clock;
    return clock;
}

ClockFunction& serverOverride()
{
    static ClockFunction clock;
    return clock;
}

// Ends a nested event loop when the watched window hides or goes away.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget* form, QEventLoop* loop)
        : m_loop(loop)
    {
        form->installEventFilter(this);
        connect(form, &QObject::destroyed, loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_loop;
};

// Frees the window when the modal call ends, on every path.
struct FreeOnReturn {
    // Turns null if the window is destroyed during the modal call, so it is not freed a second
    // time.
    QPointer<QWidget> form;
    ~FreeOnReturn()
    {
        if (form.isNull())
            return;
        if (Application::instance().owns(form))
            Application::instance().free(form);
        else
            delete form.data();
    }
};

} // namespace

// Both overrides are saved before either is replaced. Nested scopes must end in reverse order, or
// an older clock comes back too late.
ScopedClocks::ScopedClocks(ClockFunction local, ClockFunction server)
    : m_previousLocal(localOverride())
    , m_previousServer(serverOverride())
{
    if (local)
        localOverride() = std::move(local);
    if (server)
        serverOverride() = std::move(server);
}

ScopedClocks::~ScopedClocks()
{
    localOverride() = std::move(m_previousLocal);
    serverOverride() = std::move(m_previousServer);
}

TDateTime localClock()
{
    return localOverride() ? localOverride()() : toDateTimeValue(QDateTime::currentDateTime());
}

TDateTime serverClock()
{
    return serverOverride() ? serverOverride()() : BuscaDataHoraServidor();
}

bool clocksAgree(TDateTime server, TDateTime local)
{
    constexpr TDateTime threeHours = 0.125;
    // The limit itself still agrees: with server 2.5, local 2.625 passes and local 2.75 does not.
    return !(server - threeHours > local || server + threeHours < local);
}

void showModal(QWidget* form)
{
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        return;
    }
    QPointer<QWidget> guard(form);
    QEventLoop loop;
    CloseWatcher watcher(form, &loop);
    const Qt::WindowModality previous = form->windowModality();
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    // Showing the window can already have hidden or destroyed it. A quit sent before exec has no
    // effect, so entering the loop then would wait for a close that has already happened.
    if (!guard.isNull() && form->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!guard.isNull()) {
        form->removeEventFilter(&watcher);
        form->setWindowModality(previous);
    }
}

void MostraFormulario(QWidget* form, bool modal)
{
    if (!form)
        return;
    if (!Application::instance().owns(form) && !form->parent())
        Application::instance().adopt(std::unique_ptr<QObject>(form));

    // Both clocks are read in either mode, the server's first.
    const TDateTime server = serverClock();
    const TDateTime local = localClock();

    if (!modal) {
        form->show();
        return;
    }

    // Placed below the modeless return, so only a modal call frees the window.
    FreeOnReturn freeOnReturn{form};
    if (!clocksAgree(server, local)) {
        ui::warning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    showModal(form);
}

} // namespace velka
