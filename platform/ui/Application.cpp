#include "platform/ui/Application.h"

#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <algorithm>

namespace velka {

Application& Application::instance()
{
    // Lives until the library unloads; what it still owns then (modeless windows) goes with it.
    static Application app;
    return app;
}

Application::~Application()
{
    // At unload Qt may already be gone; widgets can only be deleted while it exists.
    if (QCoreApplication::instance())
        destroyOwned();
}

void Application::ensureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    // Qt keeps references to argc and argv for the life of the application, and the
    // application outlives a plug-in that is unloaded: both live on the heap, where
    // Qt's own pointers keep them, never in the library's static storage.
    struct Arguments {
        int argc = 1;
        char name[6] = "velka";
        char* argv[2] = {name, nullptr};
    };
    auto* arguments = new Arguments;                      // lives for the process
    new QApplication(arguments->argc, arguments->argv);  // lives for the process
    // The host is not a Qt program: the name its user knows goes on the message boxes.
    QApplication::setApplicationDisplayName(QStringLiteral("Velka ERP"));
}

QWidget* Application::mainWindow()
{
    if (m_mainWindow.isNull()) {
        auto window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("Application"));
        window->setAttribute(Qt::WA_DontShowOnScreen);
        m_mainWindow = own(std::move(window));
    }
    return m_mainWindow;
}

void Application::setErrorHandler(ErrorHandler handler)
{
    m_errorHandler = std::move(handler);
}

void Application::resetErrorHandler()
{
    m_errorHandler = nullptr;
}

void Application::handleException(QObject* sender, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // The silent abort stops an action without a message.
    } catch (const std::exception& e) {
        if (m_errorHandler)
            m_errorHandler(sender, e);
        else
            defaultErrorBox(sender, e);
    }
}

void Application::defaultErrorBox(QObject*, const std::exception& error)
{
    ui::MessageBoxes::show({QString(), exceptionMessage(error), ui::MsgIcon::Error, ui::MsgButtons::Ok});
}

void Application::adopt(std::unique_ptr<QObject> object)
{
    if (object)
        m_owned.emplace_back(object.release());
}

void Application::free(QObject* object)
{
    if (!object)
        return;
    const auto it = std::find(m_owned.begin(), m_owned.end(), object);
    if (it == m_owned.end())
        return;
    m_owned.erase(it);
    delete object;
}

void Application::release(QObject* object)
{
    if (!object)
        return;
    const auto it = std::find(m_owned.begin(), m_owned.end(), object);
    if (it != m_owned.end())
        m_owned.erase(it);
    object->deleteLater();
}

bool Application::owns(const QObject* object) const
{
    return object && std::find(m_owned.begin(), m_owned.end(), object) != m_owned.end();
}

std::size_t Application::ownedCount() const
{
    return static_cast<std::size_t>(std::count_if(m_owned.begin(), m_owned.end(), [](const QPointer<QObject>& p) { return !p.isNull(); }));
}

void Application::destroyOwned()
{
    // Newest first, so a window goes before the module it may use.
    while (!m_owned.empty()) {
        QPointer<QObject> last = m_owned.back();
        m_owned.pop_back();
        delete last.data();
    }
    m_errorHandler = nullptr;
}

} // namespace velka
