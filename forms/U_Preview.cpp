#include "forms/U_Preview.h"

#include "controls/NumEdit.h"
#include "forms/C_Global_Form5.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutlineView.h"
#include "platform/report/ReportThumbnailView.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"

#include "ui_U_Preview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace velka::forms {

namespace {

constexpr int kPageKeyLines = 10; // Page Up / Page Down move ten line steps within a page
constexpr int kProgressAfterMs = 1000; // a wait shows its progress dialog past a second

QColor buttonTextColor()
{
    return QColor(0, 0, 128); // navy
}

void styleBarButton(QToolButton* button, const QIcon& icon)
{
    button->setIcon(icon);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    setCommandTextColor(button, buttonTextColor());
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TF_Preview>())
{
    m_ui->setupUi(this);
    ppViewer1 = m_ui->ppViewer1;
    outlineView = m_ui->outlineView;
    thumbnailView = m_ui->thumbnailView;
    layoutProgressBar = m_ui->layoutProgressBar;
    Panel1 = m_ui->Panel1;
    L_Status = m_ui->L_Status;
    ToolBar1 = m_ui->ToolBar1;
    B_Sair = m_ui->B_Sair;
    B_Imprime = m_ui->B_Imprime;
    ToolButton7 = m_ui->ToolButton7;
    Panel4 = m_ui->Panel4;
    Panel2 = m_ui->Panel2;
    Label2 = m_ui->Label2;
    SpeedButton3 = m_ui->SpeedButton3;
    SpeedButton4 = m_ui->SpeedButton4;
    NumEdit1 = m_ui->NumEdit1;
    SpeedButton5 = m_ui->SpeedButton5;
    SpeedButton6 = m_ui->SpeedButton6;
    Panel3 = m_ui->Panel3;
    Label3 = m_ui->Label3;
    AdrockComboBox1 = m_ui->AdrockComboBox1;
    E_Localizar = m_ui->E_Localizar;
    Imprime1 = m_ui->Imprime1;
    Irparapgina1 = m_ui->Irparapgina1;
    Zoom1 = m_ui->Zoom1;
    Sair1 = m_ui->Sair1;
    Copiar1 = m_ui->Copiar1;

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    // Viewer: background, page colour and blank space around the page; page width to start.
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setBlankSpace(30);
    ppViewer1->setZoomPercentage(100);
    ppViewer1->setZoomSetting(report::ReportViewer::ZoomSetting::PageWidth);
    ppViewer1->setBackgroundGeneration(true);
    outlineView->setViewer(ppViewer1);
    thumbnailView->setViewer(ppViewer1);
    // The side column: the outline above, the page thumbnails below.
    m_ui->viewerSplitter->setStretchFactor(0, 0);
    m_ui->viewerSplitter->setStretchFactor(1, 1);
    m_ui->viewerSplitter->setSizes({180, 800});
    m_ui->sideSplitter->setSizes({300, 400});

    // Page box: centred, no decimals, thousands separators, value 1, bold 10 pt.
    NumEdit1->setHorizontalAlignment(controls::TNumEdit::taCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    QFont boxFont = NumEdit1->font();
    boxFont.setBold(true);
    boxFont.setPointSize(10);
    NumEdit1->setFont(boxFont);
    NumEdit1->installEventFilter(this);
    E_Localizar->installEventFilter(this);
    // Esc while a pop-up of this window is open (the zoom list, a menu) is the
    // pop-up's: the application's keys pass here first (see eventFilter).
    qApp->installEventFilter(this);
    NumEdit1->setFocus();

    QPalette labels = Label2->palette();
    labels.setColor(QPalette::WindowText, buttonTextColor());
    Label2->setPalette(labels);
    Label3->setPalette(labels);
    m_ui->LabelLocalizar->setPalette(labels);
    styleBarButton(B_Sair, style()->standardIcon(QStyle::SP_DialogCloseButton));
    styleBarButton(B_Imprime, QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    SpeedButton6->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));

    // The form's pop-up menu; its shortcuts act wherever the focus is in the window.
    PopupMenu1 = new QMenu(this); // child of the window
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Imprime1);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    PopupMenu1->addAction(Irparapgina1);
    PopupMenu1->addAction(Zoom1);
    PopupMenu1->addAction(Copiar1);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    PopupMenu1->addAction(Sair1);
    for (QAction* action : {Imprime1, Irparapgina1, Zoom1, Sair1, Copiar1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    connectGuarded(ppViewer1, &report::ReportViewer::pageChanged, this, [this] { ppViewer1PageChange(ppViewer1); });
    connectGuarded(ppViewer1, &report::ReportViewer::statusChanged, this, [this] { ppViewer1StatusChange(ppViewer1); });
    connectGuarded(NumEdit1, &controls::TNumEdit::entered, this, [this] {
        m_pageBoxEntered = true;
        NumEdit1Enter(NumEdit1);
    });
    connectGuarded(NumEdit1, &controls::TNumEdit::exited, this, [this] { NumEdit1Exit(NumEdit1); });
    connectGuarded(NumEdit1, &controls::TNumEdit::keyDown, this,
                   [this](int key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(NumEdit1, key, shift); });
    // The list's change event comes from the user's choice only, as on the original control.
    connectGuarded(AdrockComboBox1, &QComboBox::activated, this, [this](int) { AdrockComboBox1Change(AdrockComboBox1); });
    connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this](bool) { SpeedButton3Click(SpeedButton3); });
    connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this](bool) { SpeedButton4Click(SpeedButton4); });
    connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this](bool) { SpeedButton5Click(SpeedButton5); });
    connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this](bool) { SpeedButton6Click(SpeedButton6); });
    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(B_Imprime); });
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(B_Sair); });
    connectGuarded(Imprime1, &QAction::triggered, this, [this](bool) { Imprime1Click(Imprime1); });
    connectGuarded(Irparapgina1, &QAction::triggered, this, [this](bool) { Irparapgina1Click(Irparapgina1); });
    connectGuarded(Zoom1, &QAction::triggered, this, [this](bool) { Zoom1Click(Zoom1); });
    connectGuarded(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(Sair1); });
    connectGuarded(E_Localizar, &QLineEdit::returnPressed, this, [this] { E_LocalizarReturn(E_Localizar); });
    connectGuarded(Copiar1, &QAction::triggered, this, [this](bool) { Copiar1Click(Copiar1); });
    connectGuarded(ppViewer1, &report::ReportViewer::layoutProgress, this, [this] { layoutStateChanged(); });
    connectGuarded(ppViewer1, &report::ReportViewer::pendingPageChanged, this, [this] { layoutStateChanged(); });
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(report::Report* report)
{
    showReport(report);
    // The report may not outlive the window's deferred release: unbind on the way out.
    struct Unbind {
        report::ReportViewer* viewer;
        ~Unbind() { viewer->setReport(nullptr); }
    } unbind{ppViewer1};
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showReport(report::Report* report)
{
    ppViewer1->setReport(report);
    outlineView->setVisible(report && report->outlineEnabled());
    thumbnailView->setVisible(report && report->thumbnailsEnabled());
    m_ui->sideSplitter->setVisible(report && (report->outlineEnabled() || report->thumbnailsEnabled()));
}

void TF_Preview::setFormChoices(const std::vector<PreviewForm>& forms, int current)
{
    m_forms = forms;
    if (forms.size() < 2 || formChoice)
        return;
    // Added after the bar's closing spacer: the bar's own controls keep their places.
    auto* caption = new QLabel(QCoreApplication::translate("TF_Preview", "Forma:"), ToolBar1); // owned by the bar
    formChoice = new QComboBox(ToolBar1); // owned by the bar
    formChoice->setObjectName(QStringLiteral("formChoice"));
    formChoice->setFocusPolicy(Qt::NoFocus);
    for (const PreviewForm& form : forms)
        formChoice->addItem(form.caption);
    formChoice->setCurrentIndex(current);
    ToolBar1->layout()->addWidget(caption);
    ToolBar1->layout()->addWidget(formChoice);
    connectGuarded(formChoice, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || static_cast<size_t>(index) >= m_forms.size())
            return;
        showReport(m_forms[static_cast<size_t>(index)].report);
        ppViewer1->generate();
        Executed = true;
    });
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    Application::instance().guarded(this, [this] { FormShow(this); });
    m_pageBoxEntered = false;
    NumEdit1->setFocus();
    // The page box's focus entry lays out page 1. Where the window system gives
    // no focus to a new window, the first page still comes without user action.
    QTimer::singleShot(0, this, [this] {
        if (m_pageBoxEntered)
            return;
        m_pageBoxEntered = true;
        Application::instance().guarded(this, [this] { NumEdit1Enter(NumEdit1); });
    });
}

