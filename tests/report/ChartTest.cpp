// The chart element: bars proportional to their values, texts that never
// overlap or leave the box, and the layout statement that declares a chart.
#include "platform/report/ChartLayout.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/Elements.h"
#include "platform/report/FontFace.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velka::report;

namespace {

// Used for the layout and for measuring in inkOf(); with two different sizes the overlap checks
// would test heights that are not drawn.
constexpr double kSize = 8;
// Spans 10 to 190 across and 20 to 110 down; as it does not start at zero, a layout that ignored
// the box's origin would show.
const QRectF kBox(10, 20, 180, 90);

const FontFace& face()
{
    // Static, so the font is looked up once and shared by the tests.
    static const auto f = FontFace::find(QStringLiteral("Arial"), false, false);
    return *f;
}

struct Laid {
    std::vector<TextItem> texts;
    std::vector<RectItem> rects;
    std::vector<LineItem> lines;
};

// Sorts the items by kind and keeps their drawing order within each list; the tests that index the
// rectangles rely on that order.
Laid lay(const Chart& chart, const QRectF& box = kBox)
{
    Laid laid;
    for (const PageItem& item : layoutChart(chart, box, 0, face(), kSize)) {
        if (const auto* t = std::get_if<TextItem>(&item))
            laid.texts.push_back(*t);
        else if (const auto* r = std::get_if<RectItem>(&item))
            laid.rects.push_back(*r);
        else if (const auto* l = std::get_if<LineItem>(&item))
            laid.lines.push_back(*l);
    }
    return laid;
}

// Where a text's ink lies: its drawn width from its left edge, one line high.
QRectF inkOf(const TextItem& t)
{
    // Measures the text itself and not its box, which can be wider than what is drawn, as with
    // right-aligned labels.
    return QRectF(t.textLeft(), t.box.top(), t.width, face().lineHeightMm(kSize));
}

// The chart's own box is always kBox; lay() passes its box separately, which is how the narrow
// case gets another size.
std::unique_ptr<Chart> makeChart(const QStringList& series, std::vector<ChartBar> bars)
{
    auto chart = std::make_unique<Chart>(QStringLiteral("c"), kBox);
    chart->setTitle(QStringLiteral("Saldo aberto por faixa"));
    chart->setDisplayFormat(QStringLiteral("#,0.00"));
    chart->setSeries(series);
    chart->setBars(std::move(bars));
    return chart;
}

// For i = 2 the values are 3000, 501, 0, 80 and 24691.34. The third is zero for every supplier,
// and the number appears twice in each name, making it too long for its column.
std::vector<ChartBar> suppliers(int count)
{
    std::vector<ChartBar> bars;
    for (int i = 0; i < count; ++i)
        bars.push_back({QStringLiteral("%1 - Fornecedor de nome bem comprido número %1 Ltda.").arg(1000 + i),
                        {1000.0 * (i + 1), 250.5 * i, 0.0, 80.0, 12345.67 * (i % 3)}});
    return bars;
}

// Five names, matching the five values that suppliers() gives each bar.
const QStringList kBuckets = {QStringLiteral("0 a 30 dias"), QStringLiteral("31 a 60 dias"), QStringLiteral("61 a 90 dias"),
                              QStringLiteral("91 a 180 dias"), QStringLiteral("Mais de 180 dias")};

// Rectangles of the bars (not the legend's swatches), by their top.
std::vector<RectItem> barRects(const Laid& laid, double below)
{
    std::vector<RectItem> bars;
    for (const RectItem& r : laid.rects)
        if (r.box.top() > below)
            bars.push_back(r);
    return bars;
}

// Finds the legend by texts equal to a series name, so a shortened name would not be found. With
// no match the result is the top of kBox.
double legendBottom(const Laid& laid)
{
    double bottom = kBox.top();
    for (const TextItem& t : laid.texts)
        for (const QString& name : kBuckets)
            if (t.text == name)
                bottom = std::max(bottom, t.box.bottom());
    return bottom;
}

} // namespace

