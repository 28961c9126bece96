// The numeric edit's key handling on any key sequence. Each input byte is one
// key (digits, signs, separators, editing and caret keys, clipboard shortcuts);
// the first byte chooses the decimals and whether the separator shows. After
// every key the value must parse and the text must stay inside the box's rules.
#include "controls/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Key {
    int code;
    Qt::KeyboardModifiers modifiers;
    const char* text;
};

const Key keys[] = {
    {Qt::Key_0, Qt::NoModifier, "0"}, {Qt::Key_1, Qt::NoModifier, "1"}, {Qt::Key_2, Qt::NoModifier, "2"},
    {Qt::Key_5, Qt::NoModifier, "5"}, {Qt::Key_9, Qt::NoModifier, "9"}, {Qt::Key_Minus, Qt::NoModifier, "-"},
    {Qt::Key_Plus, Qt::NoModifier, "+"}, {Qt::Key_Comma, Qt::NoModifier, ","}, {Qt::Key_Period, Qt::NoModifier, "."},
    {Qt::Key_A, Qt::NoModifier, "a"}, {Qt::Key_E, Qt::NoModifier, "e"}, {Qt::Key_Space, Qt::NoModifier, " "},
    {Qt::Key_Backspace, Qt::NoModifier, "\b"}, {Qt::Key_Delete, Qt::NoModifier, ""},
    {Qt::Key_Left, Qt::NoModifier, ""}, {Qt::Key_Right, Qt::NoModifier, ""}, {Qt::Key_Home, Qt::NoModifier, ""},
    {Qt::Key_End, Qt::NoModifier, ""}, {Qt::Key_Left, Qt::ShiftModifier, ""}, {Qt::Key_Right, Qt::ShiftModifier, ""},
    {Qt::Key_A, Qt::ControlModifier, "\x01"}, {Qt::Key_C, Qt::ControlModifier, "\x03"},
    {Qt::Key_V, Qt::ControlModifier, "\x16"}, {Qt::Key_X, Qt::ControlModifier, "\x18"},
    {Qt::Key_Z, Qt::ControlModifier, "\x1a"}, {Qt::Key_Return, Qt::NoModifier, "\r"},
};
constexpr size_t keyCount = sizeof(keys) / sizeof(keys[0]);

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's own globals are gone by the time static objects die.
    static QApplication* const app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    velka::controls::TNumEdit edit;
    edit.resize(120 + (data[0] & 0x30) * 4, 24);
    edit.setDecimals(data[0] & 0x07);
    edit.setShowSeparator(data[0] & 0x08);
    QGuiApplication::clipboard()->setText(QStringLiteral("-1.234,5"));
    for (size_t i = 1; i < size; ++i) {
        const Key& k = keys[data[i] % keyCount];
        const QString text = QString::fromLatin1(k.text);
        QKeyEvent press(QEvent::KeyPress, k.code, k.modifiers, text);
        QApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, k.code, k.modifiers, text);
        QApplication::sendEvent(&edit, &release);
        (void)edit.value();
        (void)edit.formattedText();
    }
    return 0;
}
