#pragma once
// Shared pieces of the lookup dialog tests: a small ERP database with suppliers
// and accounts, a modal driver that acts on a dialog once it is shown, and a
// sink for the errors that handlers hand to the application object.
#include "tests/support/TestFixture.h"
#include "platform/db/TDatabase.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

class QTableView;

namespace velka::db {
class TQuery;
}

namespace lookuptest {

// A column as the search compares it whatever the case and accents: in capitals,
// its accented letters without their accents.
inline QString folded(const QString& column)
{
    return QStringLiteral("TRANSLATE(Upper(") + column
        + QStringLiteral("), 'ÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ', 'AAAAAAEEEEIIIIOOOOOUUUUCNY')");
}

// The supplier rows every test sees (code, name, trade name, tax id, active flag):
//   1 ALFA MATERIAIS LTDA    / ALFA        / 1
//   2 Beta Distribuidora     / BETA        / 1
//   3 BETA SERVICOS          / Beta Serv   / 0
//   4 D'Ávila Peças          / DAVILA      / 1
//   5 Gama Ferragens         / (null)      / 1
//   6 (null)                 / SEM NOME    / 0
// and the accounts (code, description, active, financial type):
//   10 Adiantamento a Fornecedores 1 1;  11 Adiantamento de Viagem 1 1;
//   12 Aluguel 1 1;  13 Conta Inativa 0 1;  14 Outro Tipo 1 2
// Set up once for the test program (a global test environment).
class ErpFixture {
public:
    static void setUp();
    static void tearDown();
};

// Acts on `dialog` once it is shown (from inside its modal loop). If the dialog
// is still open `timeoutMs` after that, it is rejected and the test fails, so
// no test is ever left waiting.
class WhenShown {
public:
    WhenShown(QDialog& dialog, std::function<void()> action, int timeoutMs = 5000);
    ~WhenShown();
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

    bool ran() const { return m_ran; }

private:
    QDialog& m_dialog;
    std::function<void()> m_action;
    QTimer m_poll;
    QTimer m_watchdog;
    bool m_ran = false;
};

// Collects the errors handed to the application object's error handler.
struct ErrorSink {
    QStringList messages;
    ErrorSink();
    ~ErrorSink();
};

// The rows an open query has, as the given column's texts (all rows read).
QStringList columnTexts(velka::db::TQuery& query, const QString& fieldName);
// Makes `row` the grid's current row as a user's click would, once the grid
// has fetched that far (a grid fetches rows as it paints them).
void selectRow(QTableView& grid, int row);
// The grid's column titles that are shown.
QStringList shownTitles(const QTableView& grid);

} // namespace lookuptest
