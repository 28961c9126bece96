/*
 * Opens the real report window on a fixture database and turns what its preview draws into lines
 * of text that tests can compare. One library environment serves a whole suite, while each test
 * gets a window of its own, freed again at its end. The preview holds up the click that opens it,
 * so a timer armed beforehand copies the pages out from inside the nested event loop and closes
 * the preview. The remaining functions work on those copies alone, grouping texts into lines by
 * height and then searching the lines.
 */
#include "tests/reports/ReportTesting.h"

#include "forms/CreateForm.h"
#include "forms/U_Preview.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "plugin/SharedObjects.h"
#include "datamodule/U_Datamodule_Library.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace reportstest {

namespace {

constexpr double kSameLineMm = 0.5;

} // namespace

// --- the library bound to the fixture ---

LibraryEnvironment::LibraryEnvironment()
{
    m_fixture = advancetest::advanceDatabase(advancetest::reportRows());

    // Has to come before the next lines, which reach the database through DataModule_Library.
    velka::createLibraryObjects();
    // The host's connection: the role enabled and the session's company set.
    velka::DataModule_Library->Database1->setHandle(m_fixture->openHandle());
    velka::DataModule_Library->SetEmpresa(1);
}

LibraryEnvironment::~LibraryEnvironment()
{
    // Reverse order of the constructor: the shared objects hold a handle opened from the fixture,
    // so they go before it does.
    velka::releaseLibraryObjects();
    m_fixture.reset();
}

// Set only between SetUpTestSuite and TearDownTestSuite; fixture() dereferences it without a
// check.
LibraryEnvironment* ReportWindowTest::s_library = nullptr;

void ReportWindowTest::SetUpTestSuite()
{
    s_library = new LibraryEnvironment; // freed in TearDownTestSuite
}

void ReportWindowTest::TearDownTestSuite()
{
    delete s_library;
    s_library = nullptr;
}

velka::erp::TestDatabase& ReportWindowTest::fixture()
{
    return s_library->database();
}

void ReportWindowTest::SetUp()
{
    // Installed before the window is created, so errors raised during creation are collected too.
    // EAbort is left out of the list.
    velka::Application::instance().setErrorHandler([this](QObject*, const std::exception& e) {
        if (!dynamic_cast<const velka::EAbort*>(&e))
            errors << velka::exceptionMessage(e);
    });
    m_window = velka::forms::createForm<velka::reports::TF_RelAcompanhamentoAdiantFornec>();
    m_window->show();
    m_window->activateWindow();
    // Focus and typed keys depend on an active window, so the test does not start before it is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
}

void ReportWindowTest::TearDown()
{
    // The window goes first, while errors from its destruction can still be recorded; the handler
    // captures this test object and must be removed before the object dies.
    velka::Application::instance().free(m_window);
    m_window = nullptr;
    velka::Application::instance().resetErrorHandler();
}

void ReportWindowTest::setFixturePeriod()
{
    m_window->cxDateEdit1->setDate(QDate(2024, 3, 1));
    m_window->cxDateEdit2->setDate(QDate(2024, 3, 31));
    m_window->cxDateEdit3->setDate(QDate(2024, 4, 30));
}

// Select-all and Delete clear what the field held, so the text replaces it instead of being added.
// Tab moves the focus on, which triggers whatever the field does when left.
void ReportWindowTest::typeAndLeave(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

std::vector<velka::report::Page> ReportWindowTest::previewPages()
{
    return reportstest::previewPages(*m_window);
}

std::vector<velka::report::Page> previewPages(velka::reports::TF_RelAcompanhamentoAdiantFornec& window)
{
    std::vector<velka::report::Page> pages;
    const WhenReady driver(
        [] {
            // The preview lays its pages out in the background: read them once it is done.
            auto* preview = qobject_cast<velka::forms::TF_Preview*>(QApplication::activeModalWidget());
            // The cast gives null while nothing modal is open or another kind of window is, so
            // polling simply continues.
            return preview && preview->executed() && preview->ppViewer1->pageCountKnown();
        },
        [&pages] {
            auto* preview = qobject_cast<velka::forms::TF_Preview*>(QApplication::activeModalWidget());
            // Pages count from 1 and a null page ends the loop. They are copied because the
            // preview is closed right after.
            for (int n = 1; const velka::report::Page* page = preview->ppViewer1->page(n); ++n)
                pages.push_back(*page);
            preview->close();
        });
    // The driver must already exist here, as the click returns only after an opened preview is
    // closed. If none opens, the driver is destroyed unused and the result is empty.
    window.B_Visualiza->click();
    return pages;
}

// --- page documents ---

std::vector<QStringList> pageLines(const velka::report::Page& page)
{
    // Pointers into page.items, which avoid copying while sorting.
    std::vector<const velka::report::TextItem*> texts;
    for (const auto& item : page.items)
        if (const auto* text = std::get_if<velka::report::TextItem>(&item))
            texts.push_back(text);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto* a, const auto* b) { return a->box.top() < b->box.top(); });
    std::vector<QStringList> lines;
    std::vector<const velka::report::TextItem*> line;
    auto flush = [&] {
        if (line.empty())
            return;
        std::stable_sort(line.begin(), line.end(),
                         [](const auto* a, const auto* b) { return a->textLeft() < b->textLeft(); });
        QStringList words;
        for (const auto* t : line)
            words << t->text;
        lines.push_back(words);
        line.clear();
    };
    for (const auto* text : texts) {
        // Measured from the line's first, topmost text, not from the previous one. Tops of 10.0,
        // 10.3 and 10.6 mm give two lines, because 10.6 is 0.6 from 10.0.
        if (!line.empty() && text->box.top() - line.front()->box.top() >= kSameLineMm)
            flush();
        line.push_back(text);
    }
    // No later text follows the last line to push it out.
    flush();
    return lines;
}

std::vector<QStringList> allLines(const std::vector<velka::report::Page>& pages)
{
    std::vector<QStringList> lines;
    for (const auto& page : pages) {
        const auto more = pageLines(page);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

QStringList lineWith(const std::vector<QStringList>& lines, const QString& text)
{
    for (const QStringList& line : lines)
        if (line.contains(text))
            return line;
    return {};
}

std::vector<QStringList> linesBetween(const std::vector<QStringList>& lines, const QString& first, const QString& next)
{
    std::vector<QStringList> out;
    bool inside = false;
    for (const QStringList& line : lines) {
        // The opening line is not tested against next, so the same text may serve as both. Without
        // a later match the block runs to the end.
        if (!inside && line.contains(first))
            inside = true;
        else if (inside && line.contains(next))
            break;
        if (inside)
            out.push_back(line);
    }
    return out;
}

WhenReady::WhenReady(std::function<bool()> ready, std::function<void()> step)
    : m_timer(std::make_unique<QTimer>())
    , m_ready(std::move(ready))
    , m_step(std::move(step))
{
    // Shared with the lambda, which outlives this constructor.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_timer->setInterval(5);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this, clock] {
        if (m_ready()) {
            // Stopped and marked before the step runs, so a step that spins the event loop cannot
            // start itself again.
            m_timer->stop();
            m_ran = true;
            m_step();
        } else if (clock->elapsed() > 10000) {
            m_timer->stop();
            ADD_FAILURE() << "the window never got ready";
            // Closing modal windows one after another lets the blocked call beneath them return.
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    m_timer->start();
}

// Destroying the timer also drops its connection, so the lambda cannot use this object afterwards.
WhenReady::~WhenReady() = default;

} // namespace reportstest
