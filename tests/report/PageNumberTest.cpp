// Page numbers stay readable however long the report: in each of the system's
// layouts the footer's texts keep apart with a page number of five digits, and
// the engine never lets a page number run out of its box into its label.
#include "platform/report/Bands.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/Elements.h"
#include "platform/report/FontFace.h"
#include "platform/report/FontTable.h"
#include "platform/report/Report.h"

#include <QDateTime>

#include <algorithm>

#include <gtest/gtest.h>

using namespace velka::report;

namespace {

// A text of a footer where it is drawn, mm from the printable area's left edge.
struct Drawn {
    QString name;
    QString text;
    double left = 0;
    double right = 0;
    QRectF box;
    bool fits = true; // at its own size inside its box
};

// The footer's texts as they print on page `page`: labels as laid out, the page
// number, and the print date and time of a late hour of a late day.
std::vector<Drawn> footerTexts(const Report& report, int page)
{
    std::vector<Drawn> out;
    const Band* footer = report.body().pageFooter();
    if (!footer)
        return out;
    for (const auto& element : footer->elements()) {
        const auto* e = dynamic_cast<const TextElement*>(element.get());
        if (!e || !e->isVisible())
            continue;
        QString text;
        if (const auto* label = dynamic_cast<const Label*>(e)) {
            text = label->text();
        } else if (const auto* variable = dynamic_cast<const SystemVariable*>(e)) {
            text = variable->value() == SystemValue::PageNumber
                ? variable->textFor(page)
                : variable->textFor(QDateTime(QDate(2026, 12, 28), QTime(23, 58)));
        } else {
            continue;
        }
        const int font = report.fonts()->add(e->font());
        TextItem item;
        item.box = e->geometry();
        item.align = e->alignment();
        item.width = report.fonts()->face(font).textWidthMm(text, e->font().size);
        out.push_back({e->name(), text, item.textLeft(), item.textLeft() + item.width, item.box,
                       item.width <= item.box.width() + 1e-6});
    }
    return out;
}

TEST(PageNumber, FootersOfTheSystemsLayoutsReadUpToFiveDigits)
{
    const char* layouts[] = {"reports/ppReport1.report", "reports/ppReport2.report", "reports/ppReport3.report",
                             "errors/U_ProcessarContabilizacaoInconsistencia.report"};
    for (const char* layout : layouts) {
        const auto report = Report::load(QStringLiteral(VELKA_SOURCE_DIR "/") + QLatin1String(layout));
        // Nothing prints past the printable width, or past the footer's own rule
        // where the layout draws that wider.
        double printable = report->page().printableWidth();
        for (const auto& element : report->body().pageFooter()->elements())
            if (element->kind() == ElementKind::Line)
                printable = std::max(printable, element->geometry().right());
        for (const int page : {9, 100, 12345, 99999}) {
            SCOPED_TRACE(std::string(layout) + ", page " + std::to_string(page));
            const std::vector<Drawn> texts = footerTexts(*report, page);
            ASSERT_FALSE(texts.empty());
            bool numbered = false;
            for (const Drawn& t : texts) {
                if (t.text == QString::number(page)) {
                    numbered = true;
                    EXPECT_TRUE(t.fits) << t.name.toStdString() << " \"" << t.text.toStdString() << "\"";
                }
                EXPECT_GE(t.left, -1e-6) << t.name.toStdString();
                EXPECT_LE(t.right, printable + 1e-6) << t.name.toStdString() << " runs over the margin";
            }
            EXPECT_TRUE(numbered);
            // Texts on the same line never touch: at least a thin gap between any two.
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const Drawn& a = texts[i];
                    const Drawn& b = texts[j];
                    if (a.box.bottom() <= b.box.top() || b.box.bottom() <= a.box.top())
                        continue;
                    EXPECT_TRUE(a.right + 0.3 <= b.left || b.right + 0.3 <= a.left)
                        << a.name.toStdString() << " \"" << a.text.toStdString() << "\" [" << a.left << ", " << a.right
                        << "] and " << b.name.toStdString() << " \"" << b.text.toStdString() << "\" [" << b.left << ", "
                        << b.right << "]";
                }
        }
    }
}

// A layout whose page number box holds one digit: from page 10 on the number
// gets a smaller size inside its box instead of running into its label.
TEST(PageNumber, ANumberWiderThanItsBoxShrinksInsideIt)
{
    auto report = Report::parse(QStringLiteral(R"layout(
report t {
  page width=100 height=30 margin=5
  data rows
  detail height=15 { text v 0 0 50 5 field=V }
  page-footer height=5 {
    label caption 60 0 14 4 "Página:" size=8 align=right
    system number 74.5 0 3 4 variable=page size=8 align=left
  }
})layout"));
    MemoryPipeline rows({QStringLiteral("V")});
    for (int i = 0; i < 12; ++i)
        rows.addRow({QString::number(i)});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    const auto pages = report->generateAll();
    ASSERT_EQ(pages.size(), 12u);
    for (const auto& page : pages) {
        SCOPED_TRACE(page->number);
        const TextItem* caption = nullptr;
        const TextItem* number = nullptr;
        for (const PageItem& item : page->items)
            if (const auto* t = std::get_if<TextItem>(&item)) {
                if (t->text == QStringLiteral("Página:"))
                    caption = t;
                else if (t->box.left() > 75)
                    number = t;
            }
        ASSERT_TRUE(caption && number);
        EXPECT_EQ(number->text, QString::number(page->number));
        EXPECT_LE(number->textLeft() + number->width, number->box.right() + 1e-6);
        EXPECT_LE(caption->textLeft() + caption->width, number->textLeft());
    }
}

} // namespace
