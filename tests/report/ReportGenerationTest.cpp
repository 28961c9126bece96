// Generation into the page document: groups, keep-together, a growing
// sub-report, wrapping memos, calculations, variables and page breaks.
#include "ReportFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/report/FontFace.h"
#include "platform/report/ReportRun.h"

#include <gtest/gtest.h>

using namespace velka::report;
using namespace velka::report::test;

namespace {

double lineHeight8()
{
    return FontFace::find(QStringLiteral("Arial"), false, false)->lineHeightMm(8);
}

constexpr double kTop = 5;         // page margin
constexpr double kBodyTop = 15;    // margin + page header
constexpr double kBottomLimit = 109; // 120 - margin 5 - footer 6

// Supplier A: two advances, the first with a document whose caption wraps and a
// zero document; the second advance is -0.001 with no document.
// Supplier B: thirteen advances that do not fit under A and move to page 2.
void fillTwoSuppliers(GroupedReport& r)
{
    r.addAdvance(1, QStringLiteral("Fornecedor A"), 101, 100.5, 0);
    r.addAdvance(1, QStringLiteral("Fornecedor A"), 102, -0.001, 0);
    r.addDoc(101, 60.25, QStringLiteral("Nota fiscal 123 de mercadorias diversas"));
    r.addDoc(101, 0, QStringLiteral("Ressarcimento"));
    for (int k = 0; k < 13; ++k) {
        r.addAdvance(2, QStringLiteral("Fornecedor B"), 110 + k, 10, 1364.5);
        r.addDoc(110 + k, 10, QStringLiteral("Fatura %1").arg(k));
    }
}

} // namespace

