/*
 * Lists the rows of one inconsistency query in a grid, keeps a row count aligned under one of its
 * columns and prints from the same query through a report layout. The constructor connects the
 * model and header signals first and opens the query last, so that the model reset caused by this
 * opening already arranges the columns and fills the footer. FormCreate stores the company name
 * and the period in two strings, which wait there until the report's before-print hook copies them
 * into its labels. The report itself is built on the first print request and then kept with the
 * window.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include "datamodule/DatabaseName.h"
#include "controls/NumText.h"
#include "forms/C_Global_Form5.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"
#include "platform/report/Elements.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "datamodule/U_Funcoes.h"

#include "ui_U_ProcessarContabilizacaoInconsistencia.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// The layout lives in this static library's resources, which are linked in
// only when initialised explicitly (Q_INIT_RESOURCE must be called outside a namespace).
static void initErrorsResources()
{
    Q_INIT_RESOURCE(errors);
}

namespace velka::errors {

namespace {

// One displayed column. The heading is decoded as UTF-8 because of its accents, the field name as
// Latin-1.
struct GridColumn {
    const char* heading;
    const char* field;
    int width; // 0: the rest of the grid
};

// The order here is the order on screen from left to right. A width of 0 makes showColumns leave
// out the resize for that column.
const GridColumn kColumns[] = {
    {"Empresa", "CODIGO_EMPRESA", 76}, {"Data", "DATA", 74},           {"Chave", "CHAVE", 69},
    {"Espécie", "ESPECIE", 126},       {"Documento", "DOCUMENTO", 146}, {"Descrição", "DESCRICAO", 0},
};

// The field whose non-null values updateFooter counts and whose column placeFooter follows.
const QString kSummaryField = QStringLiteral("CODIGO_EMPRESA");
const QString kLayoutResource = QStringLiteral(":/errors/U_ProcessarContabilizacaoInconsistencia.report");

} // namespace

// The base constructor has already built the command bar and the client area, so the widgets made
// by setupUi here are moved into them: the commands into the bar, cxGrid1 into the client area.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
    , m_ui(std::make_unique<Ui::TF_ProcessarContabilizacaoInconsistencia>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    ToolButton1 = m_ui->ToolButton1;
    B_Imprime = m_ui->B_Imprime;
    cxGrid1DBTableView1 = m_ui->cxGrid1DBTableView1;
    FooterEmpresa = m_ui->FooterEmpresa;

    // setWindowFlags replaces the whole set, so the hints of the base window are repeated and
    // maximise is added to them.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(885, 560);

    forms::styleCommandButton(B_Imprime);
    // The base has put B_Sair into the bar before this, so the divider ends up between B_Sair and
    // B_Imprime.
    addCommand(ToolButton1);
    addCommand(B_Imprime);
    auto* clientLayout = new QVBoxLayout(clientArea()); // owned by the client area
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(m_ui->cxGrid1);
    cxGrid1DBTableView1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    Q_Inconsistencia = new db::TQuery(this); // child of the window
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(velka::kDataBaseName);
    // The query takes the whole row plus the first 250 characters of the error description under
    // the alias that the last grid column reads.
    Q_Inconsistencia->setSql(QStringList{
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from velka_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
        QStringLiteral(" "),
    });
    DS_Inconsistencia = new db::QueryTableModel(Q_Inconsistencia, this); // child of the window
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    // The view gets the model before modelReset is connected below. Qt calls slots in the order of
    // their connection, so the header has rebuilt its sections by the time showColumns hides and
    // moves them.
    cxGrid1DBTableView1->setModel(DS_Inconsistencia);
    // Every opening of the list rebuilds the model: show the six columns again and recount.
    // The connections live in m_signals, which goes before the widgets they touch.
    QObject* context = &m_signals;
    connect(DS_Inconsistencia, &QAbstractItemModel::modelReset, context, [this] {
        showColumns();
        updateFooter();
    });
    // The footer label is no part of the header, so whatever shifts or resizes a column has to
    // place it again: a resize, a drag, a new layout and horizontal scrolling.
    QHeaderView* header = cxGrid1DBTableView1->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, context, [this] { placeFooter(); });
    connect(header, &QHeaderView::sectionMoved, context, [this] { placeFooter(); });
    connect(header, &QHeaderView::geometriesChanged, context, [this] { placeFooter(); });
    connect(cxGrid1DBTableView1->horizontalScrollBar(), &QScrollBar::valueChanged, context, [this] { placeFooter(); });

    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](auto&&...) { B_ImprimeClick(B_Imprime); });

    Q_Inconsistencia->Open(); // active from creation
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The model is a child that the base destructor deletes later. Detaching it here keeps the
    // view from depending on the order in which the children go.
    cxGrid1DBTableView1->setModel(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* sender)
{
    TF_Single_Form5::FormCreate(sender);
    sEmpresaContabil = BuscaNomeEmpresa(BuscaEmpresaAtual().toDouble());
    const TDateTime first = BuscaDataHoraServidor();
    const TDateTime second = BuscaDataHoraServidor();
    // Fixed at creation: a window that stays open prints the period it was created with, not that
    // of the print request.
    sPeriodoContabil = dateToStr(fromDateTimeValue(first).date()) + QStringLiteral(" a ")
        + dateToStr(fromDateTimeValue(second).date());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* sender)
{
    TF_Single_Form5::FormShow(sender);
}

// Builds the report once and returns the same object afterwards. When the layout cannot be opened
// the exception leaves before m_report is set, so the next call tries again from the start.
report::Report& TF_ProcessarContabilizacaoInconsistencia::Relatorio()
{
    if (!m_report) {
        // The resource has to be registered before QFile can find a path that starts with ":/".
        initErrorsResources();
        QFile file(kLayoutResource);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw Exception(QStringLiteral("Layout não encontrado: %1").arg(kLayoutResource));
        m_report = report::Report::parse(QString::fromUtf8(file.readAll()), kLayoutResource);
        m_pipeline = std::make_unique<report::QueryPipeline>(*Q_Inconsistencia);
        m_report->setDataPipeline(QStringLiteral("Q_Relatorio"), m_pipeline.get());
        m_report->setBeforePrint([this] { RelatorioBeforePrint(this); });
    }
    return *m_report;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    report::Report& report = Relatorio();
    report.setDeviceType(report::DeviceType::Printer);
    report.print();
}

// Called from inside the print run, when m_report is already set, so Relatorio returns the
// existing report and builds nothing. Both label names must exist in the layout under exactly this
// spelling.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*)
{
    report::Report& report = Relatorio();
    report.element<report::Label>(QStringLiteral("pplbEmpresa")).setText(sEmpresaContabil);
    report.element<report::Label>(QStringLiteral("pplbPeriodo")).setText(sPeriodoContabil);
}

QString TF_ProcessarContabilizacaoInconsistencia::footerText() const
{
    return FooterEmpresa->text();
}

void TF_ProcessarContabilizacaoInconsistencia::showColumns()
{
    db::TQuery& query = *Q_Inconsistencia;
    if (!query.Active())
        return;
    QHeaderView* header = cxGrid1DBTableView1->horizontalHeader();
    // The query selects i.*, which can bring more fields than the grid shows, so all are hidden
    // first and the listed ones brought back.
    for (int column = 0; column < query.FieldCount(); ++column)
        header->setSectionHidden(column, true);
    int visual = 0;
    for (const GridColumn& c : kColumns) {
        // A field that the query lacks is passed over without using up a visual position, so no
        // gap appears.
        db::TField* field = query.FindField(QString::fromLatin1(c.field));
        if (!field)
            continue;
        field->setDisplayLabel(QString::fromUtf8(c.heading));
        const int logical = field->Index();
        header->setSectionHidden(logical, false);
        // The visual index is asked for anew each time because earlier moves shift the rest. With
        // wanted fields at logical 5 and 2, moving 5 to position 0 pushes 2 to position 3, from
        // where it moves to 1.
        header->moveSection(header->visualIndex(logical), visual++);
        if (c.width > 0)
            header->resizeSection(logical, c.width);
    }
    placeFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::updateFooter()
{
    // The summary counts the non-null company codes of every row, so read them all.
    db::TQuery& query = *Q_Inconsistencia;
    if (!query.Active()) {
        FooterEmpresa->setText(QString());
        return;
    }
    // Reads in blocks of up to 1024 rows, so 2500 unread rows take three calls. The break on 0
    // ends the loop if the query delivers nothing more without reporting that it is complete.
    while (!query.fetchedAll())
        if (query.fetchMore(1024) == 0)
            break;
    const db::TField* field = query.FindField(kSummaryField);
    // Stays 0 when the field is missing, and the footer then reads "Total:0". A closed query
    // leaves the footer empty instead.
    qint64 count = 0;
    if (field)
        for (int row = 0; row < query.fetchedRowCount(); ++row)
            if (!db::fieldvalue::isNull(query.value(row, field->Index())))
                ++count;
    // Format "Total:,0": the count with thousands separators.
    FooterEmpresa->setText(QStringLiteral("Total:") + controls::formatWithThousands(static_cast<double>(count), 0));
}

void TF_ProcessarContabilizacaoInconsistencia::placeFooter()
{
    const db::TField* field = Q_Inconsistencia->Active() ? Q_Inconsistencia->FindField(kSummaryField) : nullptr;
    if (!field) {
        FooterEmpresa->hide();
        return;
    }
    const QHeaderView* header = cxGrid1DBTableView1->horizontalHeader();
    // A logical index, which the header's position and size functions expect, so the label follows
    // the column after it has been dragged elsewhere.
    const int column = field->Index();
    // The grid and the footer share cxGrid1: map through it.
    const int x = cxGrid1DBTableView1->viewport()->mapTo(m_ui->cxGrid1, QPoint(header->sectionViewportPosition(column), 0)).x()
        - m_ui->cxGrid1Footer->x();
    // The label is 4 pixels narrower than its column: a width of 76 gives 72. x becomes negative
    // when the column is scrolled out to the left.
    FooterEmpresa->setGeometry(x, 0, header->sectionSize(column) - 4, m_ui->cxGrid1Footer->height());
    FooterEmpresa->show();
}

} // namespace velka::errors
