/*
 * Sends modal shows through one shared runner, where an empty one means QDialog::exec; each scope
 * swaps its own in and restores the previous, so scopes must end in reverse order.
 */
#include "errors/ModalRun.h"

namespace velka::errors {

namespace {
ModalRunner& currentRunner()
{
    static ModalRunner runner;
    return runner;
}
} // namespace

int showModal(QDialog& window)
{
    if (const ModalRunner& runner = currentRunner())
        return runner(window);
    return window.exec();
}

ScopedModalRunner::ScopedModalRunner(ModalRunner runner)
    : m_previous(std::exchange(currentRunner(), std::move(runner)))
{
}

ScopedModalRunner::~ScopedModalRunner()
{
    currentRunner() = std::move(m_previous);
}

} // namespace velka::errors
