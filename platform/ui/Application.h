#pragma once
// The library's application object: owner of the shared windows and of the data
// module, holder of the handler of unhandled errors, and the one guarded
// dispatch through which every event handler of the library runs.
//
// Qt cannot carry an exception through its event loop, so handlers never let
// one escape: `guarded` catches it and hands it to the installed handler. The
// silent abort (EAbort) is dropped there.
#include "platform/core/Exceptions.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace velka {

class Application {
public:
    // Receives every unhandled error: the object that reported it and the error.
    using ErrorHandler = std::function<void(QObject* sender, const std::exception& error)>;

    static Application& instance();

    // Creates a QApplication when the process has none (the library loaded by a non-Qt host).
    static void ensureQtApplication();

    // The hidden main window; created on first request on the calling thread.
    QWidget* mainWindow();
    bool hasMainWindow() const { return !m_mainWindow.isNull(); }

    // Unhandled errors: the platform's default error box until another handler is set.
    void setErrorHandler(ErrorHandler handler);
    void resetErrorHandler();
    void handleException(QObject* sender, std::exception_ptr error);

    // Runs an event handler; any error it raises goes to the error handler.
    template <class F>
    void guarded(QObject* sender, F&& handler)
    {
        try {
            std::forward<F>(handler)();
        } catch (...) {
            handleException(sender, std::current_exception());
        }
    }

    // Ownership of forms and modules created "with the application object as owner".
    template <class T>
    T* own(std::unique_ptr<T> object)
    {
        T* raw = object.get();
        adopt(std::unique_ptr<QObject>(object.release()));
        return raw;
    }
    void adopt(std::unique_ptr<QObject> object);
    // Frees an owned object now (no-op for nullptr or an object not owned).
    void free(QObject* object);
    // Frees an owned object once control is back in the event loop.
    void release(QObject* object);
    bool owns(const QObject* object) const;
    std::size_t ownedCount() const;

    // Destroys everything still owned (the library unloading).
    void destroyOwned();

    static void defaultErrorBox(QObject* sender, const std::exception& error);

private:
    Application() = default;
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    ErrorHandler m_errorHandler;
    QPointer<QWidget> m_mainWindow;
    std::vector<QPointer<QObject>> m_owned;
};

// Connects a signal to a handler that runs guarded by the application object.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [sender, handler](auto&&... args) {
        Application::instance().guarded(sender, [&] { handler(std::forward<decltype(args)>(args)...); });
    });
}

} // namespace velka
