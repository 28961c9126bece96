#pragma once
// Shared pieces of the report window tests: the library's shared objects bound
// to a fixture database of the report's rows (advancetest::reportRows), and
// helpers that read the page document of a preview.
#include "tests/support/AdvanceFixture.h"
#include "platform/report/PageDocument.h"
#include "platform/ui/MessageBoxes.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace velka::reports {
class TF_RelAcompanhamentoAdiantFornec;
}

namespace reportstest {


// The library's shared objects bound to a fixture database, for a whole test suite.
class LibraryEnvironment {
public:
    LibraryEnvironment();
    ~LibraryEnvironment();
    LibraryEnvironment(const LibraryEnvironment&) = delete;
    LibraryEnvironment& operator=(const LibraryEnvironment&) = delete;

    velka::erp::TestDatabase& database() { return *m_fixture; }

private:
    std::unique_ptr<velka::erp::TestDatabase> m_fixture;
};

// A shown, active report window per test, made through the application's form
// creation; every message box is answered OK and recorded; unhandled errors are
// collected instead of shown.
class ReportWindowTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    static velka::erp::TestDatabase& fixture();
    velka::reports::TF_RelAcompanhamentoAdiantFornec& window() { return *m_window; }

    // The filters of the fixture: March 2024, base date 30/04/2024.
    void setFixturePeriod();
    // Types a code into a code field and leaves it with Tab.
    void typeAndLeave(QWidget* field, const QString& text);

    // Clicks "&Visualiza" and returns every page of the preview it opens (the
    // preview is closed again); empty when no preview opened.
    std::vector<velka::report::Page> previewPages();

    velka::ui::ScopedMessageResponder messages{velka::ui::MsgResult::Ok};
    QStringList errors;

private:
    static LibraryEnvironment* s_library;
    velka::reports::TF_RelAcompanhamentoAdiantFornec* m_window = nullptr;
};

// Clicks the window's "&Visualiza" and returns every page of the preview it
// opens (the preview is closed again); empty when no preview opened.
std::vector<velka::report::Page> previewPages(velka::reports::TF_RelAcompanhamentoAdiantFornec& window);

// --- reading a page document ---

// The texts of the page's lines, each line's texts from left to right; a line
// is the texts whose boxes start within 0.5 mm of the same height.
std::vector<QStringList> pageLines(const velka::report::Page& page);
// Every line of every page.
std::vector<QStringList> allLines(const std::vector<velka::report::Page>& pages);
// The first line holding `text` as one of its texts; empty when none.
QStringList lineWith(const std::vector<QStringList>& lines, const QString& text);
// The lines from the first holding `first` up to, not including, the next holding `next`.
std::vector<QStringList> linesBetween(const std::vector<QStringList>& lines, const QString& first,
                                      const QString& next);

// While it lives, calls `step` from the event loop once `ready` holds (once).
// If ten seconds pass first it closes every modal window and fails the test,
// so no test hangs. A step that never became due is no failure: hold the
// object around a call that may or may not open a modal window.
class WhenReady {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> step);
    ~WhenReady();
    WhenReady(const WhenReady&) = delete;
    WhenReady& operator=(const WhenReady&) = delete;

    bool ran() const { return m_ran; }

private:
    std::unique_ptr<QTimer> m_timer;
    std::function<bool()> m_ready;
    std::function<void()> m_step;
    bool m_ran = false;
};

} // namespace reportstest