TEST(ReportGeneration, GroupsKeepTogetherSubReportAndTotals)
{
    FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(14, 5, 30)));
    GroupedReport r;
    fillTwoSuppliers(r);
    std::vector<OutlineNode> outline;
    const auto pages = r.report->generateAll(&outline);
    ASSERT_EQ(pages.size(), 2u);
    const Page& p1 = *pages[0];
    const Page& p2 = *pages[1];
    const double lh = lineHeight8();

    // Page header and footer on every page.
    for (const auto& page : pages) {
        const TextItem* title = findText(*page, QStringLiteral("Relatório de teste"));
        ASSERT_TRUE(title);
        EXPECT_DOUBLE_EQ(title->box.top(), kTop);
        ASSERT_TRUE(findText(*page, QString::number(page->number)));
        const TextItem* printed = findText(*page, QStringLiteral("15/03/2024 14:05"));
        ASSERT_TRUE(printed);
        EXPECT_NEAR(printed->box.top(), kBottomLimit + 1, 1e-9);
    }

    // Supplier A on page 1, B kept together on page 2 right under the header.
    EXPECT_TRUE(findText(p1, QStringLiteral("Fornecedor A")));
    EXPECT_FALSE(findText(p1, QStringLiteral("Fornecedor B")));
    const TextItem* supplierB = findText(p2, QStringLiteral("Fornecedor B"));
    ASSERT_TRUE(supplierB);
    EXPECT_NEAR(supplierB->box.top(), kBodyTop + 2, 1e-9);

    // Band positions: the first advance's detail starts under the supplier header;
    // its documents stack in the sub-report and the wrapped caption pushes the next one down.
    const double detail1 = kBodyTop + 8;
    const TextItem* key1 = findText(p1, QStringLiteral("101"));
    ASSERT_TRUE(key1);
    EXPECT_NEAR(key1->box.top(), detail1 + 1, 1e-9);
    const TextItem* doc1 = findText(p1, QStringLiteral("60,25"));
    ASSERT_TRUE(doc1);
    EXPECT_NEAR(doc1->box.top(), detail1 + 1, 1e-9);
    const TextItem* line1 = findText(p1, QStringLiteral("Nota fiscal 123 de"));
    const TextItem* line2 = findText(p1, QStringLiteral("mercadorias diversas"));
    ASSERT_TRUE(line1 && line2) << p1.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_NEAR(line2->box.top() - line1->box.top(), lh, 1e-9);
    const TextItem* doc2 = findText(p1, QStringLiteral("Ressarcimento"));
    ASSERT_TRUE(doc2);
    EXPECT_NEAR(doc2->box.top(), detail1 + 1 + 2 * lh, 1e-9);
    const double detail2 = detail1 + 1 + 2 * lh + 4;
    const TextItem* key2 = findText(p1, QStringLiteral("102"));
    ASSERT_TRUE(key2);
    EXPECT_NEAR(key2->box.top(), detail2 + 1, 1e-9);

    // Totals reset per supplier; negatives in parentheses; blank zero; no "-0,00".
    EXPECT_TRUE(findText(p1, QStringLiteral("0,00")));           // the -0.001 advance
    EXPECT_EQ(countText(p1, QStringLiteral("100,50")), 3);      // advance, sum and balance of A
    EXPECT_FALSE(findText(p1, QStringLiteral("1.364,50")));    // A's maximum is zero: blank
    EXPECT_TRUE(findText(p2, QStringLiteral("130,00")));        // B's own sum, not A's + B's
    EXPECT_EQ(countText(p2, QStringLiteral("1.364,50")), 2);    // B's maximum and the grand maximum
    EXPECT_TRUE(findText(p2, QStringLiteral("(1.234,50)")));    // B's balance from the variable
    EXPECT_TRUE(findText(p2, QStringLiteral("230,50")));        // grand total
    EXPECT_TRUE(findText(p2, QStringLiteral("(1.134,00)")));    // grand balance
    for (const auto& page : pages)
        for (const QString& text : page->texts())
            EXPECT_FALSE(text.startsWith(QStringLiteral("-0,00"))) << text.toStdString();
    // The zero document value is blank: only the advance amount shows 0,00 on page 1.
    EXPECT_EQ(countText(p1, QStringLiteral("0,00")), 1);

    // The detail's before-print event ran once per advance.
    EXPECT_EQ(r.detailPrints, 15);

    // Outline: a node per page and per group value, where each group starts.
    ASSERT_FALSE(outline.empty());
    std::vector<std::tuple<int, QString, int, int>> nodes;
    for (const OutlineNode& n : outline)
        nodes.emplace_back(n.kind, n.title, n.page, n.level);
    EXPECT_EQ(std::get<1>(nodes[0]), QStringLiteral("Página 1"));
    EXPECT_EQ(nodes[1], std::make_tuple(int(OutlineNode::GroupNode), QStringLiteral("Fornecedor A"), 1, 0));
    EXPECT_EQ(nodes[2], std::make_tuple(int(OutlineNode::GroupNode), QStringLiteral("101"), 1, 1));
    EXPECT_EQ(nodes[3], std::make_tuple(int(OutlineNode::GroupNode), QStringLiteral("102"), 1, 1));
    EXPECT_EQ(nodes[4], std::make_tuple(int(OutlineNode::PageNode), QStringLiteral("Página 2"), 2, 0));
    EXPECT_EQ(nodes[5], std::make_tuple(int(OutlineNode::GroupNode), QStringLiteral("Fornecedor B"), 2, 0));
    EXPECT_NEAR(outline[5].y, kBodyTop, 1e-9);
}

