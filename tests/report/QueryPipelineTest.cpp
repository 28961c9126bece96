// A report over a query of the database engine: the pipeline opens the closed
// query, walks its cursor and reads typed fields; a child query reopened by the
// detail band's before-print event feeds the sub-report.
#include "FakeErp.h"
#include "ReportFixture.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/StatementProgress.h"
#include "platform/db/TQuery.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/ReportViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velka::report;
using namespace velka::report::test;

// Control alternates between the two queries: the main one moves to a row, the band's event
// reopens the child for that row's ID, and the sub-report then reads the child to its end.
TEST(QueryPipeline, ReportReadsAClosedQueryAndReopensItsChild)
{
    velka::db::test::Fixture db;
    // The second row carries the edge cases: an amount that rounds to zero from below and a null
    // date.
    db.exec(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT, DT) VALUES "
                           "(1, 'Fornecedor A', 100.5, '2024-02-29 00:00:00'), (2, 'Fornecedor A', -0.001, NULL), "
                           "(3, 'Fornecedor B', 10, '2024-03-01 00:00:00')"));
    db.exec(QStringLiteral("CREATE TABLE D (KEY INTEGER, VALUE REAL, DOC VARCHAR2(80))"));
    // Advance 1 gets two documents, advance 3 gets one and advance 2 none, so an empty child query
    // is covered as well.
    db.exec(QStringLiteral("INSERT INTO D VALUES (1, 60.25, 'Nota fiscal 123'), (1, 0, 'Ressarcimento'), (3, 10, 'Fatura 9')"));

    auto report = Report::parse(QStringLiteral(R"layout(
report q {
  page width=150 height=120 margin=5
  data main
  group bySupplier break=NAME {
    header height=5 { text name 0 0 60 5 field=NAME }
    footer height=5 { calc total 40 0 25 5 field=AMOUNT reset=bySupplier format="#,0.00;(#,0.00)" align=right }
  }
  detail advance height=5 {
    subreport docs 70 0 70 0 data=docs {
      detail height=5 { memo doc 0 0 40 5 field=DOC }
    }
    text id 0 0 10 5 field=ID
    text dt 10 0 25 5 field=DT format="dd/mm/yyyy"
    text amount 40 0 25 5 field=AMOUNT format="#,0.00;(#,0.00)" align=right
  }
})layout"));
    velka::db::TQuery main;
    main.setDatabaseName(QStringLiteral("Data_Base"));
    // The group breaks when NAME changes, so rows of one supplier must come together; ordering by
    // ID does that for this data.
    main.setSql(QStringLiteral("SELECT ID, NAME, AMOUNT, DT FROM T ORDER BY ID"));
    velka::db::TQuery docs;
    docs.setDatabaseName(QStringLiteral("Data_Base"));
    docs.setSql(QStringLiteral("SELECT DOC FROM D WHERE KEY = :key ORDER BY VALUE DESC"));
    QueryPipeline mainPipeline(main);
    QueryPipeline docsPipeline(docs);
    report->setDataPipeline(QStringLiteral("main"), &mainPipeline);
    report->setDataPipeline(QStringLiteral("docs"), &docsPipeline);
    // The child is closed before its parameter changes and opened again afterwards, so its rows
    // belong to the new key. The key comes from the row on which the main query stands at that
    // moment.
    report->band(QStringLiteral("advance")).setBeforePrint([&] {
        docs.Close();
        docs.ParamByName(QStringLiteral("key")).setAsFloat(main.FieldByName(QStringLiteral("ID")).AsFloat());
        docs.Open();
    });

    // Makes sure that it is the pipeline that opens the query, not the test's own setup.
    ASSERT_FALSE(main.Active());
    const auto pages = report->generateAll();
    ASSERT_EQ(pages.size(), 1u);
    const QStringList texts = pages[0]->texts();
    // The documents come before the ID because the sub-report is the band's first element. Advance
    // 2 has neither documents nor a date text, and its -0.001 prints as "0,00" without brackets.
    // The first supplier's total is 100.5 - 0.001 = 100.499, printed as "100,50".
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Fornecedor A"), QStringLiteral("Nota fiscal 123"),
                                  QStringLiteral("Ressarcimento"), QStringLiteral("1"), QStringLiteral("29/02/2024"),
                                  QStringLiteral("100,50"), QStringLiteral("2"), QStringLiteral("0,00"),
                                  QStringLiteral("100,50"), QStringLiteral("Fornecedor B"), QStringLiteral("Fatura 9"),
                                  QStringLiteral("3"), QStringLiteral("01/03/2024"), QStringLiteral("10,00"),
                                  QStringLiteral("10,00")}))
        << texts.join(QLatin1Char('|')).toStdString();
    // The documents of advance 1 stack under each other; advance 2 follows below them.
    const TextItem* second = findText(*pages[0], QStringLiteral("Ressarcimento"));
    // findText compares whole texts, so "2" can't match "29/02/2024".
    const TextItem* advance2 = findText(*pages[0], QStringLiteral("2"));
    ASSERT_TRUE(second && advance2);
    // Both documents of advance 1 take 5 mm each, so its band grows from 5 to 10 mm, and advance 2
    // starts where the second document ends.
    EXPECT_NEAR(advance2->box.top(), second->box.top() + 5, 1e-9); // the document row is 5 mm high
    EXPECT_TRUE(main.Active());
}

