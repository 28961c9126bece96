/*
 * Gives report tests a layout that is already wired, so a test only adds rows and prints. The rows
 * of main drive the report; before each advance the handler loads that key's entries from
 * docsByKey into docs, which the sub-report then reads. Balances are worked out from the calcs
 * when the report asks for them. Rows must therefore be added before printing starts. The free
 * functions at the end search the finished pages.
 */
#pragma once
// The grouped report of fixtures/grouped.report with its two pipelines and its
// handlers, as a report window would wire them.
#include "platform/report/DataPipeline.h"
#include "platform/report/Report.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <vector>

namespace velka::report::test {

// Must stay where it was built: the report keeps the addresses of both pipelines, and the band's
// handler keeps this object's.
struct GroupedReport {
    std::unique_ptr<Report> report;
    // addAdvance fills the fields by position, so its values must follow this order.
    MemoryPipeline main{{QStringLiteral("SUP"), QStringLiteral("SUP_NAME"), QStringLiteral("KEY"), QStringLiteral("AMOUNT"),
                         QStringLiteral("TOTAL")}};
    MemoryPipeline docs{{QStringLiteral("KEY"), QStringLiteral("VALUE"), QStringLiteral("DOC")}};
    std::map<int, std::vector<QVariantList>> docsByKey;
    int detailPrints = 0;

    GroupedReport()
    {
        report = Report::load(QStringLiteral(VELKA_SOURCE_DIR "/tests/report/fixtures/grouped.report"));
        report->setDataPipeline(QStringLiteral("main"), &main);
        report->setDataPipeline(QStringLiteral("docs"), &docs);
        // The child pipeline is reloaded for the advance about to print.
        report->band(QStringLiteral("advance")).setBeforePrint([this] {
            // A key without documents gets an empty list from the map, which clears the rows of
            // the previous advance.
            docs.setRows(docsByKey[main.value(QStringLiteral("KEY")).toInt()]);
            ++detailPrints;
        });
        auto& sum = report->element<DBCalc>(QStringLiteral("supplierSum"));
        auto& max = report->element<DBCalc>(QStringLiteral("supplierMax"));
        // The captured references lead to elements owned by the report, not to the constructor's
        // locals, so they outlast it.
        report->element<Variable>(QStringLiteral("supplierBalance")).setOnCalc([&sum, &max](QVariant& value) {
            value = sum.value() - max.value();
        });
        auto& grand = report->element<DBCalc>(QStringLiteral("grandSum"));
        auto& grandMax = report->element<DBCalc>(QStringLiteral("grandMax"));
        report->element<Variable>(QStringLiteral("grandBalance")).setOnCalc([&grand, &grandMax](QVariant& value) {
            value = grand.value() - grandMax.value();
        });
    }

    // The outer group breaks on the supplier, so add all advances of one supplier in a row.
    void addAdvance(int supplier, const QString& name, int key, double amount, double total)
    {
        main.addRow({supplier, name, key, amount, total});
    }
    void addDoc(int key, double value, const QString& text) { docsByKey[key].push_back({key, value, text}); }
};

// Fixes the print date and time for one test.
struct FixedClock {
    // The clock is shared by the whole process, so two of these shouldn't overlap: the first to
    // end removes the other's time.
    explicit FixedClock(const QDateTime& when) { Report::setClock([when] { return when; }); }
    ~FixedClock() { Report::setClock({}); }
    // A copy would reset the clock when it is destroyed, while the original is still in use.
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// Text items of a page.
inline std::vector<const TextItem*> textItems(const Page& page)
{
    // The pointers lead into the page's own items and are valid only while the page exists
    // unchanged.
    std::vector<const TextItem*> out;
    for (const PageItem& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item))
            out.push_back(t);
    return out;
}

// Returns the first exact match in item order, or null, which callers must check before using it.
inline const TextItem* findText(const Page& page, const QString& text)
{
    for (const TextItem* t : textItems(page))
        if (t->text == text)
            return t;
    return nullptr;
}

inline int countText(const Page& page, const QString& text)
{
    int n = 0;
    for (const TextItem* t : textItems(page))
        n += t->text == text ? 1 : 0;
    return n;
}

} // namespace velka::report::test
