#pragma once
// TF_Global_Form5: the white command-bar frame that the system's ordinary
// windows share. It adds no behaviour; derived windows put their buttons into
// the command bar (addCommand) and their controls into clientArea().
#include <QDialog>

#include <memory>

class QFrame;
class QHBoxLayout;

namespace Ui {
class TF_Global_Form5;
}

class QColor;
class QFont;

namespace velka::forms {

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

    // The area below the command bar, for the window's own controls.
    QWidget* clientArea() const;
    QFrame* toolBar() const; // ToolBar1
    QFrame* toolBarPanel() const; // Panel_ToolBar

    // Appends a button (or divider) to the command bar, after the ones already there.
    void addCommand(QWidget* widget);

    // The window's text colour (the frame writes white, the windows derived from it black).
    void setFontColor(const QColor& color);

protected:
    // Esc does nothing here: the derived windows give it its meaning.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TF_Global_Form5> m_ui;
};

// The look of a command-bar speed button: flat, caption under the glyph, bold
// navy; grey while disabled.
void styleCommandButton(QWidget* button);

// The font the windows are designed in: "MS Sans Serif" 8 pt, or where it is
// missing Liberation Sans (Arial's metrics), which keeps the designed widths.
QFont designFont();

// A button's caption in `color` while it is enabled and in grey while it is
// disabled (a single colour for every state would hide the disabled state).
void setCommandTextColor(QWidget* button, const QColor& color);

} // namespace velka::forms
