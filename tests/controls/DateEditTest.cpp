// The date field as a user types into it: digits with and without separators,
// Ctrl+A and a whole date, pasting, in-place corrections, a refused entry with
// the field's message, one tab stop per field and the calendar's language.
#include "controls/DateEdit.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using velka::controls::TDateEdit;

namespace {

// Three fields in a row: an edit, the date, an edit.
struct Form {
    // Declared first: the three fields take it as their parent when they are initialised, and it
    // deletes them.
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    TDateEdit* date = new TDateEdit(&window);
    QLineEdit* after = new QLineEdit(&window);

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(date);
        layout->addWidget(after);
        // The known valid date that the tests expect back when an entry is incomplete or refused.
        date->setDate(QDate(2024, 3, 15));
        window.show();
        window.activateWindow();
        // Focus changes and key clicks depend on the window being active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Tab into the field, as a user does.
    void enter()
    {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        // The focus widget is the date field itself, although it has a line edit inside. A failure
        // here only returns from enter(); the test goes on.
        ASSERT_EQ(QApplication::focusWidget(), date);
    }
    // Keys go to whichever widget has the focus, so a field that lost it unexpectedly makes the
    // test fail.
    void type(const QString& keys) { QTest::keyClicks(QApplication::focusWidget(), keys); }
    void leave() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
};

} // namespace

TEST(DateEdit, TypedDatesInEveryAcceptedForm)
{
    struct Case {
        const char* label;
        const char* keys;
        QDate expected;
        bool selectAllFirst = false;
    };
    // Each entry is read day first. A separator closes a short part, so 1/2/2026 becomes
    // 01/02/2026, the first of February. Two-digit years fall in either century: 26 gives 2026 and
    // 99 gives 1999.
    const Case cases[] = {
        {"with separators", "01/12/2026", QDate(2026, 12, 1)},
        {"digits only", "01122026", QDate(2026, 12, 1)},
        {"one-digit day and month", "1/2/2026", QDate(2026, 2, 1)},
        {"dots and a two-digit year", "7.8.26", QDate(2026, 8, 7)},
        {"two-digit year of the last century", "31/12/99", QDate(1999, 12, 31)},
        {"after Ctrl+A", "28022025", QDate(2025, 2, 28), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Collects the messages the field raises so that the test can inspect them. Declared
        // before the form, it is still there while the form is destroyed.
        velka::ui::ScopedMessageResponder messages;
        Form f;
        f.enter();
        if (c.selectAllFirst) {
            QTest::keyClick(f.date, Qt::Key_End); // an entry in place first: Ctrl+A must still start over
            QTest::keyClick(f.date, Qt::Key_A, Qt::ControlModifier);
        }
        f.type(QString::fromLatin1(c.keys));
        f.leave();
        EXPECT_EQ(f.date->date(), c.expected);
        // However the date was typed, the text ends up with two-digit day and month and a
        // four-digit year.
        EXPECT_EQ(f.date->text(), c.expected.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(QApplication::focusWidget(), f.after);
        EXPECT_TRUE(messages.shown().empty()) << messages.lastText().toStdString();
    }
}

TEST(DateEdit, TheValueFollowsTheTextAsSoonAsItIsADate)
{
    Form f;
    f.enter();
    // Seven digits leave the last year position blank, so the value stays at the starting date;
    // the eighth digit completes 05/03/2025 and changes it without leaving the field.
    f.type(QStringLiteral("0503202"));
    EXPECT_EQ(f.date->text(), QStringLiteral("05/03/202_"));
    EXPECT_EQ(f.date->date(), QDate(2024, 3, 15));
    f.type(QStringLiteral("5"));
    EXPECT_EQ(f.date->date(), QDate(2025, 3, 5));

    // In place: Home, then overwrite the day; Backspace blanks a position.
    QTest::keyClick(f.date, Qt::Key_Home);
    f.type(QStringLiteral("17"));
    EXPECT_EQ(f.date->date(), QDate(2025, 3, 17));
    QTest::keyClick(f.date, Qt::Key_End);
    // Only the last digit goes; the other positions keep their places, so a single 6 is enough to
    // turn 2025 into 2026.
    QTest::keyClick(f.date, Qt::Key_Backspace);
    EXPECT_EQ(f.date->text(), QStringLiteral("17/03/202_"));
    f.type(QStringLiteral("6"));
    EXPECT_EQ(f.date->date(), QDate(2026, 3, 17));
    // Letters are no part of a date.
    f.type(QStringLiteral("x"));
    EXPECT_EQ(f.date->text(), QStringLiteral("17/03/2026"));
}

TEST(DateEdit, PastingAWholeDate)
{
    velka::ui::ScopedMessageResponder messages;
    Form f;
    f.enter();
    // The blanks around the text and the year-first order are both accepted. The second paste, in
    // day-first order, replaces the whole date rather than adding to it.
    QApplication::clipboard()->setText(QStringLiteral(" 2026-12-01 "));
    QTest::keyClick(f.date, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.date->date(), QDate(2026, 12, 1));
    QApplication::clipboard()->setText(QStringLiteral("05/06/2025"));
    QTest::keyClick(f.date, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.date->date(), QDate(2025, 6, 5));
    EXPECT_TRUE(messages.shown().empty());

    // A text that is no date is refused at the paste itself, not on leaving the field. The message
    // quotes the pasted text, and the value stays at the date pasted before.
    QApplication::clipboard()->setText(QStringLiteral("amanhã"));
    QTest::keyClick(f.date, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.date->date(), QDate(2025, 6, 5));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), QStringLiteral("Data inválida: amanhã"));

    // Pasted over the whole text by the line's own Paste (its context menu, the
    // middle button): the same date, never its digits in the mask's places.
    QApplication::clipboard()->setText(QStringLiteral("2026-12-01"));
    // Calling paste() on the inner line bypasses the Ctrl+V key press tested above. Dropped digit
    // by digit into the day-first places, 2026-12-01 would read 20/26/1201.
    auto* line = f.date->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->selectAll();
    line->paste();
    EXPECT_EQ(f.date->text(), QStringLiteral("01/12/2026"));
    EXPECT_EQ(f.date->date(), QDate(2026, 12, 1));
}

