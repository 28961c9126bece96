/*
 * Shows a busy cursor at once and a progress dialog with a cancel button later, both driven by the
 * caller's own loop through step(). Cancelling interrupts nothing by itself: it sets a flag, and
 * the caller has to stop when step() returns false.
 */
#include "platform/ui/LongOperation.h"

#include "platform/ui/Cursor.h"

#include <QApplication>
#include <QProgressDialog>

namespace velka::ui {

namespace {

constexpr int kEventsEveryMs = 30;

} // namespace

LongOperation::LongOperation(QWidget* parent, const QString& label, int maximum)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    m_cursor = std::make_unique<ScopedHourglass>();
    auto dialog = std::make_unique<QProgressDialog>(label, QCoreApplication::translate("velka::ui::LongOperation", "Cancelar"),
                                                    0, std::max(0, maximum), parent);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // With Qt's automatic close and reset the dialog would vanish on reaching its maximum, even if
    // the caller still has steps to report; here it stays until the object goes.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(kShowAfterMs);
    QObject::connect(dialog.get(), &QProgressDialog::canceled, dialog.get(), [this] { m_cancelled = true; });
    dialog->setValue(0); // starts the dialog's clock: it shows itself past its minimum duration
    m_dialog = dialog.release(); // deleted by the destructor (or with its parent window)
    m_sinceEvents.start();
}

LongOperation::~LongOperation()
{
    // The pointer is already null if the parent window deleted the dialog first, and deleting null
    // does nothing.
    delete m_dialog.data();
}

QProgressDialog* LongOperation::dialog() const
{
    return m_dialog.data();
}

bool LongOperation::step(int value, const QString& label)
{
    if (!m_dialog)
        return !m_cancelled;
    if (!label.isEmpty() && label != m_dialog->labelText())
        m_dialog->setLabelText(label);
    // A busy bar (maximum 0) ignores the value. Otherwise it is capped: 120 with a maximum of 100
    // shows 100.
    if (value >= 0 && m_dialog->maximum() > 0 && value != m_dialog->value())
        m_dialog->setValue(std::min(value, m_dialog->maximum())); // a shown modal dialog processes events here
    if (m_sinceEvents.elapsed() >= kEventsEveryMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_sinceEvents.restart();
    }
    m_cancelled = m_cancelled || m_dialog->wasCanceled();
    return !m_cancelled;
}

} // namespace velka::ui
