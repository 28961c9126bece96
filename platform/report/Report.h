#pragma once
// A banded report: page settings, the main body with its bands and groups, the
// elements by name, events, and the output device it prints to. Layouts are
// description files (see FORMAT.md) loaded at run time; code binds the data
// pipelines by the names the layout gives them and handles the events.
//
// One generation runs at a time: starting a run (preview, print, PDF) makes any
// older run of the same report stale.
#include "platform/report/Bands.h"
#include "platform/report/FontTable.h"

#include <QDateTime>
#include <QHash>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velka::report {

class DataPipeline;
class ReportRun;

struct PageSettings {
    QSizeF paper{210, 297}; // portrait width and height, mm
    bool landscape = false;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35}; // left, top, right, bottom

    QSizeF size() const { return landscape ? paper.transposed() : paper; }
    double printableWidth() const { return size().width() - margins.left() - margins.right(); }
};

enum class DeviceType { Screen, Printer, PDFFile };

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Loads a layout file; throws velka::Exception naming the file and line of an error.
    static std::unique_ptr<Report> load(const QString& path);
    // Parses a layout from text; `source` names it in error messages.
    static std::unique_ptr<Report> parse(const QString& text, const QString& source = QStringLiteral("layout"));

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    PageSettings& page() { return m_page; }
    const PageSettings& page() const { return m_page; }
    ReportBody& body() { return m_body; }
    const ReportBody& body() const { return m_body; }

    // Binds a pipeline to every body (main or child) whose layout names it.
    // Throws when no body uses that name.
    void setDataPipeline(const QString& name, DataPipeline* pipeline);
    QStringList pipelineNames() const;

    // Elements, bands and groups by name (nested sub-reports included); nullptr when absent.
    Element* findElement(const QString& name) const;
    Band* findBand(const QString& name) const;
    Group* findGroup(const QString& name) const;
    // The element of that name and kind; throws velka::Exception otherwise.
    template <class T>
    T& element(const QString& name) const
    {
        auto* typed = dynamic_cast<T*>(findElement(name));
        if (!typed)
            missing(QStringLiteral("elemento"), name);
        return *typed;
    }
    Band& band(const QString& name) const;
    Group& group(const QString& name) const;

    // Runs when a generation starts, before any row is read.
    void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }
    const std::function<void()>& beforePrint() const { return m_beforePrint; }

    // --- output ---
    DeviceType deviceType() const { return m_deviceType; }
    void setDeviceType(DeviceType type) { m_deviceType = type; }
    // "Screen", "Printer" or "PDFFile"; throws on another name.
    void setDeviceType(const QString& name);
    // The file the PDFFile device writes.
    const QString& textFileName() const { return m_textFileName; }
    void setTextFileName(const QString& path) { m_textFileName = path; }
    // The Printer device asks for the printer and page range first.
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool show) { m_showPrintDialog = show; }
    // The name of the print job and the title of PDF files.
    const QString& documentName() const { return m_documentName; }
    void setDocumentName(const QString& name) { m_documentName = name; }
    // Settings the layout keeps for the code that runs it (`option NAME "VALUE"`),
    // by name without regard to case; empty when the layout does not set it.
    QString option(const QString& name) const { return m_options.value(name.toLower()); }
    void setOption(const QString& name, const QString& value) { m_options.insert(name.toLower(), value); }
    // The viewer keeps every laid-out page for navigation.
    bool cachePages() const { return m_cachePages; }
    void setCachePages(bool cache) { m_cachePages = cache; }
    // Outline nodes (and PDF bookmarks) per page and group value.
    bool outlineEnabled() const { return m_outline; }
    void setOutlineEnabled(bool enabled) { m_outline = enabled; }

    // The preview shows a strip of page thumbnails.
    bool thumbnailsEnabled() const { return m_thumbnails; }
    void setThumbnailsEnabled(bool enabled) { m_thumbnails = enabled; }

    // Prints the report on its device: Printer (the default printer, or the one
    // chosen in the print dialog), PDFFile (textFileName) or Screen (a preview window).
    void print();

    // Starts a generation run; pages are laid out as they are asked for. The run
    // prints printTime as its date and time, or the clock's time (now()) when
    // printTime is not valid: a viewer that lays pages out again passes the
    // first run's, so every page of what the user sees shows one time.
    std::unique_ptr<ReportRun> start(const QDateTime& printTime = QDateTime());
    // Lays out the whole report (tests and small reports).
    std::vector<std::unique_ptr<Page>> generateAll(std::vector<OutlineNode>* outline = nullptr);

    // The fonts of this report's texts, shared with the pages it produced.
    const std::shared_ptr<FontTable>& fonts() const { return m_fonts; }
    // True when a layout element prints the page count (a counting pass runs first).
    bool usesPageCount() const;

    // Serial of the latest run; a run whose serial differs is stale.
    quint64 runSerial() const { return m_runSerial; }
    quint64 nextRunSerial() { return ++m_runSerial; }

    // The clock that stamps the print date and time (tests replace it; empty restores the system clock).
    static void setClock(std::function<QDateTime()> clock);
    static QDateTime now();

    // How the Screen device shows a report when print() is called (the preview
    // window of the forms installs itself; the default is a plain viewer dialog).
    static void setScreenHandler(std::function<void(Report&)> handler);

private:
    [[noreturn]] static void missing(const QString& what, const QString& name);

    QString m_name;
    PageSettings m_page;
    ReportBody m_body;
    std::function<void()> m_beforePrint;
    DeviceType m_deviceType = DeviceType::Screen;
    QString m_textFileName = QStringLiteral("Report.pdf");
    bool m_showPrintDialog = true;
    QString m_documentName = QStringLiteral("Report");
    QHash<QString, QString> m_options;
    bool m_cachePages = true;
    bool m_outline = true;
    bool m_thumbnails = true;
    std::shared_ptr<FontTable> m_fonts;
    quint64 m_runSerial = 0;
};

} // namespace velka::report
