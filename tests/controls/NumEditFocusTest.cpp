// Focus entry and exit, the range check, mouse select-all and the unfocused painting.
#include "NumEditTesting.h"

#include <QImage>
#include <QSignalSpy>

using namespace velka::controls;
using namespace velka::controls::testing;

// The field has two texts: text(), the plain one being edited, and formattedText(), which adds the
// thousands separator and the fixed decimals. Entry rewrites and selects the first; exit leaves it
// as typed.
TEST(NumEditFocus, EntryShowsFixedTextAndExitShowsGroupedValue)
{
    NumEditWindow w;
    TNumEdit& edit = *w.edit;
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(edit.formattedText(), QStringLiteral("0,00"));

    // Attached before the focus moves, because the signal comes during setFocus() and would
    // otherwise be missed.
    QSignalSpy entered(&edit, &TNumEdit::entered);
    edit.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("0,00"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("0,00"));

    // Entry left 0,00 selected, so the typed characters replace it instead of joining it.
    typeKey(&edit, QStringLiteral("1234,5"));
    EXPECT_EQ(edit.text(), QStringLiteral("1234,5"));
    QSignalSpy exited(&edit, &TNumEdit::exited);
    w.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,5"));      // the text itself is left alone
    EXPECT_EQ(edit.formattedText(), QStringLiteral("1.234,50"));

    // Coming back pads the entry to the two decimals: 1234,5 turns into 1234,50, still without
    // grouping.
    edit.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("1234,50"));

    edit.setShowSeparator(false);
    EXPECT_EQ(edit.formattedText(), QStringLiteral("1234,50"));
}

TEST(NumEditFocus, ValueAndDecimalsWritesReformatAndSelectWhenFocused)
{
    NumEditWindow w;
    TNumEdit& edit = *w.edit;
    // Rounded to the decimals in force: -1234.567 shows as -1234,57 with two and as -1235 with
    // none. Without the focus, a write selects nothing; with it, the new text is selected whole,
    // ready to be typed over.
    edit.setValue(-1234.567);
    EXPECT_EQ(edit.text(), QStringLiteral("-1234,57"));
    EXPECT_TRUE(edit.selectedText().isEmpty());
    edit.setDecimals(0);
    EXPECT_EQ(edit.text(), QStringLiteral("-1235"));
    edit.setFocus();
    edit.setValue(7);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("7"));
    edit.setDecimals(3);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("7,000"));
}

TEST(NumEditFocus, RangeCheckOnExit)
{
    struct Case {
        double min, max, value;
        bool passes;
    };
    // The bounds themselves are allowed, and a bound of 0 counts as soon as the other is not 0:
    // from -5 to 0, the value -3 passes.
    const Case cases[] = {
        {0, 0, -99, true},   // both bounds 0: no check
        {1, 10, 5, true},
        {1, 10, 10, true},
        {1, 10, 0, false},
        {1, 10, 11, false},
        {1, 0, 5, false},    // the upper bound 0 applies as soon as the lower one is set
        {-5, 0, -3, true},
    };
    for (const Case& c : cases) {
        NumEditWindow w;
        TNumEdit& edit = *w.edit;
        edit.setMinValue(c.min);
        edit.setMaxValue(c.max);
        edit.setFocus(Qt::TabFocusReason);
        // The write itself accepts a value outside the bounds; the check waits until the field is
        // left.
        edit.setValue(c.value);
        // Drops the selection that the write made, so the selected text expected below can only
        // come from the refused exit.
        edit.setCursorPosition(0);
        QSignalSpy exited(&edit, &TNumEdit::exited);
        // Created after the first entry, so it counts only what the attempt to leave causes.
        QSignalSpy entered(&edit, &TNumEdit::entered);
        w.other->setFocus(Qt::TabFocusReason);
        const QString label = QStringLiteral("[%1,%2] value %3").arg(c.min).arg(c.max).arg(c.value);
        EXPECT_EQ(edit.hasFocus(), !c.passes) << qPrintable(label);
        EXPECT_EQ(exited.count(), c.passes ? 1 : 0) << qPrintable(label);
        EXPECT_EQ(w.edit->beeps, c.passes ? 0 : 1) << qPrintable(label);
        if (!c.passes) {
            EXPECT_EQ(edit.selectedText(), edit.text()) << qPrintable(label);
            EXPECT_EQ(entered.count(), 0) << qPrintable(label); // taking the focus back is no new entry
        }
    }
}

