#pragma once
// Every message of the system goes through this facade: a modal box with a fixed
// text, an icon and buttons. Tests install a responder that records the request
// and answers it, so no box is ever left waiting.
#include <QString>
#include <functional>
#include <vector>

namespace velka::ui {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString caption; // empty: the application's name as the user knows it (its display name)
    QString text;
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
};

class MessageBoxes {
public:
    using Responder = std::function<MsgResult(const MessageRequest&)>;

    static MsgResult show(const MessageRequest& request);
    static void setResponder(Responder responder);
    static Responder responder();
};

// Convenience forms used throughout the system.
inline void warning(const QString& text, const QString& caption = {})
{
    MessageBoxes::show({caption, text, MsgIcon::Warning, MsgButtons::Ok});
}
inline void information(const QString& text, const QString& caption = {})
{
    MessageBoxes::show({caption, text, MsgIcon::Information, MsgButtons::Ok});
}
// Yes/No question; true for Yes.
inline bool question(const QString& text, const QString& caption = {})
{
    return MessageBoxes::show({caption, text, MsgIcon::Question, MsgButtons::YesNo}) == MsgResult::Yes;
}

// Test helper: answers every box with `answer` (or by the callback) and records the requests.
class ScopedMessageResponder {
public:
    using Responder = MessageBoxes::Responder;
    explicit ScopedMessageResponder(MsgResult answer = MsgResult::Ok);
    explicit ScopedMessageResponder(Responder responder);
    ~ScopedMessageResponder();
    ScopedMessageResponder(const ScopedMessageResponder&) = delete;
    ScopedMessageResponder& operator=(const ScopedMessageResponder&) = delete;

    const std::vector<MessageRequest>& shown() const { return m_shown; }
    QString lastText() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    void clear() { m_shown.clear(); }

private:
    Responder m_previous;
    std::vector<MessageRequest> m_shown;
};

} // namespace velka::ui
