#pragma once
// TF_Erro: the error window, and Translate, the handler of every error that
// escapes an event handler of the library's windows.
//
// Translate takes one of two paths, chosen by the message:
// - a message containing "CTB_ONLINE" (an error of the database's online
//   accounting integration): the database records the inconsistencies, the
//   inconsistency window lists them when there are any, and they are cleared;
// - any other message: the database turns it into a friendly text that this
//   window shows; the message as raised is kept as the technical message, which
//   the context menu copies to the clipboard.
#include <QDialog>
#include <QString>

#include <exception>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace Ui {
class TF_Erro;
}

namespace velka::errors {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    QLabel* Image1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    // The message as raised of the last error shown on the normal path.
    QString sMensagemTecnica;

    // The error handler. Its own database errors leave it (see installTranslate).
    virtual void Translate(QObject* sender, const std::exception& e);
    // OK and "Fechar": ends the modal run.
    virtual void SpeedButton1Click(QObject* sender);
    // Puts the shown and the technical message on the clipboard.
    virtual void Copiarinformaestcnicas1Click(QObject* sender);

    // The clipboard text of Copiarinformaestcnicas1Click: five items, each ended by CR LF.
    QString technicalInformation() const;

protected:
    // Esc does not close this window; OK, "Fechar" and Enter do.
    void keyPressEvent(QKeyEvent* event) override;
    // The window lives from load to exit: its captions follow a language change.
    void changeEvent(QEvent* event) override;

private:
    void translateNormal(const QString& message);
    void translateAccounting();

    std::unique_ptr<Ui::TF_Erro> m_ui;
};

// Makes window.Translate the application's handler of unhandled errors. An error
// that leaves Translate itself (its own query failing) is not handled again by
// the library: it is shown in the platform's plain error box, as the loop that
// runs the windows would report it.
void installTranslate(TF_Erro& window);

} // namespace velka::errors

namespace velka {
// The library's single error window: created at load, freed at exit.
extern errors::TF_Erro* F_Erro;
} // namespace velka
