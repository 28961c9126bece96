/*
 * Turns the fixed frame window into a sizeable one with an exit command, a pop-up menu and key
 * preview, and routes its events to virtual handlers. Button, menu and lifecycle handlers run
 * through the application's guarded dispatch. Closing follows one path: Esc or the menu item
 * triggers Sair1, which clicks B_Sair, whose handler closes the window.
 */
#include "forms/C_Form5.h"

#include "forms/EnterAsTab.h"
#include "forms/KeyPreview.h"
#include "platform/ui/Application.h"

#include "ui_C_Form5.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

namespace velka::forms {

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent)
    , m_ui(std::make_unique<Ui::TF_Single_Form5>())
{
    m_ui->setupUi(this);
    B_Sair = m_ui->B_Sair;
    Sair1 = m_ui->Sair1;

    // Sizeable, with the system menu and minimise only.
    setMinimumSize(0, 0);
    // Together with the minimum above this lifts the fixed size set by the frame's constructor;
    // without it the window could not be resized.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFontColor(Qt::black);

    styleCommandButton(B_Sair);
    addCommand(B_Sair);

    // The form's pop-up menu: its shortcut (Esc) acts wherever the focus is in the window.
    PopupMenu3 = new QMenu(this); // child of the window
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(Sair1);
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // The action also belongs to the window itself, because the shortcut is judged by the widgets
    // that hold the action and the pop-up menu is normally hidden.
    addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(B_Sair); });
    connectGuarded(Sair1, &QAction::triggered, this, [this](auto&&...) { Sair1Click(Sair1); });

    m_keyPreview = new KeyPreview(this, [this](QObject*, QChar& key) { FormKeyPress(this, key); });
}

TF_Single_Form5::~TF_Single_Form5()
{
    // Guarded because an exception that leaves a destructor ends the program.
    Application::instance().guarded(this, [this] { TF_Single_Form5::FormDestroy(this); });
}

void TF_Single_Form5::runFormCreate()
{
    Application::instance().guarded(this, [this] { FormCreate(this); });
}

void TF_Single_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    // click() does nothing on a disabled button, so disabling B_Sair also disables Esc and the
    // menu item.
    B_Sair->click();
}

void TF_Single_Form5::FormCreate(QObject*)
{
    // Pending events are handled here, so other handlers may run before the rest of a derived
    // FormCreate that calls this first.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& key)
{
    enterAsTab(this, key);
}

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and do not run FormShow again.
    if (!event->spontaneous())
        Application::instance().guarded(this, [this] { FormShow(this); });
}

} // namespace velka::forms
