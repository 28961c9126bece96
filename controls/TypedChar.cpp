/*
 * Turns a key press into the one character it types, and builds a press back from a character so
 * that a substituted one can be handed on; neither function keeps state.
 */
#include "controls/TypedChar.h"

namespace velka::controls {

std::optional<QChar> typedCharacter(const QKeyEvent& e)
{
    const Qt::KeyboardModifiers mods = e.modifiers();
    // Tested before Ctrl, so Ctrl+Alt combinations type nothing either.
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const int key = e.key();
    if (mods & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(static_cast<char16_t>(key - Qt::Key_A + 1));
        return std::nullopt;
    }
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(char16_t(8));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(char16_t(13));
    case Qt::Key_Escape:
        return QChar(char16_t(27));
    case Qt::Key_Delete:
        return std::nullopt;
    default:
        break;
    }
    const QString text = e.text();
    // Tab (9) ends here: control codes not picked out by the switch type nothing.
    if (text.isEmpty() || text.at(0).unicode() == 127 || text.at(0).unicode() < 32)
        return std::nullopt;
    return text.at(0);
}

QKeyEvent keyEventFor(QChar key)
{
    switch (key.unicode()) {
    case 8:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(key));
    case 13:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(key));
    case 27:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(key));
    default:
        break;
    }
    // The switch must come first: 8 and 13 also lie in 1..26 and would become Ctrl+H and Ctrl+M.
    // Here 22 gives Key_A + 21, which is Ctrl+V.
    if (key.unicode() >= 1 && key.unicode() <= 26)
        return QKeyEvent(QEvent::KeyPress, Qt::Key_A + key.unicode() - 1, Qt::ControlModifier, QString(key));
    const int code = key.toUpper().unicode();
    return QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
}

} // namespace velka::controls