TEST(DateEdit, AnEntryThatIsNoDateIsRefusedWithTheFieldsMessage)
{
    struct Case {
        const char* label;
        const char* keys;
        const char* shown;
        Qt::Key leaveWith;
    };
    // Two entries fill every position but name no real date; the other two leave blanks. In
    // 1/1/202 the day and month are padded while the year keeps its gap. Both ways of ending an
    // entry, Tab and Return, run the check.
    const Case cases[] = {
        {"no 31st of February", "31022026", "31/02/2026", Qt::Key_Tab},
        {"blank positions", "12", "12/__/____", Qt::Key_Tab},
        {"year of three digits", "1/1/202", "01/01/202_", Qt::Key_Return},
        {"month 13", "01132026", "01/13/2026", Qt::Key_Return},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        velka::ui::ScopedMessageResponder messages;
        Form f;
        f.enter();
        f.type(QString::fromLatin1(c.keys));
        QTest::keyClick(f.date, c.leaveWith);
        // An assertion rather than an expectation, because front() below needs at least one
        // message.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.lastText(), QStringLiteral("Data inválida: ") + QString::fromLatin1(c.shown));
        EXPECT_EQ(messages.shown().front().icon, velka::ui::MsgIcon::Warning);
        // The last valid date again, selected, and the focus kept.
        EXPECT_EQ(f.date->date(), QDate(2024, 3, 15));
        EXPECT_EQ(f.date->text(), QStringLiteral("15/03/2024"));
        EXPECT_EQ(QApplication::focusWidget(), f.date);
        // Typing again replaces the whole text.
        f.type(QStringLiteral("02012024"));
        f.leave();
        EXPECT_EQ(f.date->date(), QDate(2024, 1, 2));
        // Still the one message from the refusal: the corrected entry, 2 January 2024, leaves the
        // field without another.
        EXPECT_EQ(messages.shown().size(), 1u);
    }
}

// One Tab leaves the field forwards and one Shift+Tab enters or leaves it backwards, so nothing
// inside it takes a stop of its own. Passing through without typing keeps the date.
TEST(DateEdit, OneTabStopPerField)
{
    Form f;
    f.enter();
    QTest::keyClick(f.date, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.after);
    QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.date);
    QTest::keyClick(f.date, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.before);
    EXPECT_EQ(f.date->date(), QDate(2024, 3, 15));
}

TEST(DateEdit, TheCalendarSpeaksTheApplicationsLanguage)
{
    // A default-constructed QLocale copies the current default. The default is shared by the whole
    // process, so it is put back at the end for the tests that follow.
    const QLocale saved;
    for (const auto& [locale, month] : {std::pair{QLocale(QLocale::Spanish), QStringLiteral("diciembre")},
                                        std::pair{QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("dezembro")}}) {
        // Set before the form is built, since the field and its calendar are expected to start in
        // this language.
        QLocale::setDefault(locale);
        Form f;
        QCalendarWidget* calendar = f.date->calendarWidget();
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->locale().language(), locale.language());
        // Lower case on both sides, so the capitals a locale uses for month names do not matter.
        EXPECT_EQ(calendar->locale().monthName(12).toLower(), month);
        // A language change later reaches the field and its calendar.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QEvent change(QEvent::LanguageChange);
        // Sent to the field alone and handled before sendEvent() returns; the calendar can only
        // learn of the change through the field.
        QApplication::sendEvent(f.date, &change);
        EXPECT_EQ(calendar->locale().language(), QLocale::English);
        EXPECT_EQ(f.date->locale().language(), QLocale::English);
    }
    QLocale::setDefault(saved);
}