TEST(Chart, SegmentsAreProportionalToTheirValuesAndStackEdgeToEdge)
{
    const auto chart = makeChart(kBuckets, {{QStringLiteral("A"), {100, 50, 0, 25, 200}},
                                            {QStringLiteral("B"), {400, 0, 0, 0, 0}},
                                            {QStringLiteral("C"), {10, 10, 10, 10, 10}}});
    const Laid laid = lay(*chart);
    // In drawing order, 0 to 3 are A's 100, 50, 25 and 200, 4 is B's 400 and 5 to 9 are C's. A's
    // zero is skipped, so bars[3] belongs to series 4, not 3.
    const auto bars = barRects(laid, legendBottom(laid));
    // A: four segments (the zero draws nothing), B: one, C: five.
    ASSERT_EQ(bars.size(), 4u + 1u + 5u);
    // B's only segment stands for 400 and sets the scale; A's 100 must then be a quarter as wide.
    const double perUnit = bars[4].box.width() / 400.0;
    const double values[] = {100, 50, 25, 200, 400, 10, 10, 10, 10, 10};
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_NEAR(bars[i].box.width(), values[i] * perUnit, 1e-9) << i;
    // Segments of one bar touch; every bar starts on the axis.
    EXPECT_DOUBLE_EQ(bars[0].box.right(), bars[1].box.left());
    EXPECT_DOUBLE_EQ(bars[2].box.right(), bars[3].box.left());
    EXPECT_DOUBLE_EQ(bars[0].box.left(), bars[4].box.left());
    EXPECT_DOUBLE_EQ(bars[0].box.left(), bars[5].box.left());
    // Bars lie one below the other, in the given order.
    EXPECT_LT(bars[0].box.bottom(), bars[4].box.top());
    EXPECT_LT(bars[4].box.bottom(), bars[5].box.top());
    // A segment's fill is its series', the same in the legend's swatch.
    EXPECT_EQ(*bars[3].fill, chart->fillOf(4));
    EXPECT_EQ(*bars[0].fill, chart->fillOf(0));
    EXPECT_NE(chart->fillOf(0), chart->fillOf(1));
    // The totals are written at the bars' ends.
    bool total = false;
    for (const TextItem& t : laid.texts)
        if (t.text == QStringLiteral("375,00")) {
            // 375,00 is A's total, 100 + 50 + 0 + 25 + 200, and bars[3] is A's last segment, so
            // its right edge is the end of the bar.
            total = true;
            EXPECT_GT(t.textLeft(), bars[3].box.right());
        }
    EXPECT_TRUE(total);
}

