#pragma once
// TF_Print_Form5: the base of the report windows, where the user fills in report
// filters and then previews, prints or exports. It has its own command bar
// ("&Visualiza", "&Imprime", "E&xportar" and "&Envia" hidden, "&Sair"), Enter as
// Tab, a click guard around the derived window's preview and print handlers,
// Preview (the preview window) and the export routines.
//
// Handlers are virtual and run through the application object's guarded
// dispatch. A derived window overrides B_VisualizaClick and/or B_ImprimeClick
// (calling the base handler first), fills clientArea() with its filters, and
// does not replace FormCreate, which installs the guard. Create windows with
// velka::forms::createForm, which runs FormCreate once the window is built.
// There is no Esc shortcut and no pop-up menu.
#include "platform/xlsx/XlsxWriter.h"

#include <QChar>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QPrintDialog;
class QPrinter;
class QToolButton;

namespace Ui {
class TF_Print_Form5;
}

namespace velka::db {
class TQuery;
}
namespace velka::report {
class Report;
}
namespace velka::ui {
class LanguageDispatcher;
}

namespace velka::forms {

class KeyPreview;
struct PreviewForm;

class TF_Print_Form5 : public QDialog {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject* sender)>;

    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    // Runs FormCreate through the guarded dispatch (createForm calls it).
    void runFormCreate();

    // The area below the command bar, for the derived window's controls.
    QWidget* clientArea() const;

    // --- components ---
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Exportar = nullptr;
    QToolButton* B_Envia = nullptr;
    QToolButton* B_Sair = nullptr;
    QFrame* ToolButton1 = nullptr;
    // The printer-selection dialog (page ranges allowed), made when first used.
    QPrintDialog* PrintDialog1();

    // The translation component: bound to the language dispatcher of the data
    // module. The dispatcher installs Qt translators; the window retranslates its
    // captions on the language-change event that follows.
    struct TranslationComponent {
        QStringList langNames{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
        QString language = QStringLiteral("Portuguese");
        QPointer<ui::LanguageDispatcher> dispatcher;
    } siLang_F_Print_Form5;

    // The spreadsheet writer of the export routines (Excel 2007 format).
    xlsx::XlsxWriter XLS;

    // --- fields for derived windows (the base never reads or writes them) ---
    db::TQuery* MainTable = nullptr;
    report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    // --- handlers ---
    virtual void FormCreate(QObject* sender);
    // Enter as Tab (key preview): setting `key` to QChar() cancels it.
    virtual void FormKeyPress(QObject* sender, QChar& key);
    virtual void FormShow(QObject* sender);
    virtual void B_VisualizaClick(QObject* sender);
    virtual void B_ImprimeClick(QObject* sender);
    virtual void B_SairClick(QObject* sender);
    // Runs the printer-selection dialog; its result is not used.
    virtual void B_ConfiguraClick(QObject* sender);
    virtual void ToolButton6Click(QObject* sender);
    // Shows the report in a preview window (created by the application's form
    // creation, released when it closes, also after a failure).
    virtual void Preview(QObject* sender, report::Report* report);
    // The same with a choice of forms in the preview (see TF_Preview::setFormChoices).
    void PreviewForms(QObject* sender, const std::vector<PreviewForm>& forms, int current);

    // --- export routines ---
    void exportar_relatorio(db::TQuery* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas);
    void exportar_excel2(db::TQuery& Q_Registro, const QString& caminho);
    void exportar_pdf(report::Report& ppRelatorio, const QString& caminho);
    void exportar_excel(db::TQuery& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    void abrir_planilha(const QString& fileName);

    // A guarded preview or print handler is running.
    bool botaoClicado() const { return BotaoClicado; }

protected:
    // The handler a button runs before FormCreate installs the guard (the window
    // description's binding). A derived window that binds "&Imprime" to its
    // B_VisualizaClick says so here, in its constructor; FormCreate then saves it.
    void bindClick(QToolButton* button, ClickHandler handler);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Esc does nothing: report windows have no Esc shortcut.
    void keyPressEvent(QKeyEvent* event) override;
    // A group of radio buttons is one stop for Tab and Shift+Tab: its checked
    // button (any, when none is checked); the next Tab leaves the group.
    bool focusNextPrevChild(bool next) override;

private:
    void guardClick(QObject* sender, const ClickHandler& handler);
    void retranslate();

    std::unique_ptr<Ui::TF_Print_Form5> m_ui;
    KeyPreview* m_keyPreview = nullptr; // child of the window
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintDialog> m_printDialog;
    QString m_baseCaption;

    // What each guarded button runs now: its description binding until FormCreate, then the guard.
    ClickHandler m_visualizaBinding;
    ClickHandler m_imprimeBinding;

    bool BotaoClicado = false;
    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;
    QVariant ExcelApp;
    QVariant OpenOffice;
    QVariant OpenDesktop;
    QVariant DocOpenOffice;
};

} // namespace velka::forms