TEST(ReportGeneration, TallSubReportSplitsAcrossPagesUnderARepeatedHeader)
{
    GroupedReport r;
    r.addAdvance(1, QStringLiteral("Fornecedor A"), 1, 5, 0);
    for (int d = 0; d < 30; ++d)
        r.addDoc(1, d + 1, QStringLiteral("Doc %1").arg(d + 1));
    const auto pages = r.report->generateAll();
    ASSERT_EQ(pages.size(), 2u);
    // Every document prints exactly once, inside the page body, in order.
    double lastTop = 0;
    int lastPage = 1;
    for (int d = 0; d < 30; ++d) {
        const QString label = QStringLiteral("Doc %1").arg(d + 1);
        const TextItem* onFirst = findText(*pages[0], label);
        const TextItem* onSecond = findText(*pages[1], label);
        ASSERT_TRUE(bool(onFirst) != bool(onSecond)) << label.toStdString();
        const TextItem* t = onFirst ? onFirst : onSecond;
        const int page = onFirst ? 1 : 2;
        EXPECT_GE(t->box.top(), kBodyTop);
        EXPECT_LE(t->box.bottom(), kBottomLimit + 1e-9);
        if (page == lastPage)
            EXPECT_GT(t->box.top(), lastTop);
        else
            EXPECT_NEAR(t->box.top(), kBodyTop, 1e-9); // continues at the top of the next page
        lastTop = t->box.top();
        lastPage = page;
    }
    EXPECT_EQ(lastPage, 2);
    EXPECT_TRUE(findText(*pages[1], QStringLiteral("Relatório de teste")));
    // The supplier's footer follows the last document.
    EXPECT_TRUE(findText(*pages[1], QStringLiteral("Total:")));
}

TEST(ReportGeneration, BandThatDoesNotFitMovesWholeToTheNextPage)
{
    auto report = Report::parse(QStringLiteral(R"(
report plain {
  page width=100 height=60 margin=5
  data rows
  page-header height=5 { label h 0 0 50 5 "Cabeçalho" }
  detail height=10 {
    text n 0 0 20 10 field=N
    memo m 20 0 60 4 field=TEXT
  }
})"));
    MemoryPipeline rows({QStringLiteral("N"), QStringLiteral("TEXT")});
    // Body: 60 - 10 margins - 5 header = 45 mm: four 10 mm rows fit; the fifth row
    // is stretched by its memo and moves whole to page 2.
    for (int i = 1; i <= 4; ++i)
        rows.addRow({i, QStringLiteral("curto")});
    rows.addRow({5, QStringLiteral("um texto bem comprido que ocupa várias linhas da coluna de memorando "
                                   "e faz a banda crescer além do que resta na página")});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    const auto pages = report->generateAll();
    ASSERT_EQ(pages.size(), 2u);
    for (int i = 1; i <= 4; ++i) {
        const TextItem* t = findText(*pages[0], QString::number(i));
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->box.top(), 10 + (i - 1) * 10, 1e-9);
    }
    const TextItem* moved = findText(*pages[1], QStringLiteral("5"));
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->box.top(), 10, 1e-9);
    EXPECT_TRUE(findText(*pages[1], QStringLiteral("Cabeçalho")));
    EXPECT_GT(pages[1]->texts().size(), 3); // the memo's lines came along
}

