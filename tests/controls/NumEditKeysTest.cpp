// Typed keys: the four stages (filter, minus, separator, decimal limit) on the
// box's text, caret and selection.
#include "NumEditTesting.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace velka::controls;
using namespace velka::controls::testing;

namespace {

struct KeyCase {
    const char* text;
    int caret;     // caret, or selection start when selLength > 0
    int selLength; // -1: the whole text
    int decimals;
    const char* key;
    const char* expectedText;
    int expectedCaret;
    bool beep;
};

const KeyCase kKeyCases[] = {
    // filter
    {"12", 2, 0, 2, "a", "12", 2, true},
    {"12", 2, 0, 2, " ", "12", 2, true},
    {"12", 2, 0, 2, "^A", "12", 2, true},        // only copy, paste and cut pass among control keys
    {"-5", 0, 0, 2, "7", "-5", 0, true},         // nothing in front of the minus sign
    {"-5", 0, 0, 2, "BS", "-5", 0, true},
    {"-5", 1, 0, 2, "7", "-75", 2, false},
    {"12", 2, 0, 0, ",", "12", 2, true},         // no separator without decimals
    {"12", 2, 0, 2, "3", "123", 3, false},
    // minus toggles the sign, caret stays beside the same digit
    {"123", 1, 0, 2, "-", "-123", 2, false},
    {"-123", 2, 0, 2, "-", "123", 1, false},
    {"-5", 0, 0, 2, "-", "5", 0, false},
    {"0", 1, 0, 2, "-", "0", 1, false},
    {"", 0, 0, 2, "-", "-", 1, false},            // empty text counts as wholly selected
    {"123", 0, -1, 2, "-", "-", 1, false},
    {"12,5", 1, 2, 2, "-", "-12,5", 2, false},  // a partial selection is dropped, the sign toggles
    // separator: "." and "," both give the comma
    {"12", 2, 0, 2, ",", "12,", 3, false},
    {"12", 2, 0, 2, ".", "12,", 3, false},
    {"12,3", 1, 0, 2, ",", "12,3", 3, false},   // a second separator moves the caret after the first
    {"12,3", 0, 2, 2, ".", "12,3", 3, false},
    {"1234", 1, 0, 2, ",", "1,23", 2, false},   // at most Decimals digits follow the new separator
    {"1234", 2, 0, 2, ",", "12,34", 3, false},
    {"1234", 0, -1, 2, ",", ",", 1, false},
    // decimal limit
    {"12,34", 5, 0, 2, "5", "12,34", 5, true},
    {"12,34", 4, 0, 2, "5", "12,35", 5, false},
    {"12,34", 3, 0, 2, "9", "12,93", 4, false},
    {"12,34", 2, 0, 2, "5", "125,34", 3, false},  // before the separator: no limit
    {"12,3", 4, 0, 2, "4", "12,34", 5, false},
    {"12,34", 3, 2, 2, "7", "12,7", 4, false},    // a selection is replaced, no limit
    {"12,34", 0, -1, 2, "7", "7", 1, false},
    {"12,34", 5, 0, 2, "BS", "12,3", 4, false},
    {"12,34", 4, 0, 2, "BS", "12,4", 3, false},   // Backspace removes one decimal only
    {"12,34", 4, 0, 2, "^C", "12,34", 4, false},  // copying never changes the text
};

} // namespace

TEST(NumEditKeys, Table)
{
    NumEditWindow w;
    TNumEdit& edit = *w.edit;
    edit.setFocus();
    ASSERT_TRUE(edit.hasFocus());
    for (const KeyCase& c : kKeyCases) {
        const QString label = QStringLiteral("text '%1' caret %2 sel %3 dec %4 key '%5'")
                                  .arg(QString::fromUtf8(c.text)).arg(c.caret).arg(c.selLength).arg(c.decimals)
                                  .arg(QString::fromUtf8(c.key));
        edit.setDecimals(c.decimals);
        edit.setText(QString::fromUtf8(c.text));
        if (c.selLength < 0)
            edit.selectAll();
        else if (c.selLength > 0)
            edit.setSelection(c.caret, c.selLength);
        else
            edit.setCursorPosition(c.caret);
        w.edit->beeps = 0;
        typeKey(&edit, QString::fromUtf8(c.key));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.expectedText)) << qPrintable(label);
        EXPECT_EQ(edit.cursorPosition(), c.expectedCaret) << qPrintable(label);
        EXPECT_EQ(w.edit->beeps > 0, c.beep) << qPrintable(label);
    }
}

TEST(NumEditKeys, PastedTextIsNotFiltered)
{
    NumEditWindow w;
    w.edit->setFocus();
    w.edit->setText(QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("ab1.2x3,5,9"));
    typeKey(w.edit, QStringLiteral("^V"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("ab1.2x3,5,9"));
    EXPECT_DOUBLE_EQ(w.edit->value(), 123.59);
    EXPECT_EQ(w.edit->beeps, 0);
}

TEST(NumEditKeys, KeyHandlersSeeEveryKeyFirst)
{
    NumEditWindow w;
    w.edit->setFocus();
    std::vector<int> keys;
    QObject::connect(w.edit, &TNumEdit::keyDown, [&](int key, Qt::KeyboardModifiers) { keys.push_back(key); });
    QTest::keyClick(w.edit, Qt::Key_F3);
    typeKey(w.edit, QStringLiteral("x"));
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_F3, Qt::Key_X}));
}

TEST(NumEditKeys, TypingStopsAtTheBoxWidth)
{
    NumEditWindow w;
    w.edit->setMinimumWidth(0);
    w.edit->setFixedWidth(60);
    QTest::qWait(0);
    w.edit->setFocus();
    w.edit->setDecimals(0);
    w.edit->setText(QString());
    typeKey(w.edit, QStringLiteral("12345678901234567890"));
    EXPECT_GT(w.edit->beeps, 0);
    EXPECT_LT(w.edit->text().size(), 20);
    EXPECT_TRUE(QStringLiteral("12345678901234567890").startsWith(w.edit->text()));
    EXPECT_FALSE(w.edit->text().isEmpty());
}