// A statement the database computes for long before its first row (a report's
// main statement on a large database): the viewer keeps the window's events
// going meanwhile, a cancel interrupts the statement, and nothing may use the
// database from inside those events.
TEST(QueryPipeline, ViewerKeepsEventsGoingDuringALongStatementAndACancelInterruptsIt)
{
    velka::db::test::Fixture db;
    for (int i = 1; i <= 60; ++i)
        db.exec(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (%1, 'N', 1)").arg(i));
    auto report = Report::parse(QStringLiteral("report q {\n data main\n detail height=5 { text n 0 0 40 5 field=N }\n}"));
    velka::db::TQuery main;
    main.setDatabaseName(QStringLiteral("Data_Base"));
    // 60 to the fifth power rows to count: minutes, unless interrupted.
    main.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM T a CROSS JOIN T b CROSS JOIN T c CROSS JOIN T d CROSS JOIN T e"));
    QueryPipeline pipeline(main);
    report->setDataPipeline(QStringLiteral("main"), &pipeline);
    // A second query on the same database, opened from inside the timer while the long statement
    // is still running.
    velka::db::TQuery other;
    other.setDatabaseName(QStringLiteral("Data_Base"));
    other.setSql(QStringLiteral("SELECT COUNT(*) FROM T"));

    ReportViewer viewer;
    viewer.setReport(report.get());
    viewer.setBackgroundGeneration(true);
    int ticks = 0;
    bool waitingSeen = false;
    QString refused;
    QElapsedTimer sinceCancel;
    QTimer tick;
    tick.setInterval(10);
    // Runs only when events are handled, so the count of ticks itself proves that the window stays
    // alive. The third tick tries the forbidden query and the sixth cancels.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        // Once true it stays true, since the wait is over by the time the test checks it.
        waitingSeen = waitingSeen || viewer.waitingForDatabase();
        if (ticks == 3) {
            try {
                other.Open();
            } catch (const velka::db::EDatabaseError& e) {
                refused = QString::fromUtf8(e.what());
            }
        }
        if (ticks == 6 && !sinceCancel.isValid()) {
            sinceCancel.start();
            viewer.cancelGeneration();
        }
    });
    tick.start();
    viewer.generate();
    QElapsedTimer clock;
    clock.start();
    // Ends once the cancel has been sent and generation has stopped. The limit of 20 seconds turns
    // a hang into a failed check.
    while ((!sinceCancel.isValid() || viewer.isGenerating()) && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Stopped before the checks, so that no later tick can touch the queries or the viewer.
    tick.stop();
    // Must hold before the elapsed time is read below, as a timer that never started has no
    // meaningful value.
    ASSERT_TRUE(sinceCancel.isValid()) << "no event came through while the statement ran";
    EXPECT_FALSE(viewer.isGenerating());
    EXPECT_LT(sinceCancel.elapsed(), 5000) << "the statement was not interrupted";
    EXPECT_TRUE(waitingSeen);
    EXPECT_TRUE(viewer.generationCancelled());
    // The count is the statement's only row and it never arrived, so there is no page to show.
    EXPECT_EQ(viewer.currentPage(), nullptr);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Geração do relatório interrompida"));
    EXPECT_FALSE(refused.isEmpty()) << "a statement opened from inside the wait must be refused";
    EXPECT_FALSE(other.Active());
    // Afterwards the connection works as before.
    other.Open();
    // The 60 rows inserted above: neither the interrupted statement nor the refused one has left
    // the connection unusable.
    EXPECT_EQ(other.Fields(0).AsInteger(), 60);
}
