// Layout rules that keep a long report readable: a group's header printed again
// where the group goes on over a page break, texts fitted into their boxes, and
// check boxes clear of their labels.
#include "ReportFixture.h"

#include "platform/report/FontFace.h"

#include <gtest/gtest.h>

using namespace velka::report;
using namespace velka::report::test;

namespace {

// Page body: 100 - 10 margins - 6 page header = 84 mm; the header 10 mm, rows 10 mm.
const char kContinuedLayout[] = R"L(
report continued {
  page width=120 height=100 margin=5
  data rows
  font Arial 8
  page-header height=6 { label title 0 0 60 5 "Lista" }
  group bySupplier break=SUP reprint-header {
    header supplierHeader height=10 {
      text supplierName 0 1 80 4 field=NAME continued-suffix=" (continuação)"
      label heading 0 5 30 4 "Valor" bold
    }
    footer height=5 { label total 0 0 30 4 "Total" }
  }
  group byItem break=ITEM {
    header itemHeader height=0 { }
    footer height=0 { }
  }
  detail height=10 { text item 40 0 20 4 field=ITEM }
}
)L";

struct Continued {
    std::unique_ptr<Report> report = Report::parse(QString::fromUtf8(kContinuedLayout));
    MemoryPipeline rows{{QStringLiteral("SUP"), QStringLiteral("NAME"), QStringLiteral("ITEM")}};
    Continued() { report->setDataPipeline(QStringLiteral("rows"), &rows); }
    void add(int supplier, int items)
    {
        for (int i = 0; i < items; ++i)
            rows.addRow({supplier, QStringLiteral("Fornecedor %1").arg(supplier), supplier * 100 + i});
    }
};

} // namespace

TEST(ContinuedGroup, HeaderRepeatsWhereTheGroupGoesOn)
{
    // Supplier 1: 17 rows over three pages (7, 7, 3); supplier 2: 2 rows after it.
    Continued c;
    c.add(1, 17);
    c.add(2, 2);
    const auto pages = c.report->generateAll();
    ASSERT_EQ(pages.size(), 3u);
    const QString first = QStringLiteral("Fornecedor 1");
    const QString continued = QStringLiteral("Fornecedor 1 (continuação)");

    // Page 1: the header as designed, no suffix.
    EXPECT_TRUE(findText(*pages[0], first));
    EXPECT_FALSE(findText(*pages[0], continued));
    // Pages 2 and 3: the header again right under the page header, with the
    // suffix, and the column heading; the rows follow below it.
    for (size_t p = 1; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const TextItem* name = findText(*pages[p], continued);
        ASSERT_TRUE(name) << pages[p]->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_NEAR(name->box.top(), 5 + 6 + 1, 1e-9);
        EXPECT_EQ(countText(*pages[p], QStringLiteral("Valor")), p == 2 ? 2 : 1);
        EXPECT_FALSE(findText(*pages[p], first));
        double firstRow = 1e9;
        for (const TextItem* t : textItems(*pages[p]))
            if (t->box.left() == 45)
                firstRow = std::min(firstRow, t->box.top());
        EXPECT_NEAR(firstRow, 5 + 6 + 10, 1e-9);
    }
    // Every row prints exactly once.
    for (int i = 0; i < 17; ++i) {
        int seen = 0;
        for (const auto& page : pages)
            seen += countText(*page, QString::number(100 + i));
        EXPECT_EQ(seen, 1) << i;
    }
    // Supplier 2 starts on page 3 with its own header, not a continued one.
    EXPECT_TRUE(findText(*pages[2], QStringLiteral("Fornecedor 2")));
    EXPECT_FALSE(findText(*pages[2], QStringLiteral("Fornecedor 2 (continuação)")));
}

