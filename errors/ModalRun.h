#pragma once
// The modal show of the error windows, replaceable so that tests can look at a
// window at the moment it would be shown and close it at once.
#include <QDialog>

#include <functional>

namespace velka::errors {

using ModalRunner = std::function<int(QDialog& window)>;

// Shows the window modally (QDialog::exec unless replaced) and returns its result.
int showModal(QDialog& window);

// Replaces the modal show for the scope's lifetime.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner runner);
    ~ScopedModalRunner();
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner m_previous;
};

} // namespace velka::errors
