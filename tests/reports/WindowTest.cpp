// The report window in this process: its controls and their starting state, the
// code fields and their checks, and the runs it starts, checked on the page
// document of the preview or on the printed file.
#include "tests/reports/ReportTesting.h"

#include "controls/NumEdit.h"
#include "forms/CreateForm.h"
#include "forms/U_Preview.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/core/DateTime.h"
#include "platform/db/TQuery.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/LanguageDispatcher.h"
#include "datamodule/U_Datamodule_Library.h"
#include "datamodule/U_Funcoes.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace reportstest;
using velka::reports::TF_RelAcompanhamentoAdiantFornec;
using velka::ui::MsgIcon;

namespace {

// Drives the report window through its own widgets and checks what the user would get back. A test
// sets the controls, starts a preview or a print, and compares the texts of the resulting pages,
// taken line by line as lists of cells, with the expected rows. Lookups and the preview do their
// work inside the click or key press that opens them, so a WhenReady driver, a condition plus an
// action, is set up beforehand. Refusals are read from messages, and errors is expected to stay
// empty. The session's company, the language, the printer factory and the stored logo outlive one
// window, so a test that changes one puts it back itself.
class ReportWindow : public ReportWindowTest {};

// --- the window as it opens ---

TEST_F(ReportWindow, OpensWithTheDescribedControlsAndDefaults)
{
    TF_RelAcompanhamentoAdiantFornec& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Relatório de Acompanhamento de Adiantamentos a Fornecedores"));
    EXPECT_EQ(w.objectName(), QStringLiteral("F_RelAcompanhamentoAdiantFornec"));
    EXPECT_EQ(w.size(), QSize(465, 362));
    // isVisible() is true only if the window itself is shown too, so these three lines also prove
    // that window() hands out a window already on screen. The two hidden buttons below exist but
    // are not offered.
    EXPECT_TRUE(w.B_Visualiza->isVisible());
    EXPECT_TRUE(w.B_Imprime->isVisible());
    EXPECT_TRUE(w.B_Sair->isVisible());
    EXPECT_FALSE(w.B_Exportar->isVisible());
    EXPECT_FALSE(w.B_Envia->isVisible());

    // Captions and places, in pixels of the client area (command bar included).
    struct Control {
        QWidget* widget;
        QString caption;
        QRect place; // left, top, width (height not described: 0 skips it)
    };
    // A caption or a place left as {} is a null value and switches that comparison off for its
    // row. Input fields therefore have no caption here, and controls whose position does not
    // matter have no place.
    const Control controls[] = {
        {w.DBLookupComboBox1, {}, {93, 65, 311, 0}},
        {w.cxDateEdit1, {}, {93, 90, 113, 0}},
        {w.cxDateEdit2, {}, {231, 90, 113, 0}},
        {w.NumEdit1, {}, {93, 114, 67, 0}},
        {w.SpeedButton2, {}, {161, 113, 21, 0}},
        {w.Label3, QStringLiteral("< Todos >"), {185, 118, 0, 0}},
        {w.NumEdit2, {}, {93, 139, 67, 0}},
        {w.SpeedButton1, {}, {161, 139, 20, 0}},
        {w.Label7, QStringLiteral("< Todos >"), {185, 143, 0, 0}},
        {w.cxDateEdit3, {}, {93, 164, 113, 0}},
        {w.CheckBoxFiltraRede, QStringLiteral("Utiliza Filtro de Fornecedores em Rede"), {93, 190, 315, 0}},
        {w.GroupBox1, QStringLiteral("Adiantamentos"), {93, 209, 300, 0}},
        {w.GroupBox2, QStringLiteral("Forma do Relatório"), {93, 252, 300, 0}},
        {w.GroupBoxOrdenacao, QStringLiteral("Ordenação"), {93, 298, 300, 0}},
        {w.Label1, QStringLiteral("Empresa"), {}},
        {w.Label4, QStringLiteral("Período"), {}},
        {w.Label5, QStringLiteral(" a "), {}},
        {w.Label2, QStringLiteral("Fornecedor"), {}},
        {w.Label6, QStringLiteral("Conta Contábil"), {}},
        {w.Label8, QStringLiteral("Data Base"), {}},
        {w.cxCheckBox1, QStringLiteral("Pendentes"), {}},
        {w.cxCheckBox2, QStringLiteral("Compensados"), {}},
        {w.cxRadioButton1, QStringLiteral("Analítico"), {}},
        {w.cxRadioButton2, QStringLiteral("Sintético"), {}},
        {w.rbOrdenacaoAlfabetica, QStringLiteral("Alfabética"), {}},
        {w.rbOrdenacaoNumerica, QStringLiteral("Numérica"), {}},
    };
    // Labels, group boxes and buttons keep their text in different properties, so the caption is
    // read by the kind of widget. Check boxes and radio buttons are covered by QAbstractButton. A
    // captioned widget of some other kind would leave text empty and fail the comparison, so a new
    // kind needs its own branch.
    for (const Control& c : controls) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        if (!c.caption.isNull()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(c.widget))
                text = label->text();
            else if (auto* box = qobject_cast<QGroupBox*>(c.widget))
                text = box->title();
            else if (auto* button = qobject_cast<QAbstractButton*>(c.widget))
                text = button->text();
            EXPECT_EQ(text, c.caption);
        }
        if (!c.place.isNull()) {
            // Position is relative to a widget's parent, so mapTo converts the control's own
            // origin to the window's coordinates. A control inside a panel or group can then be
            // compared with the same pixel scale as the others.
            const QPoint at = c.widget->mapTo(&w, QPoint(0, 0));
            EXPECT_EQ(at, c.place.topLeft());
            if (c.place.width() > 0) {
                EXPECT_EQ(c.widget->width(), c.place.width());
            }
        }
        EXPECT_TRUE(c.widget->isVisible());
    }
    for (QToolButton* search : {w.SpeedButton1, w.SpeedButton2})
        EXPECT_EQ(search->toolTip(), QStringLiteral("Consulta ..."));

    // The session's company, three server dates, no supplier or account, the
    // described check boxes and radio buttons.
    EXPECT_EQ(w.DBLookupComboBox1->currentText(), QStringLiteral("( 1 ) - EMPRESA UM"));
    // The text shown and the current row of Q_Empresa are checked separately: the combo could show
    // the right company while the dataset stands on another row, and the run takes its company
    // from the row.
    EXPECT_EQ(w.Q_Empresa.FieldByName(QStringLiteral("codigo")).AsInteger(), 1);
    // The expected day comes from the server's clock, not from this machine's, which may be set to
    // another day. Only the date part is kept because the fields hold no time.
    const QDate serverDate = velka::fromDateTimeValue(velka::BuscaDataHoraServidor()).date();
    for (QDateEdit* date : {w.cxDateEdit1, w.cxDateEdit2, w.cxDateEdit3})
        EXPECT_EQ(date->date(), serverDate) << date->objectName().toStdString();
    EXPECT_TRUE(w.NumEdit1->text().isEmpty());
    EXPECT_TRUE(w.NumEdit2->text().isEmpty());
    EXPECT_FALSE(w.CheckBoxFiltraRede->isChecked());
    EXPECT_TRUE(w.cxCheckBox1->isChecked());
    EXPECT_FALSE(w.cxCheckBox2->isChecked());
    EXPECT_TRUE(w.cxRadioButton1->isChecked());
    EXPECT_FALSE(w.cxRadioButton2->isChecked());
    EXPECT_TRUE(w.rbOrdenacaoNumerica->isChecked());
    EXPECT_FALSE(w.rbOrdenacaoAlfabetica->isChecked());

    // The company list: "<Todas>" first, then the permitted companies.
    QStringList companies;
    for (int i = 0; i < w.DBLookupComboBox1->count(); ++i)
        companies << w.DBLookupComboBox1->itemText(i);
    // The whole list is compared, so a missing, extra or misplaced company fails. The order also
    // matters to other tests, which pick by index: 0 is all companies and 2 is company 2.
    EXPECT_EQ(companies, (QStringList{"<Todas>", "( 1 ) - EMPRESA UM", "( 2 ) - EMPRESA DOIS"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Checks the order twice: first as the focus chain that Qt keeps, then by sending real keys. The
// second part is needed because the chain alone does not show how date fields and radio groups
// treat Tab.
TEST_F(ReportWindow, TabOrderFollowsTheDescription)
{
    TF_RelAcompanhamentoAdiantFornec& w = window();
    const QList<QWidget*> order{w.DBLookupComboBox1, w.cxDateEdit1,     w.cxDateEdit2,      w.NumEdit1,
                                w.NumEdit2,          w.cxDateEdit3,     w.CheckBoxFiltraRede, w.cxCheckBox1,
                                w.cxCheckBox2,       w.cxRadioButton1,  w.cxRadioButton2,   w.rbOrdenacaoAlfabetica,
                                w.rbOrdenacaoNumerica};
    // One turn of the window's focus chain, from the company combo on.
    QList<QWidget*> chain{w.DBLookupComboBox1};
    // The focus chain is a ring, so the walk ends when it comes back to the combo it started from.
    // It also passes through widgets that are not Tab stops, such as labels, and these are skipped
    // by looking them up in order. A control missing from the ring makes chain shorter than order
    // and fails the comparison.
    for (QWidget* next = w.DBLookupComboBox1->nextInFocusChain(); next != w.DBLookupComboBox1;
         next = next->nextInFocusChain())
        if (order.contains(next))
            chain << next;
    EXPECT_EQ(chain, order);
    EXPECT_EQ(w.SpeedButton1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.SpeedButton2->focusPolicy(), Qt::NoFocus);

    // Enter moves on as Tab does.
    w.cxDateEdit2->setFocus();
    QTest::keyClick(w.cxDateEdit2, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.NumEdit1);

    // Each date is one stop for Tab and Shift+Tab, not one per day, month and year.
    w.DBLookupComboBox1->setFocus();
    const QList<QWidget*> forward{w.cxDateEdit1, w.cxDateEdit2, w.NumEdit1, w.NumEdit2, w.cxDateEdit3,
                                  w.CheckBoxFiltraRede};
    // The key goes to whichever widget has the focus now, so each step starts where the last one
    // ended. After six steps the focus is on CheckBoxFiltraRede, which is where the backward walk
    // below begins.
    for (QWidget* expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
    for (QWidget* expected : QList<QWidget*>{w.cxDateEdit3, w.NumEdit2}) {
        // Qt reports Shift+Tab as its own key, Key_Backtab, together with the Shift modifier.
        // Sending Key_Tab with Shift would not be the event a keyboard produces.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }

    // Each group of options is one stop, its checked option (numeric order is the
    // second of its group): Tab and Shift+Tab never land on an unchecked one.
    ASSERT_TRUE(w.cxRadioButton1->isChecked());
    // The expected stops below depend on which option is checked in each group, so both defaults
    // are required before the walk starts.
    ASSERT_TRUE(w.rbOrdenacaoNumerica->isChecked());
    w.cxCheckBox2->setFocus();
    // From cxCheckBox2 the first Tab reaches cxRadioButton1. The second passes over cxRadioButton2
    // and rbOrdenacaoAlfabetica, both unchecked, and lands on rbOrdenacaoNumerica. The walk back
    // takes the same two steps in reverse.
    for (QWidget* expected : QList<QWidget*>{w.cxRadioButton1, w.rbOrdenacaoNumerica}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
    for (QWidget* expected : QList<QWidget*>{w.cxRadioButton1, w.cxCheckBox2}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
}

// Company 3 is not among the companies listed, which have the codes 1 and 2. The session company
// has to be 3 while the second form is created and shown, and it goes back to 1 before the first
// expectation, so the tests that follow start from the usual company.
TEST_F(ReportWindow, CompanyNotInTheListLeavesTheComboEmptyOnAllCompanies)
{
    velka::DataModule_Library->SetEmpresa(3);
    auto* other = velka::forms::createForm<TF_RelAcompanhamentoAdiantFornec>();
    other->show();
    velka::DataModule_Library->SetEmpresa(1);
    // Index -1 means that no item is selected, which is different from index 0, the "<Todas>"
    // item. The filter is nevertheless 0, the code that stands for all companies.
    EXPECT_EQ(other->DBLookupComboBox1->currentIndex(), -1);
    EXPECT_TRUE(other->DBLookupComboBox1->currentText().isEmpty());
    EXPECT_EQ(other->currentFilters().codigoEmpresa, 0.0);
    // Picking a company moves the list's current row, which the run reads.
    other->DBLookupComboBox1->setCurrentIndex(2);
    EXPECT_EQ(other->currentFilters().codigoEmpresa, 2.0);
    // This form was created by the test in addition to the one from window(), so the test also has
    // to release it, through the application object.
    velka::Application::instance().free(other);
}

// --- code fields ---

TEST_F(ReportWindow, LeavingTheSupplierFieldShowsTheSupplierName)
{
    const struct {
        const char* typed;
        const char* label;
    } cases[] = {
        {"10", "MERCURIO LTDA"},
        {"99", ""}, // no such supplier: empty, no message, the code stays
        {"0", "< Todos >"},
        {"", "< Todos >"},
    };
    // The cases run one after another in the same window, so each starts with the label left by
    // the previous one. That is why "99" follows "10": the label must lose MERCURIO LTDA and not
    // merely stay empty. The field keeps exactly what was typed, so "0" is not turned into an
    // empty text although both mean all suppliers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeAndLeave(window().NumEdit1, QString::fromLatin1(c.typed));
        EXPECT_EQ(window().Label3->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(window().NumEdit1->text(), QString::fromLatin1(c.typed));
    }
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Unlike the supplier field, this one can refuse a code. A refused code gives one warning and
// takes the focus back, but the label still shows the name when the account exists: 200 shows
// CONTA DESATIVADA together with its warning, while 999 has no name to show.
TEST_F(ReportWindow, LeavingTheAccountFieldChecksTheAccount)
{
    const struct {
        const char* typed;
        const char* label;
        const char* message; // nullptr: accepted, the focus moves on
    } cases[] = {
        {"100", "ADIANTAMENTOS", nullptr},
        {"999", "", "Empenho inexistente!!"},
        {"200", "CONTA DESATIVADA", "Empenho Desativado!!"},
        {"300", "SOMENTE CONTABIL", "Empenho não ativado para Financeiro!!"},
        {"0", "< Todos >", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The recorded messages add up over the loop. Without clearing them, the second refused
        // code would be counted together with the first and the size check of 1 would fail.
        messages.clear();
        typeAndLeave(window().NumEdit2, QString::fromLatin1(c.typed));
        EXPECT_EQ(window().Label7->text(), QString::fromUtf8(c.label));
        if (c.message) {
            // Stops the test when nothing was recorded, since the lines below read the last entry
            // of the list.
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(messages.shown().back().icon, MsgIcon::Warning);
            EXPECT_EQ(QApplication::focusWidget(), window().NumEdit2) << "the focus goes back to the field";
        } else {
            EXPECT_TRUE(messages.shown().empty());
            // cxDateEdit3 is the next stop after NumEdit2 in the tab order, so the focus there
            // shows that the code was accepted and the move was not undone.
            EXPECT_EQ(QApplication::focusWidget(), window().cxDateEdit3);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ReportWindow, F3SearchesTheSupplierAndFillsTheField)
{
    // The lookup is one shared dialog reached through a global pointer, not a new one for each
    // search. It must already exist, because the driver below tests its visibility before F3 has
    // been pressed.
    velka::lookup::TF_PesquisaGlobal5* dialog = velka::lookup::F_PesquisaGlobal5;
    ASSERT_NE(dialog, nullptr);
    QString firstTitle;
    const WhenReady driver([dialog] { return dialog->isVisible(); },
              [dialog, &firstTitle] {
                  firstTitle = dialog->ComboBox1->currentText();
                  // A search that finds one row closes the dialog with it.
                  dialog->Word_Search->setText(QStringLiteral("ATLAS"));
                  dialog->B_Localiza->click();
              });
    window().NumEdit1->setFocus();
    // The search is over when this call returns: the driver has typed and chosen during the key
    // press. The title and the field can therefore be compared directly, without waiting.
    QTest::keyClick(window().NumEdit1, Qt::Key_F3);
    EXPECT_EQ(firstTitle, QStringLiteral("Razão Social"));
    EXPECT_EQ(window().NumEdit1->text(), QStringLiteral("20"));
    EXPECT_EQ(window().Label3->text(), QStringLiteral("ATLAS SA"));

    // The "all" row of the list puts 0 and the "all" caption.
    const WhenReady again([dialog] { return dialog->isVisible(); },
              [dialog] {
                  dialog->Word_Search->setText(QStringLiteral("< TODOS"));
                  dialog->B_Localiza->click();
              });
    // The button numbers run opposite to the field numbers: SpeedButton2 stands beside NumEdit1,
    // the supplier, and SpeedButton1 beside NumEdit2, the account. The button has to open the same
    // search as F3 does in the field.
    window().SpeedButton2->click();
    EXPECT_EQ(window().NumEdit1->value(), 0.0);
    EXPECT_EQ(window().Label3->text(), QStringLiteral("< Todos >"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ReportWindow, AccountSearchOffersOnlyActiveFinanceAccountsAndChecksTheChoice)
{
    velka::lookup::TF_PesquisaGlobal5* dialog = velka::lookup::F_PesquisaGlobal5;
    QStringList offered;
    const WhenReady driver([dialog] { return dialog->isVisible(); },
              [dialog, &offered] {
                  // Reads the rows before a search text is entered, so offered holds the complete
                  // list and not a search result. Accounts 200 and 300 exist, as the account field
                  // test shows by their names, but they must be absent here because the field
                  // would refuse them. The list has no row for all accounts either.
                  for (dialog->Query->First(); !dialog->Query->Eof(); dialog->Query->Next())
                      offered << dialog->Query->Fields(0).AsString();
                  dialog->Word_Search->setText(QStringLiteral("ADIANT"));
                  dialog->B_Localiza->click();
              });
    window().NumEdit2->setFocus();
    // F3 together with Shift must open the search as well. The text ADIANT matches one row, which
    // closes the dialog and puts code 100 in the field.
    QTest::keyClick(window().NumEdit2, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(offered, QStringList{QStringLiteral("ADIANTAMENTOS")});
    EXPECT_EQ(window().NumEdit2->text(), QStringLiteral("100"));
    EXPECT_EQ(window().Label7->text(), QStringLiteral("ADIANTAMENTOS"));
}

// --- runs refused ---

TEST_F(ReportWindow, FinalDateBeforeInitialDateIsRefusedBeforeAnyQuery)
{
    setFixturePeriod();
    window().cxDateEdit1->setDate(QDate(2024, 3, 31));
    window().cxDateEdit2->setDate(QDate(2024, 3, 1));
    const auto pages = previewPages();
    EXPECT_TRUE(pages.empty()) << "no preview";
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), QStringLiteral("A data inicial não pode ser maior que a final!"));
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Warning);
    // An unbound parameter shows that the refusal came before the statement was prepared for a
    // run. This holds as evidence only because no report has run in this window yet; an accepted
    // run placed above it would bind the parameter and spoil the check.
    EXPECT_FALSE(window().Q_Relatorio.ParamByName(QStringLiteral("data_inicial")).Bound())
        << "the statement was not touched";
    messages.clear();

    // Equal dates are a period of one day.
    window().cxDateEdit1->setDate(QDate(2024, 3, 5));
    // The refusal applies only when the initial date is strictly later. With 05/03/2024 in both
    // fields the run must go ahead and find AD-101, which is dated that very day, so both ends of
    // the period are included.
    window().cxDateEdit2->setDate(QDate(2024, 3, 5));
    const auto oneDay = previewPages();
    EXPECT_FALSE(oneDay.empty());
    EXPECT_FALSE(lineWith(allLines(oneDay), QStringLiteral("AD-101")).isEmpty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ReportWindow, RunWithAnAccountThatFailsItsCheckShowsOnlyTheCheckMessage)
{
    setFixturePeriod();
    window().NumEdit2->setFocus();
    // The code is typed without leaving the field, so its check has not run when the preview is
    // requested. Using typeAndLeave here would show the warning earlier and miss the case being
    // tested.
    QTest::keyClicks(window().NumEdit2, QStringLiteral("200"));
    // The click guard leaves the field: its message is the only answer, no report runs.
    const auto pages = previewPages();
    EXPECT_TRUE(pages.empty());
    // Exactly one message is required: the check must not answer twice, once for leaving the field
    // and once for the click, and no second text may come from the report.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), QStringLiteral("Empenho Desativado!!"));
    EXPECT_EQ(QApplication::focusWidget(), window().NumEdit2);
    EXPECT_FALSE(window().Q_Relatorio.Active());

    // Once corrected the run goes ahead.
    messages.clear();
    typeAndLeave(window().NumEdit2, QStringLiteral("100"));
    const auto corrected = previewPages();
    EXPECT_FALSE(corrected.empty());
    EXPECT_EQ(lineWith(allLines(corrected), QStringLiteral("Conta Contábil:")),
              (QStringList{"Conta Contábil:", "( 100 ) - ADIANTAMENTOS"}));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// --- the analytic report ---

TEST_F(ReportWindow, AnalyticPreviewPrintsGroupsDocumentsAndTotals)
{
    setFixturePeriod();
    // A new window has only the pending box checked. Supplier 20 is settled and appears only with
    // the compensated box checked too, so the totals expected below need both.
    window().cxCheckBox2->setChecked(true); // pending and compensated
    const auto pages = previewPages();
    ASSERT_EQ(pages.size(), 1u);
    const auto lines = allLines(pages);

    // Header: title, filters' captions, the report code, the two check boxes.
    EXPECT_FALSE(lineWith(lines, QStringLiteral("Acompanhamento de Adiantamento a Fornecedores - Analítico")).isEmpty());
    EXPECT_EQ(lineWith(lines, QStringLiteral("Empresa:")), (QStringList{"Empresa:", "( 1 ) - EMPRESA UM"}));
    EXPECT_EQ(lineWith(lines, QStringLiteral("< TODOS >")), (QStringList{"Fornecedor:", "< TODOS >"}));
    EXPECT_EQ(lineWith(lines, QStringLiteral("Conta Contábil:")), (QStringList{"Conta Contábil:", "< TODAS >"}));
    EXPECT_EQ(lineWith(lines, QStringLiteral("Período:")), (QStringList{"Período:", "01/03/2024", " a ", "31/03/2024"}));
    EXPECT_EQ(lineWith(lines, QStringLiteral("Data Base:")), (QStringList{"Data Base:", "30/04/2024", "FIN081"}));
    int checked = 0;
    for (const auto& item : pages[0].items)
        if (const auto* check = std::get_if<velka::report::CheckItem>(&item))
            checked += check->checked ? 1 : 0;
    // Check boxes are items of their own on the page and carry no text, so the lines cannot show
    // them. They are counted from the page's items instead.
    EXPECT_EQ(checked, 2);

    // Supplier 10: three advances, their documents beside and below them, the
    // totals with the compensated and reimbursed sums taken once (the maximum of
    // the supplier-wide sums, not their sum over the rows).
    const auto mercurio = linesBetween(lines, QStringLiteral("10 - MERCURIO LTDA"), QStringLiteral("20 - ATLAS SA"));
    // Blank cells are left out of a line, so a cell's index is not its column: the second line of
    // an advance starts with the amount taken off it. For AD-101 that is 1.000,00 - 400,00 =
    // 600,00, for AD-102 500,00 - 300,00 = 200,00 and for AD-103 200,00 - 100,00 = 100,00. The
    // total agrees: 400,00 + 100,00 compensated, 300,00 reimbursed, and 1.700,00 - 500,00 - 300,00
    // = 900,00.
    const std::vector<QStringList> expectedMercurio{
        {"Fornecedor:", "10 - MERCURIO LTDA"},
        {"Empresa", "Chave", "Número Título", "Data", "Adiantamento", "Compensado", "Ressarcido", "Saldo", "Tit/Docto",
         "Data", "Valor"},
        {"1", "101", "AD-101", "05/03/2024", "1.000,00", "1.000,00", "TIT - AD-101", "05/03/2024", "1.000,00"},
        {"400,00", "600,00", "NF - 9001", "10/03/2024", "600,00"},
        {"1", "102", "AD-102", "06/03/2024", "500,00", "500,00", "TIT - AD-102", "06/03/2024", "500,00"},
        {"300,00", "200,00", "TIT - RC-602", "15/03/2024", "300,00"},
        {"1", "103", "AD-103", "07/03/2024", "200,00", "200,00", "TIT - AD-103", "07/03/2024", "200,00"},
        {"100,00", "100,00", "NF - 9003", "12/03/2024", "100,00"},
        {"Total:", "1.700,00", "500,00", "300,00", "900,00"},
    };
    EXPECT_EQ(mercurio, expectedMercurio);

    // Supplier 20: settled beyond its value; the negative balance in parentheses
    // in the total and with a minus in the document line; nothing reimbursed: blank.
    EXPECT_EQ(lineWith(lines, QStringLiteral("NF - 9111")),
              (QStringList{"700,00", "-200,00", "NF - 9111", "18/03/2024", "700,00"}));
    const auto atlas = linesBetween(lines, QStringLiteral("20 - ATLAS SA"), QStringLiteral("30 - ZENITE ME"));
    ASSERT_FALSE(atlas.empty());
    // 500,00 - 700,00 gives -200,00. The reimbursed column is blank, so the line has four cells
    // and not five.
    EXPECT_EQ(atlas.back(), (QStringList{"Total:", "500,00", "700,00", "(200,00)"}));

    // Supplier 30: no document at all; zero compensated and reimbursed print blank.
    const auto zenite = linesBetween(lines, QStringLiteral("30 - ZENITE ME"), QStringLiteral("TOTAL"));
    ASSERT_FALSE(zenite.empty());
    EXPECT_EQ(zenite.back(), (QStringList{"Total:", "250,00", "250,00"}));

    // Grand totals and the page footer.
    EXPECT_EQ(lineWith(lines, QStringLiteral("TOTAL")), (QStringList{"TOTAL", "2.450,00", "1.200,00", "300,00", "950,00"}));
    const QStringList footer = lineWith(lines, QStringLiteral("TAVROLIN Software"));
    // The size is required before cells are read by index. Cell 3, after the issue caption, is
    // left unchecked because its value depends on when the test runs.
    ASSERT_EQ(footer.size(), 6);
    EXPECT_EQ(footer[1], QStringLiteral("Usuário: TESTE"));
    EXPECT_EQ(footer[2], QStringLiteral("Emissâo:"));
    EXPECT_EQ(footer[4], QStringLiteral("Página:"));
    EXPECT_EQ(footer[5], QStringLiteral("1"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ReportWindow, DefaultRunListsPendingAdvancesOnlyAndMarksTheHeader)
{
    setFixturePeriod();
    const auto pages = previewPages();
    ASSERT_FALSE(pages.empty());
    const auto lines = allLines(pages);
    EXPECT_TRUE(lineWith(lines, QStringLiteral("20 - ATLAS SA")).isEmpty()) << "settled advances are left out";
    // Without supplier 20 the sums are 1.700,00 + 250,00 = 1.950,00 advanced and 900,00 + 250,00 =
    // 1.150,00 open. The compensated 500,00 belongs to supplier 10, whose advances are partly
    // settled and still pending.
    EXPECT_EQ(lineWith(lines, QStringLiteral("TOTAL")), (QStringList{"TOTAL", "1.950,00", "500,00", "300,00", "1.150,00"}));
    std::vector<bool> checks;
    for (const auto& item : pages[0].items)
        if (const auto* check = std::get_if<velka::report::CheckItem>(&item))
            checks.push_back(check->checked);
    // The values are kept in the order of the page's items, so this also tells which box is
    // marked: the first one, pending, and not the second. A count alone would accept them swapped.
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));

    // Neither kind of advance: an empty report, no message.
    window().cxCheckBox1->setChecked(false);
    const auto empty = allLines(previewPages());
    EXPECT_TRUE(lineWith(empty, QStringLiteral("Total:")).isEmpty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ReportWindow, SwitchingTheOrderBetweenRunsReordersTheSuppliers)
{
    setFixturePeriod();
    window().cxCheckBox2->setChecked(true);
    auto supplierOrder = [this] {
        QStringList order;
        for (const QStringList& line : allLines(previewPages()))
            if (line.size() == 2 && line[0] == QLatin1String("Fornecedor:") && line[1] != QLatin1String("< TODOS >"))
                order << line[1];
        return order;
    };
    EXPECT_EQ(supplierOrder(), (QStringList{"10 - MERCURIO LTDA", "20 - ATLAS SA", "30 - ZENITE ME"}));
    window().rbOrdenacaoAlfabetica->setChecked(true);
    EXPECT_EQ(supplierOrder(), (QStringList{"20 - ATLAS SA", "10 - MERCURIO LTDA", "30 - ZENITE ME"}));
    window().rbOrdenacaoNumerica->setChecked(true);
    // Going back to numeric order proves that the alphabetical run left nothing behind in the
    // statement or the report.
    EXPECT_EQ(supplierOrder(), (QStringList{"10 - MERCURIO LTDA", "20 - ATLAS SA", "30 - ZENITE ME"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ReportWindow, LogoIsReadOncePerWindowAndTheUserEveryRun)
{
    // Stores a picture of one colour as the company's logo, written into the statement as a
    // hexadecimal literal. PNG keeps colours exactly, so any pixel read back later can be compared
    // with the colour that was set.
    auto setLogo = [](Qt::GlobalColor color) {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(color);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        fixture().exec(QStringLiteral("UPDATE VELKA_FIS.EMPRESA SET LOGOTIPO = X'%1' WHERE CODIGO_EMPRESA = 1")
                           .arg(QString::fromLatin1(png.toHex())));
    };
    // Takes the first image on the first page. With no image there, the invalid colour returned
    // equals neither red nor blue, so the comparison fails instead of passing by chance.
    auto logoColor = [](const std::vector<velka::report::Page>& pages) -> QColor {
        for (const auto& item : pages.at(0).items)
            if (const auto* image = std::get_if<velka::report::ImageItem>(&item))
                return image->image.pixelColor(0, 0);
        return {};
    };
    setFixturePeriod();
    // The logo must be stored before the first preview, since that run is the one that reads it
    // for the analytic report. From then on ppImage2 has tag 1.
    setLogo(Qt::red);
    EXPECT_EQ(logoColor(previewPages()), QColor(Qt::red));
    EXPECT_EQ(window().ppReport1->element<velka::report::Image>(QStringLiteral("ppImage2")).tag(), 1);
    // The logo changes in the database; this window keeps the picture it read.
    setLogo(Qt::blue);
    EXPECT_EQ(logoColor(previewPages()), QColor(Qt::red));
    // The synthetic report's image reads it for itself.
    window().cxRadioButton2->setChecked(true);
    // Blue was stored before this run, so the synthetic report cannot have reused the red picture
    // held by the analytic one.
    EXPECT_EQ(logoColor(previewPages()), QColor(Qt::blue));
    // The row belongs to the database, not to the window, so the logo is cleared to keep it out of
    // later reports.
    fixture().exec(QStringLiteral("UPDATE VELKA_FIS.EMPRESA SET LOGOTIPO = NULL WHERE CODIGO_EMPRESA = 1"));
}

// --- the synthetic report ---

TEST_F(ReportWindow, SyntheticPreviewPrintsOneLinePerSupplierWithShareAndTotals)
{
    setFixturePeriod();
    window().cxCheckBox2->setChecked(true);
    window().cxRadioButton2->setChecked(true);
    const auto pages = previewPages();
    ASSERT_EQ(pages.size(), 1u);
    const auto lines = allLines(pages);
    EXPECT_FALSE(lineWith(lines, QStringLiteral("Acompanhamento de Adiantamento a Fornecedores - Sintético")).isEmpty());
    EXPECT_TRUE(lineWith(lines, QStringLiteral("Data Base:")).isEmpty()) << "the synthetic header has no base date";
    EXPECT_EQ(lineWith(lines, QStringLiteral("Período:")), (QStringList{"Período:", "01/03/2024", " a ", "31/03/2024"}));
    EXPECT_FALSE(lineWith(lines, QStringLiteral("FIN081")).isEmpty());
    const auto body = linesBetween(lines, QStringLiteral(" % "), QStringLiteral("TAVROLIN Software"));
    // The share is the supplier's part of the total advanced: 1.700,00 / 2.450,00 = 69,39 %,
    // 500,00 / 2.450,00 = 20,41 % and 250,00 / 2.450,00 = 10,20 %. Formats differ from the
    // analytic report: zero prints as 0,00 instead of blank, and the negative balance has a minus
    // instead of parentheses.
    const std::vector<QStringList> expected{
        {"Fornecedor", "Total", " % ", "Compensado", "Ressarcido", "Saldo"},
        {"10 - MERCURIO LTDA", "1.700,00", "69,39 %", "500,00", "300,00", "900,00"},
        {"20 - ATLAS SA", "500,00", "20,41 %", "700,00", "0,00", "-200,00"},
        {"30 - ZENITE ME", "250,00", "10,20 %", "0,00", "0,00", "250,00"},
        {"TOTAL", "2.450,00", "100,00 %", "1.200,00", "300,00", "950,00"},
    };
    EXPECT_EQ(body, expected);

    // Every company: a supplier present in two companies has two lines.
    window().DBLookupComboBox1->setCurrentIndex(0);
    const auto all = allLines(previewPages());
    EXPECT_EQ(lineWith(all, QStringLiteral("Empresa:")), (QStringList{"Empresa:", "< TODAS >"}));
    int mercurioLines = 0;
    for (const QStringList& line : all)
        mercurioLines += line.value(0) == QLatin1String("10 - MERCURIO LTDA") ? 1 : 0;
    // Lines are counted by their first cell. value(0) gives an empty text for a line without
    // cells, where an index would be out of range.
    EXPECT_EQ(mercurioLines, 2);
    EXPECT_EQ(lineWith(all, QStringLiteral("TOTAL")).value(2), QStringLiteral("100,00 %"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The preview of the synthetic report offers the other forms; the aging one
// shows its rows and then a page of charts in the session's language.
TEST_F(ReportWindow, PreviewSwitchesToTheAgingFormInTheSessionLanguage)
{
    velka::ui::LanguageDispatcher* dispatcher = velka::DataModule_Library->siLangDispatcher_Main;
    dispatcher->setActiveLanguage(3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    setFixturePeriod();
    window().cxRadioButton2->setChecked(true);
    const auto preview = [] { return qobject_cast<velka::forms::TF_Preview*>(QApplication::activeModalWidget()); };
    // Looks the preview up afresh on each poll, since it does not exist until the click below
    // creates it. The null test has to come first; the viewer's pages are read only after the
    // layout is complete and the page count is known.
    const auto laidOut = [&] { return preview() && preview()->executed() && preview()->ppViewer1->pageCountKnown(); };
    QStringList forms;
    int chosen = -1;
    std::vector<velka::report::Page> pages;
    const WhenReady driver(laidOut, [&] {
        QComboBox* choice = preview()->formChoice;
        ASSERT_TRUE(choice);
        for (int i = 0; i < choice->count(); ++i)
            forms << choice->itemText(i);
        chosen = choice->currentIndex();
        choice->setCurrentIndex(2);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user. The signal is sent by hand so that the preview reacts as it would to a click.
        emit choice->activated(2);
        // The chosen form has to be laid out before its pages can be read, so the count is awaited
        // again, for at most 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview()->ppViewer1->pageCountKnown(); }, 20000));
        // Pages are numbered from 1 and a null pointer ends the loop. They are copied because the
        // preview is closed right afterwards, while the expectations still need them.
        for (int n = 1; const velka::report::Page* page = preview()->ppViewer1->page(n); ++n)
            pages.push_back(*page);
        preview()->close();
    });
    window().B_Visualiza->click();
    // Goes back to Portuguese before any expectation, so that a failed ASSERT below cannot leave
    // the session in English for the next test.
    dispatcher->setActiveLanguage(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

    EXPECT_EQ(forms, (QStringList{"Detailed", "Summary", "Aging"}));
    // The preview starts on the form that was run: index 1 is the summary, chosen with
    // cxRadioButton2. Index 2, picked by the driver, is the aging form.
    EXPECT_EQ(chosen, 1);
    ASSERT_EQ(pages.size(), 2u);
    const auto rows = allLines({pages.front()});
    EXPECT_FALSE(lineWith(rows, QStringLiteral("Acompanhamento de Adiantamento a Fornecedores - Idade dos Saldos")).isEmpty());
    EXPECT_FALSE(lineWith(rows, QStringLiteral("Over 180 days")).isEmpty());
    const QStringList charts = pages.back().texts();
    for (const char* text : {"Open balance by days outstanding", "The ten suppliers with the largest open balance",
                             "0 to 30 days", "31 to 60 days", "10 - MERCURIO LTDA", "30 - ZENITE ME"})
        EXPECT_TRUE(charts.contains(QString::fromUtf8(text))) << text;
    // The bars are drawn as rectangles: five in the legend, and the bars' segments.
    int rects = 0;
    for (const auto& item : pages.back().items)
        rects += std::holds_alternative<velka::report::RectItem>(item) ? 1 : 0;
    // Five legend rectangles are certain, while the number of bar segments follows the data. Hence
    // a lower bound, with at least two segments.
    EXPECT_GE(rects, 5 + 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// --- captions ---

TEST_F(ReportWindow, CaptionsSwitchLanguageAndNamesStay)
{
    velka::ui::LanguageDispatcher* dispatcher = velka::DataModule_Library->siLangDispatcher_Main;
    // Gives the supplier label a name from the database while the account label keeps its caption.
    // After each switch, Label7 must be translated and Label3 must not.
    typeAndLeave(window().NumEdit1, QStringLiteral("10"));
    const struct {
        int language;
        const char* title;
        const char* preview;
        const char* account;
        const char* pending;
        const char* all;
    } cases[] = {
        {3, "Supplier Advance Tracking Report", "Pre&view", "Ledger Account", "Pending", "< All >"},
        {2, "Informe de Seguimiento de Anticipos a Proveedores", "&Visualizar", "Cuenta Contable", "Pendientes",
         "< Todos >"},
        {1, "Relatório de Acompanhamento de Adiantamentos a Fornecedores", "&Visualiza", "Conta Contábil",
         "Pendentes", "< Todos >"},
    };
    // Portuguese comes last in the table, so the loop itself returns the session to language 1. A
    // case added after it would leave its language to the tests that follow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher->setActiveLanguage(c.language);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange); // Qt posts the change to each window
        EXPECT_EQ(window().windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window().B_Visualiza->text(), QString::fromUtf8(c.preview));
        EXPECT_EQ(window().Label6->text(), QString::fromUtf8(c.account));
        EXPECT_EQ(window().cxCheckBox1->text(), QString::fromUtf8(c.pending));
        EXPECT_EQ(window().Label3->text(), QStringLiteral("MERCURIO LTDA")) << "a name is data, not a caption";
        EXPECT_EQ(window().Label7->text(), QString::fromUtf8(c.all));
    }
    // The check boxes keep their state through a language change.
    EXPECT_TRUE(window().cxCheckBox1->isChecked());
}

// --- printing ---

TEST_F(ReportWindow, PrintGoesStraightToThePrinter)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("printed.pdf"));
    // Replaces the printer with one that writes a PDF file, so no real printer is needed. The path
    // is captured by value, and the caller takes over ownership of the printer returned.
    velka::report::PrinterDevice::setPrinterFactory([target] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(target);
        return printer;
    });
    // With the print dialog on, the click below would wait for an answer that nobody gives here.
    window().ppReport1->setShowPrintDialog(false);
    setFixturePeriod();
    window().cxCheckBox2->setChecked(true);
    window().B_Imprime->click();
    // An empty function removes the replacement. This is done before the expectations, because a
    // failed ASSERT leaves the test at once and would otherwise keep the factory in place.
    velka::report::PrinterDevice::setPrinterFactory({});

    EXPECT_EQ(window().ppReport1->deviceType(), velka::report::DeviceType::Printer);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no preview";
    ASSERT_TRUE(QFileInfo::exists(target));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), target, QStringLiteral("-")});
    // Needs the pdftotext program on the machine. The wait fails if it cannot be started or takes
    // more than 30 seconds; the final "-" argument sends the text to standard output, where it is
    // read.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* expected : {"Acompanhamento de Adiantamento a Fornecedores - Analítico", "20 - ATLAS SA",
                                 "NF - 9111", "(200,00)", "2.450,00", "FIN081", "Usuário: TESTE"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
