/*
 * Runs the supplier advance report from a window: the controls are read into one ReportFilters
 * value, checked, and used to prepare the reports for preview or printing. FormShow opens the
 * company query and fills the combo from it; after that the query's current row is the chosen
 * company, and currentFilters reads the code from that row, not from the combo. The two code
 * fields look up a name when they are left, and the result of the last account check is kept so
 * that a run can reuse it. Control positions are remembered as designed, and the layout is
 * computed from them again after a change of language.
 */
#include "reports/U_RelAcompanhamentoAdiantFornec.h"

#include "controls/NumEdit.h"
#include "forms/C_Global_Form5.h"
#include "forms/U_Preview.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/LibraryState.h"
#include "platform/ui/MessageBoxes.h"
#include "datamodule/U_Funcoes.h"
#include "reports/AccountCheck.h"

#include "ui_U_RelAcompanhamentoAdiantFornec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace velka::reports {

TF_RelAcompanhamentoAdiantFornec* F_RelAcompanhamentoAdiantFornec = nullptr;

namespace {

// The client area of the window as its description measures it, command bar included.
constexpr int kClientWidth = 465;
constexpr int kClientHeight = 362;
constexpr int kVirtualKeyF3 = Qt::Key_F3;

QString allCaption()
{
    return QCoreApplication::translate("TF_RelAcompanhamentoAdiantFornec", "< Todos >");
}

} // namespace

TF_RelAcompanhamentoAdiantFornec::TF_RelAcompanhamentoAdiantFornec(QWidget* parent)
    : TF_Print_Form5(parent)
    , m_ui(std::make_unique<Ui::TF_RelAcompanhamentoAdiantFornec>())
{
    // The designed pixel positions assume the design font.
    setFont(forms::designFont());
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("F_RelAcompanhamentoAdiantFornec"));

    // These members are plain pointers to the widgets setupUi created, under the names the
    // handlers use. Qt's parent-child tree owns them, so they must not be deleted here.
    Label1 = m_ui->Label1;
    DBLookupComboBox1 = m_ui->DBLookupComboBox1;
    Label4 = m_ui->Label4;
    cxDateEdit1 = m_ui->cxDateEdit1;
    Label5 = m_ui->Label5;
    cxDateEdit2 = m_ui->cxDateEdit2;
    Label2 = m_ui->Label2;
    NumEdit1 = m_ui->NumEdit1;
    SpeedButton2 = m_ui->SpeedButton2;
    Label3 = m_ui->Label3;
    Label6 = m_ui->Label6;
    NumEdit2 = m_ui->NumEdit2;
    SpeedButton1 = m_ui->SpeedButton1;
    Label7 = m_ui->Label7;
    Label8 = m_ui->Label8;
    cxDateEdit3 = m_ui->cxDateEdit3;
    CheckBoxFiltraRede = m_ui->CheckBoxFiltraRede;
    GroupBox1 = m_ui->GroupBox1;
    cxCheckBox1 = m_ui->cxCheckBox1;
    cxCheckBox2 = m_ui->cxCheckBox2;
    GroupBox2 = m_ui->GroupBox2;
    cxRadioButton1 = m_ui->cxRadioButton1;
    cxRadioButton2 = m_ui->cxRadioButton2;
    GroupBoxOrdenacao = m_ui->GroupBoxOrdenacao;
    rbOrdenacaoAlfabetica = m_ui->rbOrdenacaoAlfabetica;
    rbOrdenacaoNumerica = m_ui->rbOrdenacaoNumerica;

    // The description places the controls in the whole client area; they live
    // below the inherited command bar.
    const int barHeight = Panel_ToolBar->maximumHeight();
    QWidget* area = clientArea();
    area->setFixedSize(kClientWidth, kClientHeight - barHeight);
    const QList<QWidget*> controls{Label1,  DBLookupComboBox1, Label4,      cxDateEdit1,  Label5,
                                   cxDateEdit2, Label2,        NumEdit1,    SpeedButton2, Label3,
                                   Label6,  NumEdit2,          SpeedButton1, Label7,      Label8,
                                   cxDateEdit3, CheckBoxFiltraRede, GroupBox1, GroupBox2, GroupBoxOrdenacao};
    for (QWidget* control : controls) {
        // The position is read before setParent, which moves a widget to (0, 0) of its new parent
        // and hides it; hence the move and the show that follow. Under a bar 40 pixels high, a
        // control designed at y = 100 lands at y = 60 of the area.
        const QPoint at = control->pos() - QPoint(0, barHeight);
        control->setParent(area);
        control->move(at);
        control->show();
        m_designPlaces.emplace_back(control, control->geometry());
    }
    // Needs the places recorded in the loop above, so it cannot run earlier.
    fitLabelColumn();
    // Tab order of the focusable controls (the search buttons take no focus).
    const QList<QWidget*> tabOrder{DBLookupComboBox1, cxDateEdit1, cxDateEdit2, NumEdit1, NumEdit2,
                                   cxDateEdit3, CheckBoxFiltraRede, cxCheckBox1, cxCheckBox2, cxRadioButton1,
                                   cxRadioButton2, rbOrdenacaoAlfabetica, rbOrdenacaoNumerica};
    // setTabOrder links two widgets at a time, so the pairs overlap to form one chain.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The code fields start empty (value 0).
    NumEdit1->clear();
    NumEdit2->clear();

    const QIcon glyph = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    SpeedButton1->setIcon(glyph);
    SpeedButton2->setIcon(glyph);

    connectGuarded(NumEdit1, &controls::TNumEdit::exited, this, [this] { NumEdit1Exit(NumEdit1); });
    connectGuarded(NumEdit2, &controls::TNumEdit::exited, this, [this] { NumEdit2Exit(NumEdit2); });
    connectGuarded(NumEdit1, &controls::TNumEdit::keyDown, this,
                   [this](int key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(NumEdit1, key, shift); });
    connectGuarded(NumEdit2, &controls::TNumEdit::keyDown, this,
                   [this](int key, Qt::KeyboardModifiers shift) { NumEdit2KeyDown(NumEdit2, key, shift); });
    connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this](bool) { SpeedButton2Click(SpeedButton2); });
    connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(SpeedButton1); });
    // The combo's selection is Q_Empresa's current row.
    connectGuarded(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Combo indexes count from 0 and record numbers from 1, so index 0 selects row 1. Index
        // -1, no selection, leaves the query on its present row.
        if (index >= 0 && Q_Empresa.Active())
            Q_Empresa.setRecNo(index + 1);
    });
    // "&Imprime" runs the same handler as "&Visualiza"; the sender tells them apart.
    bindClick(B_Imprime, [this](QObject* sender) { B_VisualizaClick(sender); });
}