TEST(ReportGeneration, PagesAreLaidOutOnDemand)
{
    // A pipeline that counts how many rows were read.
    class CountingPipeline : public MemoryPipeline {
    public:
        using MemoryPipeline::MemoryPipeline;
        void next() override
        {
            ++reads;
            MemoryPipeline::next();
        }
        int reads = 0;
    };
    auto report = Report::parse(QStringLiteral(R"(
report lazy {
  page width=100 height=60 margin=5
  data rows
  detail height=5 { text n 0 0 20 5 field=N }
})"));
    CountingPipeline rows({QStringLiteral("N")});
    for (int i = 0; i < 10000; ++i)
        rows.addRow({i});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    auto run = report->start();
    auto first = run->nextPage();
    ASSERT_TRUE(first);
    EXPECT_EQ(countText(*first, QStringLiteral("0")), 1);
    EXPECT_LT(rows.reads, 20); // ten rows per page, a step of look-ahead
    int pages = 1;
    while (run->nextPage())
        ++pages;
    EXPECT_EQ(pages, 1000);
    EXPECT_TRUE(run->finished());
}

TEST(ReportGeneration, ElementsSetFromCode)
{
    auto report = Report::parse(QStringLiteral(R"(
report header {
  page width=100 height=60 margin=5
  data rows
  page-header height=20 {
    image logo 0 0 20 10
    checkbox pending 25 0 5 5
    checkbox settled 35 0 5 5
    label user 45 0 40 4 "design"
    label hidden 45 5 40 4 "oculto"
  }
  detail height=5 { text n 0 0 20 5 field=N }
})"));
    MemoryPipeline rows({QStringLiteral("N")}, {{1}});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    int starts = 0;
    report->setBeforePrint([&] {
        ++starts;
        report->element<Image>(QStringLiteral("logo")).setPicture(logo);
        report->element<Label>(QStringLiteral("user")).setText(QStringLiteral("Usuário: ANA"));
    });
    report->element<CheckBox>(QStringLiteral("pending")).setChecked(true);
    report->element<Label>(QStringLiteral("hidden")).setVisible(false);
    const auto pages = report->generateAll();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(starts, 1);
    const Page& p = *pages[0];
    EXPECT_TRUE(findText(p, QStringLiteral("Usuário: ANA")));
    EXPECT_FALSE(findText(p, QStringLiteral("oculto")));
    std::vector<bool> checks;
    const ImageItem* image = nullptr;
    for (const PageItem& item : p.items) {
        if (const auto* c = std::get_if<CheckItem>(&item))
            checks.push_back(c->checked);
        if (const auto* i = std::get_if<ImageItem>(&item))
            image = i;
    }
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->target(), QRectF(5, 5, 20, 10)); // stretched over its box, inside the margins
}

TEST(ReportGeneration, MissingFieldOrPipelineFailsTheRun)
{
    auto report = Report::parse(QStringLiteral("report r {\n data rows\n detail height=5 { text t 0 0 10 5 field=NOPE }\n}"));
    auto run = report->start();
    EXPECT_THROW(run->nextPage(), velka::Exception); // no pipeline bound
    MemoryPipeline rows({QStringLiteral("N")}, {{1}});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    try {
        report->generateAll();
        FAIL() << "a missing field must fail";
    } catch (const velka::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOPE"))) << e.what();
    }
}

TEST(ReportGeneration, StartingAnotherRunMakesTheOldOneStale)
{
    GroupedReport r;
    fillTwoSuppliers(r);
    auto first = r.report->start();
    ASSERT_TRUE(first->nextPage());
    auto second = r.report->start();
    EXPECT_TRUE(first->stale());
    EXPECT_THROW(first->nextPage(), velka::Exception);
    EXPECT_TRUE(second->nextPage());
}

TEST(ReportGeneration, NewPageGroupsAndThePageCount)
{
    auto report = Report::parse(QStringLiteral(R"(
report counted {
  page width=100 height=60 margin=5
  data rows
  group byLetter break=L new-page {
    header height=5 { text letter 0 0 20 5 field=L }
  }
  detail height=5 { text n 20 0 20 5 field=N }
  page-footer height=5 { system of 50 0 40 5 variable=page-of-count align=right }
})"));
    MemoryPipeline rows({QStringLiteral("L"), QStringLiteral("N")},
                        {{QStringLiteral("A"), 1}, {QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}, {QStringLiteral("C"), 4}});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    const auto pages = report->generateAll();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]->texts(), (QStringList{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1 de 3")}));
    EXPECT_EQ(pages[1]->texts(), (QStringList{QStringLiteral("B"), QStringLiteral("3"), QStringLiteral("2 de 3")}));
    EXPECT_EQ(pages[2]->texts(), (QStringList{QStringLiteral("C"), QStringLiteral("4"), QStringLiteral("3 de 3")}));
    const TextItem* count = findText(*pages[2], QStringLiteral("3 de 3"));
    ASSERT_TRUE(count);
    EXPECT_NEAR(count->textLeft() + count->width, 95, 1e-9); // right-aligned once its text was known
}
