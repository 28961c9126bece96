// The error window itself: closing keys, pictures and window settings.
#include "errors/U_Erro.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velka::errors;

namespace {

// Runs the window modally; `act` runs once it is active. Never waits more than 2 s.
int runModal(TF_Erro& window, const std::function<void()>& act)
{
    // Queued before exec(), because exec() blocks; the zero timer fires inside the modal loop,
    // when the window can become active and take keys.
    QTimer::singleShot(0, &window, [&] {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        act();
    });
    // -7 matches none of the results the tests expect, so a window that ignores its key fails the
    // comparison instead of hanging the run.
    QTimer::singleShot(2000, &window, [&] { window.done(-7); });
    return window.exec();
}

} // namespace

TEST(ErrorWindow, EnterAndOkCloseItEscDoesNot)
{
    TF_Erro window;
    window.Memo1->setPlainText(QStringLiteral("texto"));
    // Return and the keypad's Enter are separate Qt keys, hence two runs. The key goes to the
    // widget with the focus, so this also shows that the memo does not swallow it.
    EXPECT_EQ(runModal(window, [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }), QDialog::Accepted);
    EXPECT_EQ(runModal(window, [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter); }), QDialog::Accepted);
    EXPECT_EQ(runModal(window, [&] { window.SpeedButton1->click(); }), QDialog::Accepted);
    // A plain QDialog would end with Rejected (0) on Escape. Getting the -1 of the later timer
    // shows that the window was still open 50 ms after the key.
    EXPECT_EQ(runModal(window, [&] {
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                  QTimer::singleShot(50, &window, [&] { window.done(-1); });
              }),
              -1);
    EXPECT_FALSE(window.isVisible()); // closing only hides it
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("texto"));
}

TEST(ErrorWindow, LayoutAndPictures)
{
    TF_Erro window;
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), QSize(479, 208));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_EQ(window.Image1->pixmap().size(), QSize(479, 209));
    EXPECT_EQ(window.Image2->pixmap().size(), QSize(48, 49));
    EXPECT_EQ(window.SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    EXPECT_EQ(window.Memo1->geometry(), QRect(159, 71, 305, 90));
    EXPECT_TRUE(window.Memo1->isReadOnly());
    // The memo is the only control that takes the focus.
    int focusable = 0;
    // The window is never shown here, so isVisibleTo is asked instead of isVisible, which would be
    // false for every child. The memo's own inner widgets are left out through isAncestorOf.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(&window) && w != window.Memo1 && !window.Memo1->isAncestorOf(w))
            ++focusable;
    EXPECT_EQ(focusable, 0);
}
