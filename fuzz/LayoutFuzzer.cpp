// The report layout parser on any text: a report or an error naming the line.
#include "platform/core/Exceptions.h"
#include "platform/report/LayoutParser.h"
#include "platform/report/Report.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's own globals are gone by the time static objects die.
    static QApplication* const app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const std::unique_ptr<velka::report::Report> report = velka::report::parseLayout(text, QStringLiteral("fuzz"));
    } catch (const velka::Exception&) {
    }
    return 0;
}
