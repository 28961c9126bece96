#pragma once
// TF_Single_Form5: the command-bar window with the "&Sair" button, Esc to close
// (the pop-up menu item Sair1 clicks B_Sair, so Esc does whatever that button
// does, also where a derived window gives it another handler) and Enter as Tab.
//
// Handlers are virtual and run through the application object's guarded
// dispatch. A derived window overrides a handler and, where it wants the base
// behaviour too, calls the base handler first.
//
// Lifecycle: create windows with velka::forms::createForm, which runs FormCreate
// once the window is built; FormShow runs on every showing. FormDestroy runs from
// the destructor of the class that defines it (a destructor cannot reach a
// derived override), so a derived window calls its own FormDestroy from its
// destructor and does not call the base one; the destructor chain runs that.
#include "forms/C_Global_Form5.h"

#include <QChar>

#include <memory>

class QAction;
class QMenu;
class QToolButton;

namespace Ui {
class TF_Single_Form5;
}

namespace velka::forms {

class KeyPreview;

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    // Runs FormCreate through the guarded dispatch (createForm calls it).
    void runFormCreate();

    virtual void B_SairClick(QObject* sender);
    virtual void Sair1Click(QObject* sender);
    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    virtual void FormDestroy(QObject* sender);
    // Sees every typed character before the focused control (key preview);
    // setting `key` to QChar() cancels it.
    virtual void FormKeyPress(QObject* sender, QChar& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TF_Single_Form5> m_ui;
    KeyPreview* m_keyPreview = nullptr; // child of the window
};

} // namespace velka::forms
