#pragma once
// Shared pieces of the report window tests: a small ERP database whose report
// figures are known (see ReportTesting.cpp for the rows), the library's shared
// objects bound to it, and helpers that read the page document of a preview.
#include "erp/TestFixture.h"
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

// The fixture's rows (company 1 "EMPRESA UM" is the session's company; companies
// 1 and 2 are permitted; March 2024; base date 30/04/2024; account 100 on every advance):
//   supplier 10 MERCURIO LTDA, company 1
//     101  05/03  1.000,00  invoice 9001 instalment 400 (entered 10/03, total 600)
//     102  06/03    500,00  reimbursed 300 by RC-602 (issued 15/03)
//     103  07/03    200,00  invoice 9003 instalment 100 (entered 12/03, total 100)
//   supplier 20 ATLAS SA, company 1
//     111  08/03    500,00  invoice 9111 instalment 700 (entered 18/03): compensated, balance -200
//   supplier 30 ZENITE ME, company 1
//     121  09/03    250,00  no document
//   supplier 10, company 2
//     201  17/03  2.000,00  no document
// Accounts: 100 ADIANTAMENTOS (active, finance), 200 CONTA DESATIVADA (inactive),
// 300 SOMENTE CONTABIL (active, not for finance).
void insertFixtureRows(const velka::erp::TestDatabase& fx);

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
