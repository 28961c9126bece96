/*
 * Loads a report layout, binds data to it, finds its parts by name and sends the result to the
 * screen, a printer or a PDF file. Lookups cover the main body and nested sub-reports and ignore
 * case. Pipelines are bound first; start() then creates the run that yields the pages, and
 * generateAll() and the printer device draw from such a run. The clock and the screen handler are
 * shared by all reports in the process, not kept per report.
 */
#include "platform/report/Report.h"

#include "platform/core/Exceptions.h"
#include "platform/report/LayoutParser.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportViewer.h"

#include <QDialog>
#include <QFile>
#include <QVBoxLayout>
#include <QFileInfo>

namespace velka::report {

namespace {

// Empty until setClock() is called; now() then falls back to the system time.
std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}

std::function<void(Report&)>& screenHandler()
{
    static std::function<void(Report&)> handler;
    return handler;
}

// Every body of the report, the main one first, then nested sub-reports.
void collectBodies(const ReportBody& body, std::vector<const ReportBody*>& out)
{
    out.push_back(&body);
    for (Element* e : body.elements())
        if (e->kind() == ElementKind::SubReport)
            collectBodies(static_cast<SubReport*>(e)->body(), out);
}

// The order is depth first, so a search that stops at its first match prefers the main body over
// its sub-reports. The list is rebuilt on each call and points to the live bodies, not to copies.
std::vector<const ReportBody*> allBodies(const ReportBody& main)
{
    std::vector<const ReportBody*> out;
    collectBodies(main, out);
    return out;
}

} // namespace

Report::Report() : m_fonts(std::make_shared<FontTable>()) {}

Report::~Report() = default;

std::unique_ptr<Report> Report::load(const QString& path)
{
    QFile file(path);
    // Text mode turns CRLF line ends into LF before the parser sees them; parse() takes its text
    // as given.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Não foi possível abrir o layout do relatório \"%1\"").arg(path));
    return parseLayout(QString::fromUtf8(file.readAll()), path);
}

std::unique_ptr<Report> Report::parse(const QString& text, const QString& source)
{
    return parseLayout(text, source);
}

// Binds every body that uses the name, not just the first: "Itens" in the main body and "ITENS" in
// a sub-report both get the pipeline. Throws when no body uses it.
void Report::setDataPipeline(const QString& name, DataPipeline* pipeline)
{
    bool bound = false;
    for (const ReportBody* body : allBodies(m_body)) {
        if (body->pipelineName().compare(name, Qt::CaseInsensitive) == 0) {
            // The shared list holds const pointers because const methods use it too; this method
            // is not const, so changing the bodies is allowed.
            const_cast<ReportBody*>(body)->setPipeline(pipeline);
            bound = true;
        }
    }
    if (!bound)
        missing(QStringLiteral("fonte de dados"), name);
}

// Names that differ only in case are listed once, in the spelling met first.
QStringList Report::pipelineNames() const
{
    QStringList names;
    for (const ReportBody* body : allBodies(m_body))
        if (!names.contains(body->pipelineName(), Qt::CaseInsensitive))
            names << body->pipelineName();
    return names;
}

Element* Report::findElement(const QString& name) const
{
    for (const ReportBody* body : allBodies(m_body))
        for (Element* e : body->elements())
            if (e->name().compare(name, Qt::CaseInsensitive) == 0)
                return e;
    return nullptr;
}

Band* Report::findBand(const QString& name) const
{
    for (const ReportBody* body : allBodies(m_body))
        for (Band* b : body->bands())
            if (!b->name().isEmpty() && b->name().compare(name, Qt::CaseInsensitive) == 0)
                return b;
    return nullptr;
}

Group* Report::findGroup(const QString& name) const
{
    for (const ReportBody* body : allBodies(m_body))
        for (const auto& g : body->groups())
            if (g->name().compare(name, Qt::CaseInsensitive) == 0)
                return g.get();
    return nullptr;
}

