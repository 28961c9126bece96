/*
 * Sends each request either to an installed responder, whose answer is returned without showing a
 * box, or to a modal QMessageBox whose button is translated back into a MsgResult. The responder
 * is shared by all callers and empty until one is set. ScopedMessageResponder saves the responder
 * it finds, installs a recording one and restores the saved one when destroyed, so nested scopes
 * must end in reverse order.
 */
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace velka::ui {

namespace {
MessageBoxes::Responder& currentResponder()
{
    static MessageBoxes::Responder responder;
    return responder;
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MsgResult MessageBoxes::show(const MessageRequest& request)
{
    if (currentResponder())
        return currentResponder()(request);

    QMessageBox box(qtIcon(request.icon),
                    request.caption.isEmpty() ? QApplication::applicationDisplayName() : request.caption,
                    request.text);
    switch (request.buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default: return MsgResult::Ok;
    }
}

void MessageBoxes::setResponder(Responder responder)
{
    currentResponder() = std::move(responder);
}

MessageBoxes::Responder MessageBoxes::responder()
{
    return currentResponder();
}

ScopedMessageResponder::ScopedMessageResponder(MsgResult answer)
    : ScopedMessageResponder([answer](const MessageRequest&) { return answer; })
{
}

ScopedMessageResponder::ScopedMessageResponder(Responder responder)
    : m_previous(MessageBoxes::responder())
{
    // The lambda holds this, so the object must outlive its installation. m_previous was read
    // before this call; read afterwards, it would hold this very lambda and the destructor would
    // restore it.
    MessageBoxes::setResponder([this, responder = std::move(responder)](const MessageRequest& request) {
        // Recorded before answering, so a callback that looks at lastText() already finds the
        // current request.
        m_shown.push_back(request);
        return responder(request);
    });
}

ScopedMessageResponder::~ScopedMessageResponder()
{
    MessageBoxes::setResponder(std::move(m_previous));
}

} // namespace velka::ui
