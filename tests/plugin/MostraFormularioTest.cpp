// Showing a new window: the clock check of the modal mode and who frees the window.
#include "plugin/MostraFormulario.h"

#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using velka::Application;
using velka::TDateTime;

const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// A window that closes itself as soon as it is shown modally.
class ProbeDialog : public QDialog {
public:
    // Tells a window that was really opened from one that was freed without being shown.
    bool shown = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        shown = true;
        QDialog::showEvent(event);
        // Deferred to the event loop, so accept() runs after the show has completed and the modal
        // loop can end by itself.
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

// Builds a time on one fixed day, moved by dayOffset days: at(1, 30, 0, 1) is 01:30 on the
// following day.
TDateTime at(int hour, int minute, int second, int dayOffset = 0)
{
    return velka::toDateTimeValue(QDateTime(QDate(2026, 3, 10).addDays(dayOffset), QTime(hour, minute, second)));
}

struct ClockCase {
    const char* label;
    TDateTime server;
    TDateTime local;
    bool opens;
};

class ModalClockCheck : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ModalClockCheck, OpensWithinThreeHoursAndFreesTheWindowEitherWay)
{
    const auto& c = GetParam();
    // ScopedClocks takes the local clock first and the server clock second, the reverse of the
    // field order in ClockCase.
    velka::ScopedClocks clocks([&] { return c.local; }, [&] { return c.server; });
    velka::ui::ScopedMessageResponder boxes;
    bool shown = false;

    QPointer<ProbeDialog> window = Application::instance().own(std::make_unique<ProbeDialog>());
    // The window no longer exists when MostraFormulario returns, so its flag is copied out when
    // the dialog finishes. If the window is refused, the signal does not come and shown stays
    // false.
    QObject::connect(window.data(), &QDialog::finished, [&] { shown = window && window->shown; });
    velka::MostraFormulario(window, true);

    EXPECT_EQ(shown, c.opens);
    EXPECT_TRUE(window.isNull()) << "the modal window must be freed before the call returns";
    if (c.opens) {
        EXPECT_TRUE(boxes.shown().empty());
    } else {
        // ASSERT stops the test here when no box was recorded, since front() on an empty list is
        // undefined.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown().front().text, kClockWarning);
        EXPECT_EQ(boxes.shown().front().icon, velka::ui::MsgIcon::Warning);
        EXPECT_EQ(boxes.shown().front().buttons, velka::ui::MsgButtons::Ok);
    }
}

// The limit is inclusive in both directions: exactly 3:00:00 opens, 3:00:01 does not.
// AcrossMidnight has 23:00 against 01:30 the next day, 2.5 hours apart, so it opens. ADayApart has
// equal times of day, which a comparison without the date would let through. The labels become
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModalClockCheck,
    ::testing::Values(ClockCase{"ServerTwoFiftyNineAhead", at(14, 59, 0), at(12, 0, 0), true},
                      ClockCase{"ServerTwoFiftyNineBehind", at(12, 0, 0), at(14, 59, 0), true},
                      ClockCase{"ExactlyThreeHoursServerBehind", at(12, 0, 0), at(15, 0, 0), true},
                      ClockCase{"ExactlyThreeHoursServerAhead", at(15, 0, 0), at(12, 0, 0), true},
                      ClockCase{"ThreeHoursOneSecondServerBehind", at(12, 0, 0), at(15, 0, 1), false},
                      ClockCase{"ThreeHoursOneSecondServerAhead", at(15, 0, 1), at(12, 0, 0), false},
                      ClockCase{"AcrossMidnight", at(23, 0, 0), at(1, 30, 0, 1), true},
                      ClockCase{"ADayApart", at(12, 0, 0), at(12, 0, 0, 1), false}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(MostraFormulario, ModelessOpensWithoutCheckAndStaysUntilUnload)
{
    // A day apart, which the modal mode refuses with a warning; no box may appear here.
    velka::ScopedClocks clocks([] { return at(12, 0, 0, 1); }, [] { return at(12, 0, 0); });
    velka::ui::ScopedMessageResponder boxes;

    QPointer<QWidget> first = Application::instance().own(std::make_unique<QWidget>());
    QPointer<QWidget> second = Application::instance().own(std::make_unique<QWidget>());
    velka::MostraFormulario(first, false);
    velka::MostraFormulario(second, false);

    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());

    // Closing does not free it: the application object keeps it.
    first->close();
    EXPECT_FALSE(first.isNull());
    EXPECT_TRUE(Application::instance().owns(first));

    // The application object outlives this test, so both windows are freed by hand to keep them
    // from staying open in later tests.
    Application::instance().free(first);
    Application::instance().free(second);
}

TEST(MostraFormulario, ServerClockFailureLeavesTheWindowOwnedAndHidden)
{
    // The explicit return type is needed because a lambda that only throws would otherwise be
    // deduced as returning void.
    velka::ScopedClocks clocks([] { return at(12, 0, 0); },
                               []() -> TDateTime { throw velka::Exception(QStringLiteral("ORA-03113")); });
    QPointer<ProbeDialog> window = Application::instance().own(std::make_unique<ProbeDialog>());
    EXPECT_THROW(velka::MostraFormulario(window, true), velka::Exception);
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->shown);
    // When the clock cannot be read, the window is not freed as it is after a refusal; it stays
    // with the application object, and the caller has to free it.
    EXPECT_TRUE(Application::instance().owns(window));
    Application::instance().free(window);
}

// A window that is not a dialog runs its own modal loop until it is closed.
TEST(MostraFormulario, PlainWidgetRunsModallyUntilClosed)
{
    // Equal clocks, so the three-hour check passes and only the modal loop is under test.
    velka::ScopedClocks clocks([] { return at(12, 0, 0); }, [] { return at(12, 0, 0); });
    QPointer<QWidget> window = Application::instance().own(std::make_unique<QWidget>());
    bool wasModal = false;
    // Armed before the call because MostraFormulario blocks until the window closes. The callback
    // runs in that loop, the only moment when the modal state can be seen, and closing the window
    // ends the loop.
    QTimer::singleShot(0, [&] {
        wasModal = window && window->isVisible() && window->isModal();
        if (window)
            window->close();
    });
    velka::MostraFormulario(window, true);
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(window.isNull());
}

} // namespace