TEST(ContinuedGroup, NoRepeatWithoutTheOptionOrWhenTheHeaderItselfMoves)
{
    // Without the option the next page starts with bare rows.
    {
        QString layout = QString::fromUtf8(kContinuedLayout);
        layout.replace(QStringLiteral(" reprint-header"), QString());
        auto report = Report::parse(layout);
        MemoryPipeline rows{{QStringLiteral("SUP"), QStringLiteral("NAME"), QStringLiteral("ITEM")}};
        for (int i = 0; i < 10; ++i)
            rows.addRow({1, QStringLiteral("Fornecedor 1"), 100 + i});
        report->setDataPipeline(QStringLiteral("rows"), &rows);
        const auto pages = report->generateAll();
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_FALSE(findText(*pages[1], QStringLiteral("Fornecedor 1 (continuação)")));
        EXPECT_FALSE(findText(*pages[1], QStringLiteral("Valor")));
    }
    // A header that moves whole to the next page prints there once, as designed.
    Continued c;
    c.add(1, 6); // header 10 + 6 rows + footer 5 = 75 of 84 mm: supplier 2's header does not fit
    c.add(2, 1);
    const auto pages = c.report->generateAll();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(countText(*pages[1], QStringLiteral("Fornecedor 2")), 1);
    EXPECT_FALSE(findText(*pages[1], QStringLiteral("Fornecedor 2 (continuação)")));
    EXPECT_FALSE(findText(*pages[1], QStringLiteral("Fornecedor 1 (continuação)")));
}

TEST(TextFitting, WideTextsShrinkThenElideAndNeverReachTheirNeighbour)
{
    auto report = Report::parse(QStringLiteral(R"(
report totals {
  page width=200 height=60 margin=5
  data rows
  detail height=6 {
    text total   0  0 20 4 field=A format="#,0.00;-#,0.00" bold size=10 align=right
    text balance 20 0 20 4 field=B format="#,0.00;-#,0.00" bold size=10 align=right
    text fits    40 0 40 4 field=A format="#,0.00;-#,0.00" bold size=10 align=right
    text name    80 0 15 4 field=C size=10
    checkbox tick 100 0 6 5 checked
    label tickLabel 105 0.5 20 4 "Pendentes"
  }
})"));
    MemoryPipeline rows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    rows.addRow({41786773.82, 373395122.49, QStringLiteral("Transportes Lima do Vale (cadastro antigo)")});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    const auto pages = report->generateAll();
    ASSERT_EQ(pages.size(), 1u);
    const Page& page = *pages[0];
    const auto font = [&](const TextItem* t) { return page.fonts->spec(t->font).size; };

    const TextItem* total = findText(page, QStringLiteral("41.786.773,82"));
    const TextItem* balance = findText(page, QStringLiteral("373.395.122,49"));
    ASSERT_TRUE(total && balance) << page.texts().join(QLatin1Char('|')).toStdString();
    for (const TextItem* t : {total, balance}) {
        EXPECT_LT(font(t), 10.0);
        EXPECT_GE(font(t), 6.0);
        EXPECT_LE(t->width, t->box.width() + 0.01);
        EXPECT_NEAR(t->width, page.fonts->face(t->font).textWidthMm(t->text, font(t)), 1e-9);
    }
    // Right-aligned neighbours: a space's width between the first text's end and the second's start.
    const double space = page.fonts->face(balance->font).textWidthMm(QStringLiteral(" "), 10.0);
    EXPECT_GE(balance->textLeft(), total->textLeft() + total->width + space - 1e-9);
    EXPECT_GT(font(total), font(balance) - 1e-9); // the wider text shrinks more
    // A text that fits keeps its size.
    const TextItem* fits = nullptr;
    for (const TextItem* t : textItems(page))
        if (t->box.left() == 45)
            fits = t;
    ASSERT_TRUE(fits);
    EXPECT_EQ(font(fits), 10.0);
    // Too wide even at the floor: cut with an ellipsis, at the floor size.
    const TextItem* name = nullptr;
    for (const TextItem* t : textItems(page))
        if (t->text.endsWith(QStringLiteral("…")))
            name = t;
    ASSERT_TRUE(name) << page.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(name->text.startsWith(QStringLiteral("Transportes")));
    EXPECT_EQ(font(name), 6.0);
    EXPECT_LE(name->width, 15 + 0.01);

    // The check box's square ends well before its label's text.
    const CheckItem* tick = nullptr;
    for (const PageItem& item : page.items)
        if (const auto* c = std::get_if<CheckItem>(&item))
            tick = c;
    ASSERT_TRUE(tick);
    const TextItem* label = findText(page, QStringLiteral("Pendentes"));
    ASSERT_TRUE(label);
    EXPECT_LE(tick->square().right(), label->textLeft() - 0.9);
    EXPECT_GT(tick->square().width(), 3.5);
}
