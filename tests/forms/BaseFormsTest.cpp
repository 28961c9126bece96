// Keyboard conventions and handler dispatch of the base windows, on real widgets.
#include "controls/NumEdit.h"
#include "forms/C_Form5.h"
#include "forms/CreateForm.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velka;
using namespace velka::forms;

namespace {

// Records what reaches the application's error handler.
struct ErrorSink {
    QStringList messages;
    ErrorSink()
    {
        // The handler captures this, so the sink must not go away while it is installed. The
        // destructor takes it out again.
        Application::instance().setErrorHandler(
            [this](QObject*, const std::exception& e) { messages << exceptionMessage(e); });
    }
    ~ErrorSink() { Application::instance().resetErrorHandler(); }
};

// Counts the beeps instead of sounding them, which lets a test tell whether a key reached the
// numeric box.
class BeepCountingNumEdit : public controls::TNumEdit {
public:
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

// A window with one control of each kind that Enter treats differently.
struct KeyWindow {
    // Declared first and therefore destroyed last. The controls below are plain pointers because
    // the window deletes them as its children.
    TF_Single_Form5 form;
    QLineEdit* edit1 = new QLineEdit;
    QComboBox* combo = new QComboBox;
    BeepCountingNumEdit* num = new BeepCountingNumEdit;
    QPlainTextEdit* memo = new QPlainTextEdit;
    QTableView* grid = new QTableView;
    QStandardItemModel model{2, 4};
    QLineEdit* edit2 = new QLineEdit;

    KeyWindow()
    {
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        grid->setModel(&model);
        grid->setColumnHidden(2, true);
        auto* layout = new QVBoxLayout(form.clientArea());
        // The casts give the list a single element type, which the loop needs. The order matters:
        // controls join the window's focus chain as they are added, and the tests expect Enter to
        // follow it.
        for (QWidget* w : {static_cast<QWidget*>(edit1), static_cast<QWidget*>(combo), static_cast<QWidget*>(num),
                           static_cast<QWidget*>(memo), static_cast<QWidget*>(grid), static_cast<QWidget*>(edit2)})
            layout->addWidget(w); // the layout parents them to the window
        form.resize(400, 500);
        form.show();
        form.activateWindow();
        // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used
        // in a constructor. Without an active window QApplication::focusWidget() would stay null.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

void pressEnter()
{
    QWidget* target = QApplication::focusWidget();
    // The key goes to whichever control has the focus at that moment, so repeated calls follow the
    // focus from control to control. With no focused control the active window receives it.
    QTest::keyClick(target ? target : QApplication::activeWindow(), Qt::Key_Return);
}

} // namespace

TEST(EnterAsTab, MovesOnFromEditorsAndLeavesMemosAndGridsTheirEnter)
{
    KeyWindow w;
    w.edit1->setFocus();
    w.edit1->setText(QStringLiteral("x"));
    pressEnter();
    EXPECT_EQ(QApplication::focusWidget(), w.combo);
    EXPECT_EQ(w.edit1->text(), QStringLiteral("x"));
    pressEnter();
    EXPECT_EQ(QApplication::focusWidget(), w.num);
    pressEnter();
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
    EXPECT_EQ(w.num->beeps, 0); // the numeric box never saw the Enter

    QTest::keyClicks(w.memo, QStringLiteral("ab"));
    pressEnter();
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("ab\n"));