TF_RelAcompanhamentoAdiantFornec::~TF_RelAcompanhamentoAdiantFornec()
{
    // Cleared only when it points to this window, so that destroying another instance leaves it
    // alone.
    if (F_RelAcompanhamentoAdiantFornec == this)
        F_RelAcompanhamentoAdiantFornec = nullptr;
}

QString TF_RelAcompanhamentoAdiantFornec::supplierLookupSql()
{
    // The added row carries code 0, the value the filters take as every supplier. Choosing it puts
    // 0 in the field, and NumEdit1Exit then shows the "all" caption.
    return QStringLiteral("SELECT razao_social \"Razão Social\", codigo_fornecedor \"Código\", cgc \"CGC\", "
                          "nome_fantasia \"Fantasia\" FROM VELKA_MAT.Fornecedor  union all Select '< Todos >' "
                          "\"Razão Social\", 0 \"Código\", null \"CGC\", null \"Fantasia\" from dual");
}

QString TF_RelAcompanhamentoAdiantFornec::accountLookupSql()
{
    // Unlike the supplier search, this one has no row for "all": every account is chosen by
    // leaving the field empty or at 0. Only active accounts with tipo_empenho_financeiro = 1 are
    // listed.
    return QStringLiteral("SELECT descricao \"Descrição\",        codigo_empenho \"Código\"   FROM VELKA_GER.empenho  "
                          "WHERE ativo = 1    And tipo_empenho_financeiro = 1 ");
}