QWidget* TF_Preview::openPopup() const
{
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup || !popup->parentWidget() || popup->parentWidget()->window() != this)
        return nullptr;
    return popup;
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    // Esc on an open pop-up closes that pop-up and nothing else: neither the
    // window's Esc shortcut nor the dialog's own Esc may see it.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isVisible()) {
        if (QWidget* popup = openPopup()) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // no shortcut: the key press comes here next
                return true;
            }
            if (auto* combo = qobject_cast<QComboBox*>(popup->parentWidget()))
                combo->hidePopup();
            else
                popup->close();
            return true;
        }
    }
    // The window's menu shortcuts win over the edit boxes' own (Ctrl+Z is their undo).
    if ((watched == NumEdit1 || watched == E_Localizar) && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // Ctrl+C copies from the page, except text the user selected in the search box.
        if (key->matches(QKeySequence::Copy) && !(watched == E_Localizar && E_Localizar->hasSelectedText())) {
            event->ignore();
            return true;
        }
        for (QAction* action : {Imprime1, Irparapgina1, Zoom1, Sair1}) {
            if (action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::FormShow(QObject*)
{
    Executed = false;
    const QSignalBlocker block(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::NumEdit1Enter(QObject*)
{
    if (Executed)
        return;
    ppViewer1->generate();
    Executed = true;
}

void TF_Preview::NumEdit1Exit(QObject*)
{
    const QString text = floatToStr(NumEdit1->value());
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    ppViewer1->gotoPage(page);
}

void TF_Preview::NumEdit1KeyDown(QObject*, int key, Qt::KeyboardModifiers shift)
{
    QScrollBar* vertical = ppViewer1->verticalScrollBar();
    QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    const int bottom = vertical->maximum(); // the range less the visible height
    const bool exactlyCtrl = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(NumEdit1);
        break;
    case Qt::Key_PageUp:
        if (vertical->value() == 0) {
            ppViewer1->priorPage();
            vertical->setValue(vertical->maximum());
        } else {
            vertical->setValue(vertical->value() - kPageKeyLines * vertical->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        if (vertical->value() == bottom) {
            ppViewer1->nextPage();
            vertical->setValue(0);
        } else {
            vertical->setValue(vertical->value() + kPageKeyLines * vertical->singleStep());
        }
        break;
    case Qt::Key_Home:
        if (exactlyCtrl)
            ppViewer1->firstPage();
        else
            vertical->setValue(0);
        break;
    case Qt::Key_End:
        if (exactlyCtrl)
            ppViewer1->lastPage();
        else
            vertical->setValue(bottom);
        break;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        break;
    default:
        break;
    }
}

void TF_Preview::ppViewer1PageChange(QObject*)
{
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*)
{
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::AdrockComboBox1Change(QObject*)
{
    using Zoom = report::ReportViewer::ZoomSetting;
    const QString text = AdrockComboBox1->currentText();
    // The items show in the session's language.
    const auto item = [](const char* source) { return QCoreApplication::translate("TF_Preview", source); };
    if (text == item("Largura da Página"))
        ppViewer1->setZoomSetting(Zoom::PageWidth);
    else if (text == item("Página Inteira"))
        ppViewer1->setZoomSetting(Zoom::WholePage);
    else if (text == item("Tamanho Normal") || text == QStringLiteral("100%"))
        ppViewer1->setZoomPercentage(100);
    else if (text == QStringLiteral("10%"))
        ppViewer1->setZoomPercentage(10);
    else if (text == QStringLiteral("25%"))
        ppViewer1->setZoomPercentage(25);
    else if (text == QStringLiteral("50%"))
        ppViewer1->setZoomPercentage(50);
    else if (text == QStringLiteral("75%"))
        ppViewer1->setZoomPercentage(75);
    else if (text == QStringLiteral("150%"))
        ppViewer1->setZoomPercentage(150);
    NumEdit1->setFocus();
}

void TF_Preview::SpeedButton3Click(QObject*)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject*)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject*)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject*)
{
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick(QObject*)
{
    ppViewer1->print();
}

void TF_Preview::B_SairClick(QObject*)
{
    close();
}

void TF_Preview::Imprime1Click(QObject*)
{
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click(QObject*)
{
    NumEdit1->setFocus();
}

void TF_Preview::Zoom1Click(QObject*)
{
    AdrockComboBox1->setFocus();
}

void TF_Preview::Sair1Click(QObject*)
{
    B_Sair->click();
}

void TF_Preview::SpeedButton1Click(QObject* sender)
{
    B_ImprimeClick(sender);
}

void TF_Preview::SpeedButton2Click(QObject* sender)
{
    B_SairClick(sender);
}

void TF_Preview::E_LocalizarReturn(QObject*)
{
    bool wrapped = false;
    if (!ppViewer1->findNext(E_Localizar->text(), &wrapped))
        L_Status->setText(QCoreApplication::translate("TF_Preview", "Texto não encontrado: %1").arg(E_Localizar->text()));
    else if (wrapped)
        L_Status->setText(QCoreApplication::translate("TF_Preview", "Pesquisa recomeçada do início do relatório: %1")
                              .arg(E_Localizar->text()));
}

void TF_Preview::Copiar1Click(QObject*)
{
    ppViewer1->copy();
}

void TF_Preview::done(int result)
{
    ppViewer1->cancelGeneration();
    layoutStateChanged();
    QDialog::done(result);
}

void TF_Preview::layoutStateChanged()
{
    const bool generating = ppViewer1->isGenerating();
    // The busy bar while the database prepares the first page; afterwards the
    // status text counts the pages (an animated bar would cost a steady repaint).
    layoutProgressBar->setVisible(generating && !ppViewer1->currentPage());
    // The user waits: for the first page, or for a page asked for before it exists.
    const bool waiting = isVisible() && !ppViewer1->generationCancelled()
                         && (ppViewer1->pendingPage() != 0 || (generating && !ppViewer1->currentPage()));
    if (!waiting) {
        m_waitCursor.reset();
        if (m_progress) {
            // Gone with the wait: a hidden dialog would still hold its Esc shortcut.
            const bool shown = m_progress->isVisible();
            m_progress->disconnect(this);
            m_progress->reset(); // hides it, and stops its timer when not shown yet
            m_progress->deleteLater();
            m_progress = nullptr;
            if (shown && isVisible())
                activateWindow(); // the keys go to the preview again
        }
        return;
    }
    if (!m_waitCursor)
        m_waitCursor = std::make_unique<ui::ScopedHourglass>();
    if (!m_progress) {
        m_progress = new QProgressDialog(this); // child of the window
        m_progress->setObjectName(QStringLiteral("progressDialog"));
        m_progress->setWindowTitle(windowTitle());
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setAutoReset(false);
        m_progress->setAutoClose(true);
        m_progress->setMinimumDuration(kProgressAfterMs);
        m_progress->setCancelButtonText(tr("Cancelar"));
        connect(m_progress, &QProgressDialog::canceled, this, [this] { waitCancelled(); });
        connect(m_progress, &QDialog::rejected, this, [this] { waitCancelled(); });
    }
    const int pages = ppViewer1->pageCount();
    QString label;
    if (ppViewer1->waitingForDatabase())
        label = tr("Consultando o banco de dados...");
    else if (ppViewer1->pendingPage() == report::ReportViewer::kLastPage || ppViewer1->pendingPage() == 0)
        label = tr("Paginando o relatório: %1 páginas...").arg(pages);
    else
        label = tr("Paginando o relatório: página %1 de %2...").arg(pages).arg(ppViewer1->pendingPage());
    m_progress->setLabelText(label);
    if (m_progress->maximum() != 0 || m_progress->minimum() != 0 || m_progress->value() < 0) {
        // A busy bar: the pages to come are not known. Setting the minimum value
        // starts the dialog's clock: it shows itself past its minimum duration.
        m_progress->setRange(0, 0);
        m_progress->setValue(0);
    }
}

void TF_Preview::waitCancelled()
{
    if (!ppViewer1->isGenerating() && ppViewer1->pendingPage() == 0)
        return; // the wait had ended: the dialog was only hidden
    ppViewer1->cancelGeneration();
    if (!ppViewer1->currentPage())
        close(); // nothing laid out to look at
}

} // namespace velka::forms
