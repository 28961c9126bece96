#pragma once
// TF_Preview: shows a generated report page by page, with page navigation, a
// zoom choice, printing and closing. The report engine's viewer does the
// rendering; this window wires it to its page box, zoom list, buttons and keys.
// Beside the viewer: the report's outline (group values and pages), a strip of
// page thumbnails and a text search over the laid-out pages.
//
// Pages are laid out in the background: the first page shows as soon as it
// exists and the status bar counts the pages as they come. While the user waits
// for a page (the first one, or one asked for before it exists) the cursor is
// busy and, past a second, a progress dialog offers to cancel. Closing the
// window cancels the layout. Ctrl+C copies the selected text of the page (or
// the whole page).
//
// Handlers are virtual and run through the application object's guarded dispatch.
#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QProgressDialog;
class QToolButton;

namespace Ui {
class TF_Preview;
}

namespace velka::controls {
class TNumEdit;
}

namespace velka::report {
class Report;
class ReportViewer;
class ReportOutlineView;
class ReportThumbnailView;
}

namespace velka::ui {
class ScopedHourglass;
}

namespace velka::forms {

// A form of a report the preview may switch to: its caption and the report,
// prepared for a run (statement parameters set).
struct PreviewForm {
    QString caption;
    report::Report* report = nullptr;
};

class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // The preview has no creation handler of its own (the application's form creation calls this).
    void runFormCreate() {}

    // Binds the viewer to the report and shows the window modally (maximised);
    // returns when the window closes. The first page appears without user action.
    void Execute(report::Report* report);

    // Other forms of the same report: a "Forma" choice at the right end of the tool
    // bar lists their captions, with `current` (the report Execute shows) chosen;
    // picking another shows that report from its first page. Fewer than two forms
    // show no choice. Call before Execute; the reports must outlive the window.
    void setFormChoices(const std::vector<PreviewForm>& forms, int current);
    QComboBox* formChoice = nullptr; // nullptr without form choices

    report::ReportViewer* ppViewer1 = nullptr;
    report::ReportOutlineView* outlineView = nullptr;
    report::ReportThumbnailView* thumbnailView = nullptr;
    QProgressBar* layoutProgressBar = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* L_Status = nullptr;
    QFrame* ToolBar1 = nullptr;
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QFrame* ToolButton7 = nullptr;
    QFrame* Panel4 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    controls::TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    QLineEdit* E_Localizar = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* Sair1 = nullptr;
    QAction* Copiar1 = nullptr;

    bool executed() const { return Executed; }
    // The progress dialog of the current wait (shown past a second); nullptr without a wait.
    QProgressDialog* progressDialog() const { return m_progress; }

    virtual void FormShow(QObject* sender);
    virtual void NumEdit1Enter(QObject* sender);
    virtual void NumEdit1Exit(QObject* sender);
    // The key goes on to the page box afterwards in every case.
    virtual void NumEdit1KeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    virtual void ppViewer1PageChange(QObject* sender);
    virtual void ppViewer1StatusChange(QObject* sender);
    virtual void AdrockComboBox1Change(QObject* sender);
    virtual void SpeedButton3Click(QObject* sender);
    virtual void SpeedButton4Click(QObject* sender);
    virtual void SpeedButton5Click(QObject* sender);
    virtual void SpeedButton6Click(QObject* sender);
    virtual void B_ImprimeClick(QObject* sender);
    virtual void B_SairClick(QObject* sender);
    virtual void Imprime1Click(QObject* sender);
    virtual void Irparapgina1Click(QObject* sender);
    virtual void Zoom1Click(QObject* sender);
    virtual void Sair1Click(QObject* sender);
    // Bound to nothing: print as B_ImprimeClick, close as B_SairClick.
    virtual void SpeedButton1Click(QObject* sender);
    virtual void SpeedButton2Click(QObject* sender);
    // Finds the next occurrence of the search box's text in the report.
    virtual void E_LocalizarReturn(QObject* sender);
    // Ctrl+C: the selected text of the page, or the whole page, to the clipboard.
    virtual void Copiar1Click(QObject* sender);
    // Closing the window cancels the layout.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The pop-up of this window that is open (a list's, a menu); nullptr when none.
    QWidget* openPopup() const;

private:
    // Binds the viewer to a report, with the outline and thumbnails it asks for.
    void showReport(report::Report* report);
    std::vector<PreviewForm> m_forms;
    // Follows the viewer's layout: the status bar's progress, the wait and its dialog.
    void layoutStateChanged();
    void waitCancelled();
    std::unique_ptr<Ui::TF_Preview> m_ui;
    QProgressDialog* m_progress = nullptr; // child of the window
    std::unique_ptr<ui::ScopedHourglass> m_waitCursor;
    bool Executed = false;
    bool m_pageBoxEntered = false; // the page box had its first focus entry of this showing
};

} // namespace velka::forms