TEST(Chart, TextsNeverOverlapNorLeaveTheBox)
{
    struct Case {
        const char* name;
        int suppliers;
        QRectF box;
    };
    const Case cases[] = {
        {"none", 0, kBox},
        {"one", 1, kBox},
        {"ten", 10, kBox},
        {"more than fit", 40, kBox},
        {"narrow box", 10, QRectF(0, 0, 70, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chart = makeChart(kBuckets, suppliers(c.suppliers));
        const Laid laid = lay(*chart, c.box);
        // Widened by a millionth on each side, so rounding at the edges does not count as leaving
        // the box.
        const QRectF tolerant = c.box.adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
        for (size_t i = 0; i < laid.texts.size(); ++i) {
            EXPECT_TRUE(tolerant.contains(inkOf(laid.texts[i]))) << laid.texts[i].text.toStdString();
            // Starts at i + 1 to compare each pair once and no text with itself. Rectangles that
            // only share an edge do not intersect, so texts may touch.
            for (size_t j = i + 1; j < laid.texts.size(); ++j)
                EXPECT_FALSE(inkOf(laid.texts[i]).intersects(inkOf(laid.texts[j])))
                    << laid.texts[i].text.toStdString() << " / " << laid.texts[j].text.toStdString();
        }
        for (const RectItem& r : laid.rects)
            EXPECT_TRUE(tolerant.contains(r.box));
        for (const LineItem& l : laid.lines) {
            EXPECT_TRUE(tolerant.contains(l.from));
            EXPECT_TRUE(tolerant.contains(l.to));
        }
        // The axes are always there.
        EXPECT_GE(laid.lines.size(), 2u);
    }
}

TEST(Chart, EmptyAndZeroBarsDrawAxesAndNoBarRects)
{
    // B has a negative value and only two values for five series; neither may produce a rectangle
    // or stop the layout.
    const auto chart = makeChart(kBuckets, {{QStringLiteral("A"), {0, 0, 0, 0, 0}}, {QStringLiteral("B"), {-5, 0}}});
    const Laid laid = lay(*chart);
    EXPECT_TRUE(barRects(laid, legendBottom(laid)).empty());
    QStringList texts;
    for (const TextItem& t : laid.texts)
        texts << t.text;
    // A bar with nothing to draw still keeps its label.
    EXPECT_TRUE(texts.contains(QStringLiteral("A")));
    EXPECT_TRUE(texts.contains(QStringLiteral("0,00")));
}

TEST(Chart, BarsThatGetNoTextLineAreLeftOutFromTheLast)
{
    const auto chart = makeChart(kBuckets, suppliers(40));
    const Laid laid = lay(*chart);
    QStringList labels;
    // Right alignment is what picks out the bars' names among the texts.
    for (const TextItem& t : laid.texts)
        if (t.align == HAlign::Right)
            labels << t.text;
    // Some but not all of the 40 bars must fit; the lower bound also makes front() valid below.
    ASSERT_GT(labels.size(), 5);
    ASSERT_LT(labels.size(), 40);
    // The first bars are kept, in order; long names end with an ellipsis.
    EXPECT_TRUE(labels.front().startsWith(QStringLiteral("1000 - Fornecedor")));
    EXPECT_TRUE(labels.front().endsWith(QStringLiteral("…")));
}

TEST(Chart, StepIsARoundNumber)
{
    struct Case {
        double largest;
        double step;
    };
    // The second argument, 5, limits the number of steps: 11 / 5 = 2.2 goes up to 2.5 and 45 / 5 =
    // 9 up to 10, while 10 / 5 = 2 is already round and stays. A largest value of 0 gives 1.
    const Case cases[] = {{0, 1}, {1, 0.2}, {9, 2}, {10, 2}, {11, 2.5}, {1234567.89, 250000}, {45, 10}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(chartStep(c.largest, 5), c.step) << c.largest;
}

TEST(Chart, LayoutStatementAndGeneration)
{
    const auto report = Report::parse(QString::fromUtf8(R"(report r {
  page size=A4 orientation=landscape margin=10
  data rows
  option aging-buckets "15,30"
  detail height=4 {}
  summary height=120 {
    chart ppChart1 0 0 200 100 title="Saldo" fills="#FFFFFF 128,128,128" legend=no format="#,0" size=9
  }
})"),
                                       QStringLiteral("t.report"));
    // The layout spells the option in lower case, so this also checks that case does not matter in
    // the lookup.
    EXPECT_EQ(report->option(QStringLiteral("AGING-BUCKETS")), QStringLiteral("15,30"));
    auto& chart = report->element<Chart>(QStringLiteral("ppChart1"));
    EXPECT_EQ(chart.title(), QStringLiteral("Saldo"));
    EXPECT_FALSE(chart.showsLegend());
    EXPECT_EQ(chart.fillOf(1), qRgb(128, 128, 128));
    // Only two fills are declared, so the third series starts again with the first, white.
    EXPECT_EQ(chart.fillOf(2), qRgb(255, 255, 255));
    // The statement declares only how the chart looks; series and bars are set from code before
    // the run.
    chart.setSeries({QStringLiteral("x"), QStringLiteral("y")});
    chart.setBars({{QStringLiteral("Fornecedor"), {1500, 500}}});
    MemoryPipeline rows{{QStringLiteral("X")}};
    rows.addRow({1});
    report->setDataPipeline(QStringLiteral("rows"), &rows);

    ReportRun run(*report);
    const auto page = run.nextPage();
    ASSERT_TRUE(page);
    int rects = 0;
    for (const PageItem& item : page->items)
        rects += std::holds_alternative<RectItem>(item) ? 1 : 0;
    // One rectangle each for 1500 and 500. With the legend on, its swatches would be counted too.
    EXPECT_EQ(rects, 2);
    // 1500 + 500 in the declared format, with a dot between the thousands and no decimals.
    EXPECT_TRUE(page->texts().contains(QStringLiteral("2.000")));
    EXPECT_TRUE(page->texts().contains(QStringLiteral("Saldo")));

    // An invalid colour, a legend value that is neither yes nor no, and an unknown attribute. Each
    // goes into an otherwise plain report, so the chart line is what makes the parse fail.
    for (const char* bad : {"chart c 0 0 10 10 fills=\"none\"", "chart c 0 0 10 10 legend=maybe", "chart c 0 0 10 10 colour=red"}) {
        const QString text = QStringLiteral("report r {\n summary height=20 {\n  %1\n }\n}\n").arg(QLatin1String(bad));
        EXPECT_ANY_THROW(Report::parse(text, QStringLiteral("t.report"))) << bad;
    }
}
