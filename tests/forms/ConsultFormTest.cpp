// The consultation window: "&Localizar" taking the focus off the edited control,
// and the column-title sort of a grid over a query.
#include "controls/NumEdit.h"
#include "forms/C_Consult_Form5.h"
#include "forms/TitleSort.h"
#include "platform/db/Engine.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velka;
using namespace velka::forms;

namespace {

struct ErrorSink {
    QStringList messages;
    ErrorSink()
    {
        // The handler captures this, so the destructor has to take it out before the sink goes
        // away.
        Application::instance().setErrorHandler(
            [this](QObject*, const std::exception& e) { messages << exceptionMessage(e); });
    }
    ~ErrorSink() { Application::instance().resetErrorHandler(); }
};

void showActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    // Focus changes and focus-out events depend on the window being active, so the tests wait for
    // that before they send any input.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

TEST(TitleSortText, RewritesTheOrderingLines)
{
    struct Case {
        const char* name;
        QStringList sql;
        QString field;
        QStringList expected;
    };
    const QString where = QStringLiteral("/* Clausula WHERE */");
    const QString order = QStringLiteral("/* Clausula ORDER BY */");
    // Everything from the last ORDER BY marker on is replaced, so sorting repeatedly does not pile
    // up clauses. In the third case the last marker is indented and followed by " x"; it is still
    // recognised and written back plain, and the earlier marker with its "ORDER BY 1" stays. The
    // WHERE marker is added only when no ORDER BY marker was found.
    const Case cases[] = {
        {"no marker: three lines appended",
         {QStringLiteral("SELECT A, B"), QStringLiteral("FROM T")},
         QStringLiteral("B"),
         {QStringLiteral("SELECT A, B"), QStringLiteral("FROM T"), where, order, QStringLiteral("ORDER BY \"B\"")}},
        {"sorted again: the WHERE marker stays single",
         {QStringLiteral("SELECT A, B FROM T"), where, order, QStringLiteral("ORDER BY \"B\"")},
         QStringLiteral("A"),
         {QStringLiteral("SELECT A, B FROM T"), where, order, QStringLiteral("ORDER BY \"A\"")}},
        {"two markers: cut at the last",
         {QStringLiteral("SELECT A FROM T"), order, QStringLiteral("ORDER BY 1"), QStringLiteral("  ") + order + QStringLiteral(" x"),
          QStringLiteral("ORDER BY 2"), QStringLiteral("")},
         QStringLiteral("A"),
         {QStringLiteral("SELECT A FROM T"), order, QStringLiteral("ORDER BY 1"), order, QStringLiteral("ORDER BY \"A\"")}},
        {"a quote in the name is doubled, case kept",
         {QStringLiteral("SELECT 1 FROM DUAL")},
         QStringLiteral("Razão \"Social\""),
         {QStringLiteral("SELECT 1 FROM DUAL"), where, order, QStringLiteral("ORDER BY \"Razão \"\"Social\"\"\"")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlOrderedBy(c.sql, c.field), c.expected) << c.name;
}

namespace {

// A consultation window with a grid over a query on an in-memory database.
struct GridWindow {
    db::DbHandle handle = db::NoHandle;
    db::TDatabase database;
    db::TQuery query;
    TF_Consult_Form5 form;
    QTableView* grid = new QTableView;
    // Declared last and so destroyed first, while the query it was built on still exists.
    std::unique_ptr<db::QueryTableModel> model;

    explicit GridWindow(const QString& select)
    {
        handle = db::Engine::instance().openDatabase(QStringLiteral("SQLITE"), {});
        // The queries refer to the database by this name only, so the name and the handle must be
        // set before the first statement runs.
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setHandle(handle);
        exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME TEXT)"));
        exec(QStringLiteral("INSERT INTO T VALUES (1, 'c'), (2, 'a'), (3, 'b')"));
        query.setDatabaseName(QStringLiteral("Data_Base"));
        // The statement already ends with both markers and an ordering, so a title click has to
        // replace the last lines instead of appending to them.
        query.setSql(QStringList{select, QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                                 QStringLiteral("ORDER BY \"ID\"")});
        query.Open();
        model = std::make_unique<db::QueryTableModel>(&query);
        grid->setModel(model.get());
        (new QVBoxLayout(form.clientArea()))->addWidget(grid);
        form.bindTitleSort(grid);
        form.resize(500, 300);
        showActive(form);
    }
    ~GridWindow()
    {
        // Taken down from the outside in: the grid lets go of the model, the query closes, the
        // database gives up its handle, and only then is the connection closed.
        grid->setModel(nullptr);
        query.Close();
        database.setHandle(db::NoHandle);
        db::Engine::instance().closeDatabase(handle);
    }
    void exec(const QString& sql)
    {
        db::TQuery q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(sql);
        q.ExecSQL();
    }
    void clickTitle(int column)
    {
        QHeaderView* header = grid->horizontalHeader();
        // Aims at the middle of the title, since near the edge a header takes the press as the
        // start of a column resize. A section starting at 100 and 80 wide gives x = 140.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    QString column(int c) const
    {
        // The model can load its rows in portions, and rowCount() covers only those loaded so far.
        // All are fetched first, so the joined text stands for the whole result.
        while (model->canFetchMore({}))
            model->fetchMore({});
        QStringList values;
        for (int r = 0; r < model->rowCount(); ++r)
            values << model->index(r, c).data().toString();
        return values.join(QLatin1Char(','));
    }
};

} // namespace

TEST(TitleSort, ClickingATitleReopensTheQueryOrderedByItsField)
{
    ErrorSink sink;
    GridWindow w(QStringLiteral("SELECT ID, NOME FROM T"));
    // The names in ID order, which is how the window opens its query. This is the state that the
    // click has to change.
    EXPECT_EQ(w.column(1), QStringLiteral("c,a,b"));
    w.clickTitle(1);
    EXPECT_TRUE(w.query.Active());
    EXPECT_EQ(w.column(1), QStringLiteral("a,b,c"));
    EXPECT_EQ(w.query.SQL().last(), QStringLiteral("ORDER BY \"NOME\""));
    EXPECT_EQ(w.query.SQL().count(QStringLiteral("/* Clausula WHERE */")), 1);
    w.clickTitle(0);
    EXPECT_EQ(w.column(0), QStringLiteral("1,2,3"));
    // A null override cursor means that any busy cursor set during the reopening was taken off
    // again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(TitleSort, AFieldTheResultCannotOrderByReachesTheErrorHandlerWithTheCursorRestored)
{
    ErrorSink sink;
    // The result column of an expression carries no name the statement can order by.
    GridWindow w(QStringLiteral("SELECT ID, UPPER(NOME) FROM T"));
    // Read before the click, because the failed reopening leaves the query closed.
    const QString field = w.query.Fields(1).FieldName();
    w.clickTitle(1);
    // ASSERT stops the test here if nothing was reported; first() on an empty list would not be
    // valid.
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().contains(field, Qt::CaseInsensitive)) << qPrintable(sink.messages.first());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w.query.Active());
    EXPECT_EQ(w.query.SQL().last(), QStringLiteral("ORDER BY \"%1\"").arg(field)); // left as rewritten
}

namespace {

class LocalizaForm : public TF_Consult_Form5 {
public:
    bool ranAfterBase = false;
    void B_LocalizaClick(QObject* sender) override
    {
        TF_Consult_Form5::B_LocalizaClick(sender);
        // Reached only when the base handler returns normally, so it shows that the failing exit
        // handler did not cut the click short.
        ranAfterBase = true;
    }
};

} // namespace

TEST(Localizar, RunsTheEditedControlsExitFirstAndGoesOnWhenItFails)
{
    ErrorSink sink;
    LocalizaForm form;
    auto* code = new controls::TNumEdit;
    auto* other = new QLineEdit;
    auto* layout = new QVBoxLayout(form.clientArea());
    layout->addWidget(code);
    layout->addWidget(other);
    QStringList order;
    // The exception goes to the error handler and does not travel back into the code that moved
    // the focus, so the click can go on.
    connectGuarded(code, &controls::TNumEdit::exited, &form, [&] {
        order << QStringLiteral("exit");
        throw Exception(QStringLiteral("Empenho inexistente!!"));
    });
    connectGuarded(form.B_Localiza, &QToolButton::clicked, &form, [&](auto&&...) { order << QStringLiteral("click"); });
    showActive(form);
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("12"));
    // A QToolButton does not take the focus on a mouse click by default. The edited control's exit
    // therefore runs only because the window's own handling of the click takes the focus away.
    QTest::mouseClick(form.B_Localiza, Qt::LeftButton);
    // Only the first entry is checked: the exit has to come before this click handler, whatever
    // follows.
    EXPECT_EQ(order.first(), QStringLiteral("exit"));
    EXPECT_EQ(sink.messages, QStringList{QStringLiteral("Empenho inexistente!!")});
    EXPECT_TRUE(form.ranAfterBase);
    EXPECT_FALSE(code->hasFocus());
}

namespace {

// Pixels of the button's caption drawn in navy.
int navyPixels(QWidget* button)
{
    const QImage image = button->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits leave room for softened edges. Navy (0, 0, 128) counts, while a grey
            // never does, because its equal channels cannot be both above 90 and below 60.
            if (c.blue() > 90 && c.red() < 60 && c.green() < 60)
                ++count;
        }
    return count;
}

} // namespace

TEST(CommandButtons, ADisabledCommandLooksDisabled)
{
    TF_Consult_Form5 form;
    showActive(form);
    QToolButton* localizar = form.B_Localiza;
    ASSERT_TRUE(localizar->isEnabled());
    const QImage enabled = localizar->grab().toImage();
    // More than ten pixels are required, so a few stray ones do not pass for a caption.
    EXPECT_GT(navyPixels(localizar), 10);
    localizar->setEnabled(false);
    EXPECT_NE(localizar->grab().toImage(), enabled);
    EXPECT_EQ(navyPixels(localizar), 0);
    // Checks the colour itself, since a caption that had vanished altogether would also leave no
    // navy pixels.
    const QColor disabled = localizar->palette().color(QPalette::Disabled, QPalette::ButtonText);
    EXPECT_EQ(disabled.red(), disabled.blue()); // a grey, not the navy
    // Enabling the button again must bring the navy back, so the disabled look is not permanent.
    localizar->setEnabled(true);
    EXPECT_GT(navyPixels(localizar), 10);
}