ReportFilters TF_RelAcompanhamentoAdiantFornec::currentFilters()
{
    ReportFilters filters;
    // The query has to be open and on the chosen row. With nothing selected in the combo this is
    // the row fillCompanyCombo left it on.
    filters.codigoEmpresa = Q_Empresa.FieldByName(QStringLiteral("codigo")).AsFloat();
    filters.codigoFornecedor = NumEdit1->value();
    filters.empenho = NumEdit2->value();
    filters.dataInicial = cxDateEdit1->date();
    filters.dataFinal = cxDateEdit2->date();
    filters.dataBase = cxDateEdit3->date();
    filters.filtraRede = CheckBoxFiltraRede->isChecked();
    filters.pendentes = cxCheckBox1->isChecked();
    filters.compensados = cxCheckBox2->isChecked();
    // The window has two form buttons, so Aging never comes from here; B_VisualizaClick sets it
    // itself for the preview.
    filters.forma = cxRadioButton1->isChecked() ? ReportForm::Analitico : ReportForm::Sintetico;
    filters.ordem = rbOrdenacaoNumerica->isChecked() ? ReportOrder::Numerica : ReportOrder::Alfabetica;
    return filters;
}

void TF_RelAcompanhamentoAdiantFornec::FormShow(QObject* sender)
{
    TF_Print_Form5::FormShow(sender);
    // The query must be open before the combo is filled, since fillCompanyCombo walks its rows.
    Q_Empresa.Open();
    fillCompanyCombo();
    // Each date field reads the server's clock for itself.
    for (QDateEdit* field : {cxDateEdit1, cxDateEdit2, cxDateEdit3})
        field->setDate(fromDateTimeValue(BuscaDataHoraServidor()).date());
}

