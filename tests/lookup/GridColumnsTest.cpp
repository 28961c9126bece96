// Lookup grids sized to their contents: no wrapping, every column as wide as
// its widest value up to a cap, the last column stretched, cut texts in full in
// their tooltips, sideways scrolling when the columns are wider than the grid.
#include "LookupTesting.h"

#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/GridColumns.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velka::lookup;

namespace {

// The room a cell's text needs: its advance plus the item's text margins.
int neededWidth(const QTableView& grid, const QString& text)
{
    return grid.fontMetrics().horizontalAdvance(text) + 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
}

QStandardItemModel* makeModel(QObject* parent, const QList<QStringList>& rows)
{
    auto* model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Razão Social"), QStringLiteral("CGC"), QStringLiteral("Código")});
    for (const QStringList& row : rows) {
        QList<QStandardItem*> items;
        for (const QString& text : row)
            items << new QStandardItem(text);
        model->appendRow(items);
    }
    return model;
}

} // namespace

TEST(GridColumns, ColumnsFitTheirWidestValueUpToACapWithoutWrapping)
{
    const QString longName = QStringLiteral("Transportes Lima do Vale Ltda (cadastro antigo)");
    const QString huge = QString(QStringLiteral("Indústria Antônio do Sul ")).repeated(8).trimmed();
    QTableView grid;
    grid.resize(540, 300);
    grid.setModel(makeModel(&grid, {{QStringLiteral("Beta"), QStringLiteral("10.021.624/0001-55"), QStringLiteral("7")},
                                    {longName, QStringLiteral("1.2"), QStringLiteral("12345")}}));
    fitColumnsToContents(&grid);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    EXPECT_FALSE(grid.wordWrap());
    const int cap = columnWidthCap(&grid);
    EXPECT_GE(grid.columnWidth(0), neededWidth(grid, longName));
    EXPECT_LE(grid.columnWidth(0), cap);
    EXPECT_GE(grid.columnWidth(1), neededWidth(grid, QStringLiteral("10.021.624/0001-55")));
    // Nothing is cut, so no tooltip.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(elidedCellToolTip(&grid, grid.model()->index(r, c)).isEmpty()) << r << ',' << c;
    // The last column takes the room left: the columns reach the grid's right edge.
    const QHeaderView* header = grid.horizontalHeader();
    EXPECT_EQ(header->sectionViewportPosition(2) + header->sectionSize(2), grid.viewport()->width());

    // The query read again with a name wider than the cap: that column stops at
    // the cap, the text is cut on screen and whole in its tooltip, and the grid
    // scrolls sideways to its last column.
    grid.resize(400, 300);
    auto* wider = makeModel(&grid, {{huge, QStringLiteral("10.021.624/0001-55"), QStringLiteral("1")}});
    static_cast<QStandardItemModel*>(grid.model())->clear();
    grid.setModel(wider);
    fitColumnsToContents(&grid);
    QTest::qWait(1);
    EXPECT_EQ(grid.columnWidth(0), cap);
    EXPECT_EQ(elidedCellToolTip(&grid, wider->index(0, 0)), huge);
    EXPECT_TRUE(elidedCellToolTip(&grid, wider->index(0, 1)).isEmpty());
    EXPECT_GE(grid.columnWidth(1), neededWidth(grid, QStringLiteral("10.021.624/0001-55")));
    EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0);
}

TEST(GridColumns, TheSupplierLookupShowsWholeNamesAndTaxIds)
{
    lookuptest::ErrorSink errors;
    TF_PesquisaGlobal5 dlg;
    const lookuptest::WhenShown driver(dlg, [&] {
        QTableView& grid = *dlg.DBGrid1;
        EXPECT_FALSE(grid.wordWrap());
        const QAbstractItemModel& model = *grid.model();
        for (int c = 0; c < model.columnCount(); ++c) {
            if (grid.isColumnHidden(c))
                continue;
            int widest = 0;
            for (int r = 0; r < model.rowCount(); ++r)
                widest = std::max(widest, neededWidth(grid, model.index(r, c).data().toString()));
            EXPECT_GE(grid.columnWidth(c), std::min(widest, columnWidthCap(&grid)))
                << model.headerData(c, Qt::Horizontal).toString().toStdString();
            for (int r = 0; r < model.rowCount(); ++r)
                EXPECT_TRUE(elidedCellToolTip(&grid, model.index(r, c)).isEmpty());
        }
        dlg.B_Cancela->click();
    });
    dlg.Open(QStringLiteral("SELECT razao_social \"Razão Social\", codigo_fornecedor \"Código\", cgc \"CGC\", "
                            "nome_fantasia \"Fantasia\" FROM VELKA_MAT.Fornecedor"),
             2, 1, 1, pgWordSearch, QString());
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}
