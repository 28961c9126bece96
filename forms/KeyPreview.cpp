#include "forms/KeyPreview.h"

#include "controls/TypedChar.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QKeyEvent>

namespace velka::forms {

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window)
    , m_window(window)
    , m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_enabled || m_replaying || !m_window)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    // A key travels up the parents when a control ignores it; preview it once,
    // where it starts: at the focused control, or at the window when none has the focus.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != m_window)
        target = m_window;
    if (widget != target)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const std::optional<QChar> typed = controls::typedCharacter(*keyEvent);
    if (!typed)
        return false;
    QChar key = *typed;
    Application::instance().guarded(m_window, [&] { m_handler(widget, key); });
    if (key == *typed)
        return false;
    if (!key.isNull()) {
        QKeyEvent replaced = controls::keyEventFor(key);
        m_replaying = true;
        QCoreApplication::sendEvent(widget, &replaced);
        m_replaying = false;
    }
    return true;
}

} // namespace velka::forms