void TF_RelAcompanhamentoAdiantFornec::fillCompanyCombo()
{
    // Clearing, adding items and setting the index can emit currentIndexChanged, whose handler
    // would move the query while it is being walked. With the signals blocked, this method must
    // place the query on the right row itself.
    const QSignalBlocker block(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    // Items are added in row order, which is what lets the index handler translate item i to row i
    // + 1.
    for (Q_Empresa.First(); !Q_Empresa.Eof(); Q_Empresa.Next())
        DBLookupComboBox1->addItem(Q_Empresa.FieldByName(QStringLiteral("razao_social")).AsString(),
                                   Q_Empresa.FieldByName(QStringLiteral("codigo")).AsVariant());
    // The current company; when the list lacks it the combo shows nothing and
    // the list stays on its first row, "<Todas>".
    const QVariant atual = BuscaEmpresaAtual();
    if (!atual.isNull() && Q_Empresa.Locate(QStringLiteral("CODIGO"), atual)) {
        // Locate has already moved the query to the company's row, so only the combo has to
        // follow: row 3 is item 2.
        DBLookupComboBox1->setCurrentIndex(Q_Empresa.RecNo() - 1);
    } else {
        DBLookupComboBox1->setCurrentIndex(-1);
        // The walk above left the query at its end; without this step currentFilters would not
        // read the first row.
        Q_Empresa.First();
    }
}

// --- supplier ---

void TF_RelAcompanhamentoAdiantFornec::NumEdit1Exit(QObject*)
{
    const double codigo = NumEdit1->value();
    if (codigo == 0) {
        showAll(Label3);
        return;
    }
    // A code that names no supplier leaves the label empty, without a message.
    const QVariant nome = BuscaValorCampo(QStringLiteral("VELKA_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"),
                                          QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigo);
    showName(Label3, nome.isNull() ? QString() : nome.toString());
}

void TF_RelAcompanhamentoAdiantFornec::NumEdit1KeyDown(QObject*, int key, Qt::KeyboardModifiers)
{
    if (key == kVirtualKeyF3)
        SpeedButton2->click();
}

void TF_RelAcompanhamentoAdiantFornec::SpeedButton2Click(QObject*)
{
    // The focus goes to the code field before the search opens, so that the field's exit handling
    // still applies when the user moves on.
    NumEdit1->setFocus();
    const QVariant codigo = requireShared(lookup::F_PesquisaGlobal5, QStringLiteral("F_PesquisaGlobal5"))
                                .Open(supplierLookupSql(), 2, 1, 1, lookup::pgWordSearch, QString());
    // A null result means there is no code to take over, and the field and its label stay as they
    // were.
    if (codigo.isNull())
        return;
    NumEdit1->setText(codigo.toString());
    // Called directly because setting the text does not leave the field, and the label would go on
    // showing the previous supplier.
    NumEdit1Exit(NumEdit1);
}

// --- accounting account ---

void TF_RelAcompanhamentoAdiantFornec::NumEdit2Exit(QObject*)
{
    const double codigo = NumEdit2->value();
    if (codigo == 0) {
        // An empty field needs no lookup and counts as a passed check, which also discards the
        // failure of an earlier code.
        m_checkedAccount = 0;
        m_accountOk = true;
        showAll(Label7);
        return;
    }
    const AccountCheck check = checkAccount(codigo);
    // The result is stored before the message and the abort, because refuseFailedAccount relies on
    // it to tell a code that was already refused from one not yet checked.
    m_checkedAccount = codigo;
    m_accountOk = check.ok();
    showName(Label7, check.descricao);
    if (!check.ok()) {
        ui::warning(check.message);
        NumEdit2->setFocus();
        Abort();
    }
}

void TF_RelAcompanhamentoAdiantFornec::NumEdit2KeyDown(QObject*, int key, Qt::KeyboardModifiers)
{
    if (key == kVirtualKeyF3)
        SpeedButton1->click();
}

void TF_RelAcompanhamentoAdiantFornec::SpeedButton1Click(QObject*)
{
    NumEdit2->setFocus();
    const QVariant codigo = requireShared(lookup::F_PesquisaGlobal5, QStringLiteral("F_PesquisaGlobal5"))
                                .Open(accountLookupSql(), 2, 1, 1, lookup::pgWordSearch,
                                                            QStringLiteral("Descrição"));
    if (codigo.isNull())
        return;
    NumEdit2->setText(codigo.toString());
    // An account picked in the search goes through the same check as a typed one, and can be
    // refused in the same way.
    NumEdit2Exit(NumEdit2);
}

void TF_RelAcompanhamentoAdiantFornec::refuseFailedAccount()
{
    const double codigo = NumEdit2->value();
    if (codigo == 0)
        return;
    // The stored result counts only for the code it was obtained for. If 120 passed and the field
    // now holds 130, the comparison fails and 130 is checked below; if 120 is still there, the run
    // goes on without a second lookup.
    if (codigo == m_checkedAccount) {
        if (m_accountOk)
            return;
        // The click guard has just left the field, whose exit handling showed the
        // message and took the focus back: that message is the answer.
        if (focusWidget() == NumEdit2)
            Abort();
    }
    // Checked now: on failure the message, the focus back in the field, the abort.
    NumEdit2Exit(NumEdit2);
}

// --- running the report ---

void TF_RelAcompanhamentoAdiantFornec::B_VisualizaClick(QObject* sender)
{
    TF_Print_Form5::B_VisualizaClick(sender);
    // Comes before the filters are read: a refused account aborts here, so no report is prepared
    // and none is printed.
    refuseFailedAccount();

    const ReportFilters filters = currentFilters();
    if (const QString message = periodMessage(filters); !message.isEmpty()) {
        ui::warning(message);
        Abort();
    }

    if (sender == B_Visualiza) {
        // The preview offers the other forms of the same filters, the aging one
        // among them (the window keeps its two form buttons).
        std::vector<forms::PreviewForm> choices;
        int current = 0;
        // Each form has its own report and its own statement, so all three can stand prepared at
        // once. They differ only in forma; the dates, codes and order are those read above.
        for (const ReportForm form : {ReportForm::Analitico, ReportForm::Sintetico, ReportForm::Aging}) {
            ReportFilters these = filters;
            these.forma = form;
            report::Report& prepared = prepareRun(these);
            prepared.setDeviceType(QStringLiteral("Screen"));
            // The size before push_back is the index this form is about to get: with Sintetico
            // chosen, one entry is already there and current becomes 1.
            if (form == filters.forma)
                current = static_cast<int>(choices.size());
            // The list holds bare pointers to reports this object owns, so they are valid only as
            // long as it lives.
            choices.push_back({formCaption(form), &prepared});
        }
        PreviewForms(sender, choices, current);
        return;
    }
    // Any sender other than B_Visualiza ends here and prints the chosen form alone, without a
    // preview.
    report::Report& chosen = prepareRun(filters);
    {
        chosen.setDeviceType(QStringLiteral("Printer"));
        chosen.print();
    }
}

// --- captions ---

QString TF_RelAcompanhamentoAdiantFornec::formCaption(ReportForm form)
{
    switch (form) {
    case ReportForm::Analitico: return QCoreApplication::translate("TF_RelAcompanhamentoAdiantFornec", "Analítico");
    case ReportForm::Sintetico: return QCoreApplication::translate("TF_RelAcompanhamentoAdiantFornec", "Sintético");
    // Aging takes its caption from the return after the switch, so the function has a result on
    // every path.
    case ReportForm::Aging: break;
    }
    return QCoreApplication::translate("TF_RelAcompanhamentoAdiantFornec", "Idade dos saldos");
}

// Besides the text it records that the label shows a caption and not data, which retranslate needs
// to know. Any label other than Label3 is treated as the account's.
void TF_RelAcompanhamentoAdiantFornec::showAll(QLabel* label)
{
    (label == Label3 ? m_supplierAll : m_accountAll) = true;
    label->setText(allCaption());
}

void TF_RelAcompanhamentoAdiantFornec::showName(QLabel* label, const QString& name)
{
    (label == Label3 ? m_supplierAll : m_accountAll) = false;
    // A name longer than the label ends in "…" and shows whole in the tooltip.
    const QString shown = label->fontMetrics().elidedText(name, Qt::ElideRight, label->width());
    label->setText(shown);
    label->setToolTip(shown == name ? QString() : name);
}

void TF_RelAcompanhamentoAdiantFornec::fitLabelColumn()
{
    // The field labels end 4 pixels before their controls and keep clear of the
    // window's left edge; a caption that needs more room (a translation) widens
    // the label column and the window, and moves the controls to the right.
    constexpr int kLabelColumn = 89;
    constexpr int kEdgeMargin = 4;
    const QList<QLabel*> fieldLabels{Label1, Label4, Label2, Label6, Label8};
    int needed = 0;
    for (QLabel* label : fieldLabels)
        needed = std::max(needed, label->fontMetrics().horizontalAdvance(label->text()) + kEdgeMargin);
    // If the widest caption measures 101 pixels, needed is 105 and shift 16: the labels grow by
    // 16, the controls move right by 16 and the client area becomes 481 wide. Captions that fit in
    // the 89 pixels give a shift of 0.
    const int shift = std::max(0, needed - kLabelColumn);
    // Starts from the designed places and not from the present ones, so that repeated calls do not
    // add up and a language with shorter captions brings the controls back.
    for (const auto& [control, place] : m_designPlaces) {
        if (std::find(fieldLabels.begin(), fieldLabels.end(), control) != fieldLabels.end())
            control->setGeometry(place.adjusted(0, 0, shift, 0));
        else
            control->setGeometry(place.translated(shift, 0));
    }
    // The controls are placed on every call, but the window is resized only when the shift has
    // changed, whether it grew or shrank.
    if (shift == m_labelShift)
        return;
    m_labelShift = shift;
    const int barHeight = Panel_ToolBar->maximumHeight();
    clientArea()->setFixedSize(kClientWidth + shift, kClientHeight - barHeight);
    adjustSize();
}

void TF_RelAcompanhamentoAdiantFornec::changeEvent(QEvent* event)
{
    TF_Print_Form5::changeEvent(event);
    // Qt sends LanguageChange to widgets when a translator is installed or removed; other changes,
    // such as a new font, are left to the base class.
    if (event->type() == QEvent::LanguageChange && m_ui)
        retranslate();
}

void TF_RelAcompanhamentoAdiantFornec::retranslate()
{
    // The name labels show data once a code was entered; only the "all" caption changes.
    const QString supplier = Label3->text();
    const QString account = Label7->text();
    // This rewrites the texts of all the designed labels, Label3 and Label7 included, so the names
    // they show had to be saved first.
    m_ui->retranslateUi(this);
    Label3->setText(m_supplierAll ? allCaption() : supplier);
    Label7->setText(m_accountAll ? allCaption() : account);
    // Has to follow the new texts, since it measures the captions to find the width of the label
    // column.
    fitLabelColumn();
}

} // namespace velka::reports
