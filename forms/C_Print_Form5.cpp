/*
 * Runs a print-options window whose two print buttons call stored bindings instead of fixed
 * handlers. FormCreate saves the bindings in force and puts guardClick in front of them, so a
 * derived window has to call bindClick before that step; a later call would replace the guard as
 * well. guardClick finishes pending edits, turns away a click during a running handler and then
 * calls the saved handler. Preview and PreviewForms each run a preview window of their own and
 * release it. The remaining code keeps the caption in the active language and makes Tab treat a
 * radio group as one stop.
 */
#include "forms/C_Print_Form5.h"

#include "forms/C_Global_Form5.h"
#include "forms/CreateForm.h"
#include "forms/EnterAsTab.h"
#include "forms/KeyPreview.h"
#include "forms/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/LanguageDispatcher.h"
#include "datamodule/U_Datamodule_Library.h"

#include "ui_C_Print_Form5.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

namespace velka::forms {

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TF_Print_Form5>())
{
    m_ui->setupUi(this);
    Panel_ToolBar = m_ui->Panel_ToolBar;
    Panel_TopToolBar = m_ui->Panel_TopToolBar;
    ToolBar1 = m_ui->ToolBar1;
    Bevel_Panel = m_ui->Bevel_Panel;
    B_Visualiza = m_ui->B_Visualiza;
    B_Imprime = m_ui->B_Imprime;
    B_Exportar = m_ui->B_Exportar;
    B_Envia = m_ui->B_Envia;
    B_Sair = m_ui->B_Sair;
    ToolButton1 = m_ui->ToolButton1;
    // Kept so that retranslate can tell the base's caption from one set by a derived window.
    m_baseCaption = windowTitle();

    // Single fixed border with the system-menu icon only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The dialog takes the size its layout asks for and grows with the controls that a derived
    // window adds; the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    for (QToolButton* button : {B_Visualiza, B_Imprime, B_Exportar, B_Envia, B_Sair})
        styleCommandButton(button);

    // The description's bindings: the derived window's handlers, by name.
    m_visualizaBinding = [this](QObject* sender) { B_VisualizaClick(sender); };
    m_imprimeBinding = [this](QObject* sender) { B_ImprimeClick(sender); };
    // The lambda reads the binding at the moment of the click, so bindClick and FormCreate can
    // replace it without connecting again.
    connectGuarded(B_Visualiza, &QToolButton::clicked, this, [this](bool) { m_visualizaBinding(B_Visualiza); });
    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { m_imprimeBinding(B_Imprime); });
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(B_Sair); });

    m_keyPreview = new KeyPreview(this, [this](QObject*, QChar& key) { FormKeyPress(this, key); }); // child of the window

    // Without the data module no dispatcher is assigned here, and the block below is entered only
    // if there is one.
    if (velka::DataModule_Library)
        siLang_F_Print_Form5.dispatcher = velka::DataModule_Library->siLangDispatcher_Main;
    if (ui::LanguageDispatcher* dispatcher = siLang_F_Print_Form5.dispatcher) {
        // Takes over the current language at once, since the signal reports only later changes.
        // With this window as context, the connection ends when the window is destroyed.
        siLang_F_Print_Form5.language = dispatcher->language();
        connect(dispatcher, &ui::LanguageDispatcher::activeLanguageChanged, this,
                [this] { siLang_F_Print_Form5.language = siLang_F_Print_Form5.dispatcher->language(); });
    }
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::runFormCreate()
{
    Application::instance().guarded(this, [this] { FormCreate(this); });
}

QWidget* TF_Print_Form5::clientArea() const
{
    return m_ui->ClientArea;
}

// Stores a handler for B_Visualiza or B_Imprime; for other buttons the call has no effect.
void TF_Print_Form5::bindClick(QToolButton* button, ClickHandler handler)
{
    if (button == B_Visualiza)
        m_visualizaBinding = std::move(handler);
    else if (button == B_Imprime)
        m_imprimeBinding = std::move(handler);
}

void TF_Print_Form5::FormCreate(QObject*)
{
    QCoreApplication::processEvents();
    // Both bindings are copied before they are replaced. In the reverse order, or on a second run
    // of FormCreate, the saved handler would be the guard itself and lead back into guardClick.
    EventoVisualizaFilho = m_visualizaBinding;
    EventoImprimeFilho = m_imprimeBinding;
    m_visualizaBinding = [this](QObject* sender) { guardClick(sender, EventoVisualizaFilho); };
    m_imprimeBinding = [this](QObject* sender) { guardClick(sender, EventoImprimeFilho); };
    BotaoClicado = false;
}