TEST(NumEditFocus, OutOfRangeHandlerReplacesTheBeepAndFocusStays)
{
    NumEditWindow w;
    TNumEdit& edit = *w.edit;
    edit.setMinValue(1);
    edit.setMaxValue(5);
    // The neighbour is out of range too: the focus it never really got must not bounce back.
    w.other->setMinValue(1);
    w.other->setMaxValue(5);
    TNumEdit* reported = nullptr;
    // With a handler connected, a refused exit reports the field to it and stays silent, where the
    // test above expects one beep.
    QObject::connect(&edit, &TNumEdit::outOfRange, [&](TNumEdit* sender) { reported = sender; });
    edit.setFocus(Qt::TabFocusReason);
    typeKey(&edit, QStringLiteral("9"));
    w.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(reported, &edit);
    EXPECT_EQ(w.edit->beeps, 0);
    EXPECT_EQ(w.other->beeps, 0);
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), &edit);
    // The refused entry is kept for the user to correct, not reset or moved to the nearest bound.
    EXPECT_EQ(edit.text(), QStringLiteral("9"));

    typeKey(&edit, QStringLiteral("BS"));
    // 4 lies within 1 to 5, so this exit passes and the neighbour keeps the focus, although its
    // own value is out of range: it is checked only when it is left in turn.
    typeKey(&edit, QStringLiteral("4"));
    QSignalSpy exited(&edit, &TNumEdit::exited);
    w.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(exited.count(), 1);
    EXPECT_TRUE(w.other->hasFocus());
}

TEST(NumEditFocus, ClearingTheFocusRunsTheExitHandling)
{
    NumEditWindow w;
    w.edit->setFocus(Qt::TabFocusReason);
    QSignalSpy exited(w.edit, &TNumEdit::exited);
    // No other widget takes the focus here, yet the exit is handled as usual.
    w.edit->clearFocus();
    EXPECT_EQ(exited.count(), 1);

    w.edit->setMinValue(1);
    w.edit->setMaxValue(2);
    w.edit->setFocus(Qt::TabFocusReason);
    // The untouched value 0 is below the minimum of 1, so the focus comes back and the count stays
    // at the one exit from before.
    w.edit->clearFocus();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_TRUE(w.edit->hasFocus());
}

TEST(NumEditFocus, ClickSelectsAllOnlyWhenItBringsTheFocus)
{
    NumEditWindow w;
    TNumEdit& edit = *w.edit;
    edit.setDecimals(0);
    edit.setText(QStringLiteral("12345"));
    // Puts the focus elsewhere, so that the first click is the one that brings it.
    w.other->setFocus();
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(10, edit.height() / 2));
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.selectedText(), QStringLiteral("12345"));
    // The field already has the focus, so this click only places the cursor and the selection
    // goes.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 8, edit.height() / 2));
    EXPECT_TRUE(edit.selectedText().isEmpty());
}

namespace {

// Horizontal extent of the dark (text) pixels inside the box's contents.
std::pair<int, int> inkSpan(TNumEdit& edit)
{
    const QImage image = edit.grab().toImage();
    // Start values that any dark pixel replaces. With none found, the result is the image width
    // and -1, which a caller can tell by the negative second figure.
    int first = image.width();
    int last = -1;
    // Skips four pixels on each side so that the frame is not taken for text.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

TEST(NumEditFocus, UnfocusedPaintingFollowsTheAlignment)
{
    NumEditWindow w;
    TNumEdit& edit = *w.edit;
    edit.setValue(1234.5);
    // The field paints its formatted text, here 1.234,50, only while the focus is elsewhere.
    w.other->setFocus();
    const int width = edit.width();

    edit.setHorizontalAlignment(TNumEdit::taRightJustify);
    const auto right = inkSpan(edit);
    // Stops if nothing was painted: the start values alone would satisfy the first comparison
    // below.
    ASSERT_GE(right.second, 0);
    EXPECT_GT(right.first, width / 2);
    EXPECT_GT(right.second, width - 16);

    edit.setHorizontalAlignment(TNumEdit::taLeftJustify);
    const auto left = inkSpan(edit);
    EXPECT_LT(left.first, 12);
    EXPECT_LT(left.second, width / 2);

    edit.setHorizontalAlignment(TNumEdit::taCenter);
    const auto centre = inkSpan(edit);
    // The middle of the ink, not of the text box, is compared, hence the tolerance of three
    // pixels.
    EXPECT_NEAR((centre.first + centre.second) / 2.0, width / 2.0, 3.0);

    // The painted text is the grouped one, wider than the raw text.
    edit.setShowSeparator(false);
    // Still centred, so only the missing separator changes the width: 1234,50 against 1.234,50.
    const auto plain = inkSpan(edit);
    EXPECT_LT(plain.second - plain.first, centre.second - centre.first);
}
