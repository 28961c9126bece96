#pragma once
// Key preview for a window: the window sees every typed character before the
// focused control does, and may swallow it or replace it. Qt delivers keys to
// the focused widget first, so the preview watches the application's key
// presses and picks those aimed at widgets of its window.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velka::forms {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // Receives the control the key is aimed at and the typed character; setting
    // the character to QChar() cancels the key, another character replaces it.
    using Handler = std::function<void(QObject* receiver, QChar& key)>;

    KeyPreview(QWidget* window, Handler handler);
    ~KeyPreview() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
    bool m_enabled = true;
    bool m_replaying = false; // a replaced character is on its way to the control
};

} // namespace velka::forms
