#pragma once
// The library's error objects. Every failure is an exception; the application
// object hands the ones that escape an event handler to the installed handler.
//
// The classes are exported from the core library, which holds their one vtable
// and type information, so an error thrown in any library of the process is
// caught by its type in any other.
#include "platform/core/CoreExport.h"

#include <QString>
#include <exception>
#include <string>

namespace velka {

// Base of the library's errors: carries the message text as raised.
class VELKA_CORE_EXPORT Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    Exception(const Exception&) = default;
    Exception(Exception&&) = default;
    Exception& operator=(const Exception&) = default;
    Exception& operator=(Exception&&) = default;
    ~Exception() override;
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }
    // The class name as the error window's technical text may show it.
    virtual const char* className() const noexcept { return "Exception"; }

private:
    QString m_message;
    std::string m_utf8;
};

// The silent abort: stops an action without any message; the error handler drops it.
class VELKA_CORE_EXPORT EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    ~EAbort() override;
    const char* className() const noexcept override { return "EAbort"; }
};

// Raises the silent abort.
[[noreturn]] inline void Abort() { throw EAbort(); }

// The message text of any exception, as the error handler reads it.
inline QString exceptionMessage(const std::exception& e)
{
    if (auto* ve = dynamic_cast<const Exception*>(&e))
        return ve->message();
    return QString::fromUtf8(e.what());
}

} // namespace velka
