// Reading layout files: the structure they describe and the errors they make.
#include "platform/core/Exceptions.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace velka::report;

// The fixture is found through the VELKA_SOURCE_DIR macro, which is joined to the rest of the path
// at compile time, so the test doesn't depend on the folder it runs in. The expected values mirror
// grouped.report: changing that file means changing them here.
TEST(LayoutParser, ReadsPageBandsGroupsAndElements)
{
    auto report = Report::load(QStringLiteral(VELKA_SOURCE_DIR "/tests/report/fixtures/grouped.report"));
    EXPECT_EQ(report->name(), QStringLiteral("grouped"));
    EXPECT_EQ(report->page().size(), QSizeF(150, 120));
    EXPECT_EQ(report->page().margins, QMarginsF(5, 5, 5, 5));
    EXPECT_EQ(report->documentName(), QStringLiteral("Relatório agrupado"));
    EXPECT_FALSE(report->showPrintDialog());
    EXPECT_EQ(report->pipelineNames(), (QStringList{QStringLiteral("main"), QStringLiteral("docs")}));

    const ReportBody& body = report->body();
    // An assertion that ends the test, because the next lines index both groups and would read
    // past the end of a shorter list.
    ASSERT_EQ(body.groups().size(), 2u);
    const Group& suppliers = *body.groups()[0];
    EXPECT_EQ(suppliers.breakField(), QStringLiteral("SUP"));
    EXPECT_TRUE(suppliers.keepTogether());
    EXPECT_EQ(suppliers.outlineField(), QStringLiteral("SUP_NAME"));
    EXPECT_EQ(body.groups()[1]->outlineField(), QStringLiteral("KEY")); // defaults to the break field

    const auto& sum = report->element<DBCalc>(QStringLiteral("supplierSum"));
    // Compared by address: the calc must point to the very Group object held by the body, not to
    // an equal copy. A null reset group, as for grandSum below, means that no group restarts the
    // sum.
    EXPECT_EQ(sum.resetGroup(), &suppliers);
    EXPECT_EQ(sum.geometry(), QRectF(15, 1, 25, 4));
    EXPECT_EQ(sum.alignment(), HAlign::Right);
    EXPECT_EQ(report->element<DBCalc>(QStringLiteral("grandSum")).resetGroup(), nullptr);
    const auto& max = report->element<DBCalc>(QStringLiteral("supplierMax"));
    EXPECT_EQ(max.function(), CalcFunction::Max);
    EXPECT_TRUE(max.blankWhenZero());

    const auto& title = report->element<Label>(QStringLiteral("title"));
    EXPECT_EQ(title.text(), QStringLiteral("Relatório de teste"));
    EXPECT_EQ(title.font(), (FontSpec{QStringLiteral("Arial"), 10, true, false, false, false}));
    EXPECT_EQ(report->element<DBText>(QStringLiteral("key")).font().size, 8); // the report's default font

    const auto& bar = report->element<Shape>(QStringLiteral("bar"));
    // The fill is optional, so the test wraps the expected grey: a shape with no fill at all would
    // fail here too, instead of being read as some default colour.
    EXPECT_EQ(bar.fill(), std::optional<QRgb>(qRgb(192, 192, 192)));
    EXPECT_FALSE(bar.border());

    // Elements of the child report are found by name too, and belong to its body.
    const auto& memo = report->element<DBMemo>(QStringLiteral("docText"));
    EXPECT_TRUE(memo.stretches());
    EXPECT_EQ(memo.band()->body()->pipelineName(), QStringLiteral("docs"));
    // A lookup checks the kind as well as the name. docText exists, but as a DBMemo, so asking for
    // a Label must throw just as an unknown name does.
    EXPECT_THROW(report->element<Label>(QStringLiteral("docText")), velka::Exception); // wrong kind
    EXPECT_THROW(report->element<Label>(QStringLiteral("nothing")), velka::Exception);
}

TEST(LayoutParser, ErrorsNameTheLineAndTheProblem)
{
    struct Case {
        const char* text;
        int line;
        const char* fragment;
    };
    const Case cases[] = {
        {"report r {\n  detail height=5 {\n    lable x 0 0 1 1\n  }\n}", 3, "unknown element 'lable'"},
        {"report r {\n  detail height=5 {\n    label x 0 0 1\n  }\n}", 3, "left, top, width, height"},
        {"report r {\n  detail height=5 {\n    label x 0 0 1 1 colour=red\n  }\n}", 3, "unknown attribute 'colour'"},
        {"report r {\n  detail height=5 {\n    text x 0 0 1 1\n  }\n}", 3, "needs field="},
        {"report r {\n  detail height=5 {\n    label x 0 0 1 1 align=middle\n  }\n}", 3, "must be one of"},
        {"report r {\n  detail height=5 {\n    label x 0 0 1 1\n    label x 2 0 1 1\n  }\n}", 4, "used twice"},
        {"report r {\n  detail height=5 {\n    calc c 0 0 1 1 field=A reset=nogroup\n  }\n}", 3, "no group"},
        {"report r {\n  detail height=5 {\n    label x 0 0 1 1 \"open\n  }\n}", 3, "unterminated"},
        {"report r {\n  detail height=5 {\n", 2, "not closed"},
        {"report r {\n  detail height=5 {\n    subreport s 0 0 1 1 data=d {\n      page-header height=1 {}\n    }\n  }\n}", 4,
         "sub-report has no page-header"},
        {"report r {\n  page size=B7\n}", 2, "unknown paper size"},
        {"report r {\n  detail height=5 {\n    line l 0 0 1 x\n  }\n}", 3, "not a number"},
        // A vertical tab or form feed is a blank like any other (it once made an endless
        // run of empty words).
        {"report r\v{\n  page\fsize=B7\n}", 2, "unknown paper size"},
    };
    // The checks inside don't stop the loop, so one run reports every case that fails.
    for (const Case& c : cases) {
        try {
            // The second argument is only a name for the messages; the layout itself comes from
            // the string.
            Report::parse(QString::fromUtf8(c.text), QStringLiteral("t.report"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const velka::Exception& e) {
            const QString expectedStart = QStringLiteral("t.report:%1: ").arg(c.line);
            EXPECT_TRUE(e.message().startsWith(expectedStart)) << e.what();
            // Only a fragment has to appear, which leaves the rest of the wording free to change.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fragment))) << e.what();
        }
    }
}
