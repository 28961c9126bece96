#pragma once
// Helpers for driving the modal preview and report windows from a test.
#include "platform/report/DataPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velka::test {

// Records what reaches the application's error handler (the silent abort never does).
struct ErrorSink {
    QStringList messages;
    ErrorSink()
    {
        Application::instance().setErrorHandler(
            [this](QObject*, const std::exception& e) { messages << exceptionMessage(e); });
    }
    ~ErrorSink() { Application::instance().resetErrorHandler(); }
    ErrorSink(const ErrorSink&) = delete;
    ErrorSink& operator=(const ErrorSink&) = delete;
};

// Calls `step` from the event loop once `ready` holds (checked every few
// milliseconds); gives up after five seconds and closes every modal window, so a
// test never hangs.
inline void whenReady(std::function<bool()> ready, std::function<void()> step)
{
    auto timer = std::make_shared<QTimer>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer.get(), &QTimer::timeout, [timer, clock, ready = std::move(ready), step = std::move(step)] {
        if (ready()) {
            timer->stop();
            step();
        } else if (clock->elapsed() > 5000) {
            timer->stop();
            ADD_FAILURE() << "the window never got ready";
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

// A portrait A4 report of `rows` rows of 10 mm: 27 rows per page.
inline std::unique_ptr<report::Report> tallReport(report::MemoryPipeline& rows, int count)
{
    auto r = report::Report::parse(QStringLiteral(R"layout(
report tall {
  page size=A4 margin=10
  data rows
  page-header height=7 { label title 0 0 100 6 "Listagem" size=12 bold }
  detail height=10 { text n 0 2 30 5 field=N }
  page-footer height=5 { system pageNo 150 0 40 5 variable=page align=right }
})layout"));
    rows.setFields({QStringLiteral("N")});
    std::vector<QVariantList> data;
    for (int i = 1; i <= count; ++i)
        data.push_back({QStringLiteral("Linha %1").arg(i)});
    rows.setRows(std::move(data));
    r->setDataPipeline(QStringLiteral("rows"), &rows);
    return r;
}

} // namespace velka::test