Band& Report::band(const QString& name) const
{
    Band* b = findBand(name);
    if (!b)
        missing(QStringLiteral("banda"), name);
    // missing() throws, so the pointer is not null here.
    return *b;
}

Group& Report::group(const QString& name) const
{
    Group* g = findGroup(name);
    if (!g)
        missing(QStringLiteral("grupo"), name);
    return *g;
}

void Report::missing(const QString& what, const QString& name)
{
    throw Exception(QStringLiteral("Relatório: %1 \"%2\" não existe").arg(what, name));
}

void Report::setDeviceType(const QString& name)
{
    if (name.compare(QLatin1String("Screen"), Qt::CaseInsensitive) == 0)
        m_deviceType = DeviceType::Screen;
    else if (name.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0)
        m_deviceType = DeviceType::Printer;
    else if (name.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0)
        m_deviceType = DeviceType::PDFFile;
    else
        throw Exception(QStringLiteral("Relatório: dispositivo desconhecido \"%1\"").arg(name));
}

// Tells start() whether a counting run is needed; one page-count variable in any body, sub-reports
// included, is enough.
bool Report::usesPageCount() const
{
    for (const ReportBody* body : allBodies(m_body))
        for (Element* e : body->elements())
            if (e->kind() == ElementKind::SystemVariable) {
                const auto v = static_cast<SystemVariable*>(e)->value();
                if (v == SystemValue::PageCount || v == SystemValue::PageOfCount)
                    return true;
            }
    return false;
}

// The total must be known on page 1 but is only found after the last page, so a first run goes to
// the end and its pages are dropped. A 12-page report that shows its page count is thus generated
// twice. Without such a variable the extra run is skipped and the total stays 0.
std::unique_ptr<ReportRun> Report::start(const QDateTime& printTime)
{
    // Taken once and given to both runs, so the counted and the delivered pages carry the same
    // time.
    const QDateTime stamp = printTime.isValid() ? printTime : now();
    int total = 0;
    if (usesPageCount()) {
        ReportRun counting(*this, stamp);
        while (counting.nextPage())
            ++total;
    }
    auto run = std::make_unique<ReportRun>(*this, stamp);
    run->setTotalPages(total);
    return run;
}

std::vector<std::unique_ptr<Page>> Report::generateAll(std::vector<OutlineNode>* outline)
{
    std::vector<std::unique_ptr<Page>> pages;
    auto run = start();
    while (auto page = run->nextPage())
        pages.push_back(std::move(page));
    // Copied after the last page, when the run has gone through the whole report.
    if (outline)
        *outline = run->outline();
    return pages;
}

void Report::print()
{
    switch (m_deviceType) {
    case DeviceType::Printer:
        PrinterDevice::print(*this);
        break;
    case DeviceType::PDFFile:
        PdfDevice::write(*this, m_textFileName);
        break;
    case DeviceType::Screen:
        if (screenHandler()) {
            screenHandler()(*this);
        } else {
            // No preview window installed: a plain dialog around a viewer.
            QDialog dialog;
            dialog.setWindowTitle(m_documentName);
            dialog.resize(900, 700);
            // The dialog owns the layout and the viewer, so both are gone when print() returns and
            // the viewer does not outlive its use of this report.
            auto* layout = new QVBoxLayout(&dialog);
            auto* viewer = new ReportViewer(&dialog);
            layout->addWidget(viewer);
            viewer->setReport(this);
            viewer->generate();
            dialog.exec();
        }
        break;
    }
}

// An empty function brings back the system time.
void Report::setClock(std::function<QDateTime()> clock)
{
    clockFunction() = std::move(clock);
}

QDateTime Report::now()
{
    return clockFunction() ? clockFunction()() : QDateTime::currentDateTime();
}

// An empty handler brings back the plain dialog in print().
void Report::setScreenHandler(std::function<void(Report&)> handler)
{
    screenHandler() = std::move(handler);
}

} // namespace velka::report