void TF_Print_Form5::guardClick(QObject* sender, const ClickHandler& handler)
{
    // Taking the focus off the control being edited runs its exit handling now;
    // a failure there goes to the error handler inside that handling.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // One flag serves both buttons, so a preview still running also blocks printing. Such a click
    // can arrive when the handler runs an event loop. The flag is tested before Reset exists, so a
    // refused click does not clear it for the handler that is still at work.
    if (BotaoClicado)
        velka::Abort();
    BotaoClicado = true;
    // Clears the flag on leaving the function, also when the handler throws; otherwise both
    // buttons would stay blocked.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{BotaoClicado};
    handler(sender);
}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& key)
{
    enterAsTab(this, key);
}

void TF_Print_Form5::FormShow(QObject*) {}

void TF_Print_Form5::B_VisualizaClick(QObject*) {}

void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject*)
{
    close();
}

QPrintDialog* TF_Print_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this); // child of the window
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        // Lets the user choose a range of pages in the dialog.
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::B_ConfiguraClick(QObject*)
{
    PrintDialog1()->exec();
}

void TF_Print_Form5::Preview(QObject*, report::Report* report)
{
    TF_Preview* preview = createForm<TF_Preview>();
    preview->setObjectName(QStringLiteral("F_Preview"));
    // Releases the preview window on each way out, including an exception from Execute.
    struct Release {
        QObject* window;
        ~Release() { Application::instance().release(window); }
    } release{preview};
    preview->Execute(report);
}

void TF_Print_Form5::PreviewForms(QObject*, const std::vector<PreviewForm>& forms, int current)
{
    TF_Preview* preview = createForm<TF_Preview>();
    preview->setObjectName(QStringLiteral("F_Preview"));
    struct Release {
        QObject* window;
        ~Release() { Application::instance().release(window); }
    } release{preview};
    preview->setFormChoices(forms, current);
    // at() throws when current lies outside the list. A negative value becomes a huge index in the
    // cast and is caught the same way, as is an empty list. The preview is still released.
    preview->Execute(forms.at(static_cast<size_t>(current)).report);
}

void TF_Print_Form5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring the window from the task bar is a spontaneous show and leaves FormShow alone.
    if (!event->spontaneous())
        Application::instance().guarded(this, [this] { FormShow(this); });
}

void TF_Print_Form5::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void TF_Print_Form5::retranslate()
{
    // A caption a derived window set stays; the base's own caption follows the language.
    const QString caption = windowTitle();
    // Differs only if someone has changed the title since the base caption was last stored. A
    // derived caption identical to the base's counts as the base's and gets translated.
    const bool ownCaption = caption != m_baseCaption;
    m_ui->retranslateUi(this);
    // retranslateUi has just written the new language's caption, which must be stored before a
    // derived caption is put back over it.
    m_baseCaption = windowTitle();
    if (ownCaption)
        setWindowTitle(caption);
}

namespace {

// The radio buttons that exclude one another with `radio`: those of its parent.
QList<QRadioButton*> radioGroupOf(const QRadioButton* radio)
{
    QList<QRadioButton*> group;
    if (QWidget* parent = radio->parentWidget())
        for (QRadioButton* other : parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (other->autoExclusive())
                group << other;
    return group;
}

} // namespace

// Moves the focus as QDialog does and then corrects the result for radio buttons: leaving a group
// skips its other members, and entering one lands on the checked button.
bool TF_Print_Form5::focusNextPrevChild(bool next)
{
    // Read before the base call, which moves the focus away from it.
    const QWidget* from = focusWidget();
    if (!QDialog::focusNextPrevChild(next))
        return false;
    const auto* fromRadio = qobject_cast<const QRadioButton*>(from);
    // Bounded: a window whose controls are all radio buttons of one group ends here too.
    for (int step = 0; step < 64; ++step) {
        auto* radio = qobject_cast<QRadioButton*>(focusWidget());
        if (!radio || !radio->autoExclusive())
            break;
        const QList<QRadioButton*> group = radioGroupOf(radio);
        // Still inside the group that the focus came from, so go one further. With A, B and C in a
        // group and the focus on A, Tab reaches B, then C, then the next control outside, where
        // the loop ends. If the walk comes round to the starting button itself, this test fails
        // and the loop ends below.
        if (fromRadio && fromRadio != radio && group.contains(const_cast<QRadioButton*>(fromRadio))) {
            QDialog::focusNextPrevChild(next); // out of the group the focus was in
            continue;
        }
        // Entered from outside: if the third button of the group is checked, the focus jumps there
        // from the first. With none checked, or the checked one hidden or disabled, it stays where
        // the base put it.
        for (QRadioButton* other : group)
            if (other->isChecked() && other != radio && other->isVisibleTo(this) && other->isEnabled())
                other->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        break;
    }
    return true;
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event)
{
    // QDialog would close the window on Esc, so the key is stopped here, with or without
    // modifiers.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velka::forms