    // The grid steps through its shown columns (2 is hidden) and wraps to the first.
    w.grid->setFocus();
    w.grid->setCurrentIndex(w.model.index(1, 0));
    // Starting from column 0: 1, then 3 because 2 is hidden, then back to 0, then 1 again. The row
    // stays 1 throughout, so wrapping does not move down a line.
    const int expected[] = {1, 3, 0, 1};
    for (int column : expected) {
        pressEnter();
        EXPECT_EQ(QApplication::focusWidget(), w.grid);
        EXPECT_EQ(w.grid->currentIndex().column(), column);
        EXPECT_EQ(w.grid->currentIndex().row(), 1);
    }
}

TEST(EnterAsTab, WithNoFocusedControlSelectsTheFirstOne)
{
    KeyWindow w;
    w.edit2->setFocus();
    w.edit2->clearFocus();
    // Without this check the test could pass for the wrong reason, with Enter merely moving on
    // from a control that still had the focus.
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // Sent to the window itself, as no control is there to receive it.
    QTest::keyClick(&w.form, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edit1);
}

TEST(EnterAsTab, OtherKeysPassUntouched)
{
    KeyWindow w;
    w.edit1->setFocus();
    QTest::keyClicks(w.edit1, QStringLiteral("a1"));
    QTest::keyClick(w.edit1, Qt::Key_Tab);
    EXPECT_EQ(w.edit1->text(), QStringLiteral("a1"));
    EXPECT_EQ(QApplication::focusWidget(), w.combo);
}

namespace {

// A derived window that rewrites typed characters before the controls see them.
class UpperCaseForm : public TF_Single_Form5 {
public:
    // The key comes by reference: what is left in it after the handler is what the control
    // receives, and a null QChar cancels the character.
    void FormKeyPress(QObject* sender, QChar& key) override
    {
        TF_Single_Form5::FormKeyPress(sender, key);
        // Tested before the lower-case rule, because 'x' is lower case too and would otherwise
        // become 'X' instead of being dropped.
        if (key == QLatin1Char('x'))
            key = QChar();
        else if (key.isLower())
            key = key.toUpper();
    }
};

} // namespace

TEST(KeyPreview, DerivedWindowCanCancelOrReplaceCharacters)
{
    UpperCaseForm form;
    auto* edit = new QLineEdit(form.clientArea());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    // 'a' and 'b' are raised, 'x' is cancelled, and '1' passes unchanged because it is not a
    // lower-case letter.
    QTest::keyClicks(edit, QStringLiteral("axb1"));
    EXPECT_EQ(edit->text(), QStringLiteral("AB1"));
}

namespace {

class CountingExitForm : public TF_Single_Form5 {
public:
    int clicks = 0;
    // The base handler is deliberately not called, so the window stays open and further clicks can
    // be counted.
    void B_SairClick(QObject*) override { ++clicks; }
};

} // namespace

TEST(EscCloses, EscClicksSairFromAnyControlAndEndsTheModalRun)
{
    struct Case {
        const char* name;
        // Creates the control inside the given window and returns it; the window owns it.
        std::function<QWidget*(TF_Single_Form5&)> focus;
    };
    const Case cases[] = {
        {"edit", [](TF_Single_Form5& f) -> QWidget* { return new QLineEdit(f.clientArea()); }},
        {"combo", [](TF_Single_Form5& f) -> QWidget* {
             auto* c = new QComboBox(f.clientArea());
             c->addItem(QStringLiteral("a"));
             return c;
         }},
        {"numeric", [](TF_Single_Form5& f) -> QWidget* { return new controls::TNumEdit(f.clientArea()); }},
        {"memo", [](TF_Single_Form5& f) -> QWidget* { return new QPlainTextEdit(f.clientArea()); }},
    };
    for (const Case& c : cases) {
        TF_Single_Form5 form;
        QWidget* control = c.focus(form);
        bool pressed = false;
        // exec() blocks until the window closes, so the key press has to be queued beforehand. It
        // runs once the modal event loop is turning.
        QTimer::singleShot(0, &form, [&] {
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Escape);
            pressed = true;
        });
        // 42 differs from QDialog::Rejected, so a run ended by this timer fails the check on the
        // result instead of hanging. The form is the timer's context object, so destroying it
        // cancels a timer still pending.
        QTimer::singleShot(2000, &form, [&] { form.done(42); }); // never leave the test waiting
        const int result = form.exec();
        EXPECT_TRUE(pressed) << c.name;
        EXPECT_EQ(result, QDialog::Rejected) << c.name;
        EXPECT_FALSE(form.isVisible()) << c.name;
    }
}

TEST(EscCloses, EscRunsTheRebindingOfTheExitButton)
{
    CountingExitForm form;
    auto* edit = new QLineEdit(form.clientArea());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    // The button is clicked directly as well. A count of 2 shows that Esc and the button reach the
    // same override, once each.
    form.B_Sair->click();
    EXPECT_EQ(form.clicks, 2);
    EXPECT_TRUE(form.isVisible());
}

namespace {

// Runs a replaceable function after the base handler, so each test can choose what fails and when.
class FailingForm : public TF_Single_Form5 {
public:
    std::function<void()> onCreate;
    std::function<void()> onShow;
    bool createRan = false;
    void FormCreate(QObject* sender) override
    {
        TF_Single_Form5::FormCreate(sender);
        // Set before onCreate is called, so it records that the handler was entered even if the
        // function then throws.
        createRan = true;
        if (onCreate)
            onCreate();
    }
    void FormShow(QObject* sender) override
    {
        TF_Single_Form5::FormShow(sender);
        if (onShow)
            onShow();
    }
};

} // namespace

TEST(HandlerErrors, ReachTheErrorHandlerAndSilentAbortsReachNothing)
{
    ErrorSink sink;
    FailingForm form;
    form.onShow = [] { throw Exception(QStringLiteral("ORA-00942: table or view does not exist")); };
    form.show();
    EXPECT_EQ(sink.messages, QStringList{QStringLiteral("ORA-00942: table or view does not exist")});
    // The window is hidden so that the next show() is a real change of state and runs FormShow
    // again.
    form.hide();

    form.onShow = [] { Abort(); };
    form.show();
    // Still only the first message: the exception raised by Abort() ends the handler without being
    // reported.
    EXPECT_EQ(sink.messages.size(), 1);
    form.hide();

    // A button handler: the error goes to the handler and the click returns normally.
    struct ThrowingExit : TF_Single_Form5 {
        void B_SairClick(QObject*) override { throw Exception(QStringLiteral("exit failed")); }
    } throwing;
    throwing.B_Sair->click();
    EXPECT_EQ(sink.messages.size(), 2);
    EXPECT_EQ(sink.messages.value(1), QStringLiteral("exit failed"));
}

TEST(HandlerErrors, CreationGoesOnAfterAFailingCreateHandler)
{
    ErrorSink sink;
    struct ThrowingCreate : FailingForm {
        // Assigned in the constructor, so it takes effect only if FormCreate runs after
        // construction. The message expected below confirms that it does.
        ThrowingCreate() { onCreate = [] { throw Exception(QStringLiteral("creation failed")); }; }
    };
    ThrowingCreate* form = createForm<ThrowingCreate>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->createRan);
    EXPECT_EQ(sink.messages, QStringList{QStringLiteral("creation failed")});
    // The form survives its failed handler and belongs to the application, so it is released
    // through free() and not with delete.
    EXPECT_TRUE(Application::instance().owns(form));
    Application::instance().free(form);
}
