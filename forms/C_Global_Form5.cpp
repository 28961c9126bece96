/*
 * Builds the fixed-size white frame with a command bar and an empty client area, and holds the
 * font and colour helpers for command buttons. Derived windows fill the frame through addCommand
 * and clientArea. The helpers are free functions, so windows that do not derive from this frame
 * can use the same look.
 */
#include "forms/C_Global_Form5.h"

#include "ui_C_Global_Form5.h"

#include <QKeyEvent>
#include <QToolButton>

namespace velka::forms {

namespace {

// Without autoFillBackground a child widget may leave its background unpainted, and the white set
// in the palette would not show.
void paintWhite(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TF_Global_Form5>())
{
    m_ui->setupUi(this);
    // CustomizeWindowHint turns off the default title-bar hints, so the window gets just those
    // listed here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Freezes the size that setupUi gave the window. A derived window that wants to be sizeable
    // has to lift both limits.
    setFixedSize(size()); // single fixed border
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->Panel_ToolBar), static_cast<QWidget*>(m_ui->Panel_TopToolBar),
                       static_cast<QWidget*>(m_ui->ToolBar1), static_cast<QWidget*>(m_ui->Panel_Separator_1)})
        paintWhite(w);
    setFontColor(Qt::white);
}

TF_Global_Form5::~TF_Global_Form5() = default;

QWidget* TF_Global_Form5::clientArea() const
{
    return m_ui->ClientArea;
}

QFrame* TF_Global_Form5::toolBar() const
{
    return m_ui->ToolBar1;
}

QFrame* TF_Global_Form5::toolBarPanel() const
{
    return m_ui->Panel_ToolBar;
}

void TF_Global_Form5::addCommand(QWidget* widget)
{
    // Before the trailing stretch, so the buttons line up from the left.
    QHBoxLayout* layout = m_ui->ToolBar1Layout;
    // Relies on the stretch being the last item. With one button and the stretch the count is 2,
    // so the new widget goes to index 1 and the stretch moves to 2.
    layout->insertWidget(layout->count() - 1, widget);
}

void TF_Global_Form5::setFontColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    // Child widgets inherit this colour unless their own palette sets the role.
    setPalette(palette);
}

void TF_Global_Form5::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore(); // QDialog would close on Esc
        return;
    }
    QDialog::keyPressEvent(event);
}

void styleCommandButton(QWidget* button)
{
    // Other kinds of widget skip this block and get only the focus, size, font and colour settings
    // below.
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        tool->setAutoRaise(true);
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tool->setCursor(Qt::ArrowCursor);
    }
    button->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    button->setFixedSize(65, 26);
    QFont font = designFont();
    font.setBold(true);
    button->setFont(font);
    setCommandTextColor(button, QColor(0, 0, 128)); // navy
}

QFont designFont()
{
    QFont font;
    // Qt tries the families in this order and uses the first one it finds.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSize(8);
    return font;
}

void setCommandTextColor(QWidget* button, const QColor& color)
{
    QPalette palette = button->palette();
    // Active and inactive are set alike, so a caption keeps its colour when another window is
    // activated.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ButtonText, color);
        palette.setColor(group, QPalette::WindowText, color);
    }
    // Disabled: the grey of a disabled command, so the state shows.
    const QColor grey(150, 150, 150);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    button->setPalette(palette);
}

} // namespace velka::forms
