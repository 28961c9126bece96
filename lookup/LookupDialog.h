#pragma once
// What the four lookup dialogs share as Qt windows:
// - the modal run (exec), which also copes with a dialog that closes itself
//   while it is being shown (a search on show that found its one row), and
//   hands a failure of the show handler to the caller of exec;
// - pop-up menu shortcuts as the system's windows know them: a key goes to the
//   pop-up menu of the focused control, else of its nearest parent that has
//   one; a key no menu takes goes to the control's key-down handler;
// - the link between a grid's current row and its query's cursor;
// - the form's Tag;
// - the components every lookup window has (tool bar, OK and Cancel, the
//   search word, the query and the two pop-up menus) and the OK/Cancel
//   handlers, which are the same in every window.
// Handlers run through the application object's guarded dispatch.
#include <QDialog>
#include <QHash>
#include <QPointer>

#include "lookup/LookupSql.h"

#include <exception>
#include <optional>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QEventLoop;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace velka::db {
class TQuery;
}

namespace velka::lookup {

class LookupDialog : public QDialog {
    Q_OBJECT
public:
    explicit LookupDialog(QWidget* parent = nullptr);
    ~LookupDialog() override;

    int Tag = 0;

    // Shows the dialog modally and returns its result (QDialog::Accepted for OK).
    // A failure of FormShow leaves here, the dialog hidden. Tests replace or
    // drive this step.
    int exec() override;

    virtual void FormShow(QObject* sender);
    virtual void B_OKClick(QObject* sender);
    virtual void B_CancelaClick(QObject* sender);
    virtual void OK1Click(QObject* sender);
    virtual void Cancela1Click(QObject* sender);

    // Components every lookup window has; set by the window's constructor.
    QFrame* Panel_ToolBar = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Tabela = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    db::TQuery* Query = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;

    static bool isEnterKey(int key);

    // --- texts in the session's language; the statement keeps its own names ---
    // A column's title as the user reads it: the column's name (its alias in the
    // statement) in the session's language when the translations know it.
    static QString columnTitle(const QString& fieldName);
    // Fills a column list: each item shows columnTitle(name) and holds the name.
    static void fillColumnList(QComboBox* list, const QStringList& fieldNames);
    // Shows the items of an operator or column list in the session's language;
    // each item holds its own text ("Iniciado", "=", "Razão Social", ...). Call
    // again after a language change.
    static void translateListItems(QComboBox* list);
    // The name or operator an item of such a list holds (its text when it holds none).
    static QString chosenValue(const QComboBox* list);
    // Titles the grid's columns by columnTitle (after every open: fields are new then).
    void titleGridColumns();
    // The letter case the three case buttons choose (the third is "identical").
    static SearchCase searchCaseOf(const QRadioButton* upper, const QRadioButton* lower);

protected:
    // Takes the shared components from the window's generated form.
    template <class Form>
    void takeCommonComponents(Form& form)
    {
        Panel_ToolBar = form.Panel_ToolBar;
        B_OK = form.B_OK;
        B_Cancela = form.B_Cancela;
        B_Tabela = form.B_Tabela;
        Panel1 = form.Panel1;
        Word_Search = form.Word_Search;
        Pesquisar1 = form.Pesquisar1;
        OK1 = form.OK1;
        Cancela1 = form.Cancela1;
    }
    // After takeCommonComponents: styles the tool bar's commands, creates Query
    // (on the database Data_Base), PopupMenu1 (Pesquisar1, OK1, Cancela1) and
    // PopupMenu2 (`searchItem`), and connects OK and Cancel. The window
    // attaches the menus to its controls.
    void setUpCommonComponents(QAction* searchItem);
    // Shows `grid` over `model`, columns sized to their contents (GridColumns.h),
    // sortable by its column titles when `sortable`, and links its current row to
    // Query's cursor.
    void setUpGrid(QTableView* grid, QAbstractItemModel* model, bool sortable);
    // Shows or hides the search area and its commands.
    void showSearchArea(QWidget* searchButton, bool shown);
    // The focus on show: the search word (selected) when the search is on
    // (Tag 1), else `grid`.
    void focusSearchOrGrid(QWidget* grid);
    // After a search: one row found is taken at once (OK); with more, the
    // cursor goes back to the first row.
    void acceptSingleRow();
    // After a search from the menu: the user goes on in the grid when the
    // search left rows to choose from; after a search that found nothing the
    // word stays under the cursor.
    void focusGridWhenRowsLeft(QWidget* grid);

    // Closes the dialog with `result`; while the dialog is being shown the close
    // happens as soon as the show is complete.
    void closeWith(int result);

    // Gives `control` its pop-up menu: right click opens it, and its items'
    // shortcuts act while the focus is in the control or in one of its children.
    void setPopupMenu(QWidget* control, QMenu* menu);
    // Watches the keys of every control of the window (call once the controls exist).
    void watchKeys();
    // A key that no pop-up menu took, at the control that received it; true when handled.
    virtual bool controlKeyDown(QWidget* control, QKeyEvent* event);

    // Keeps the grid's current row and the query's cursor on the same row.
    void linkGridCursor(QTableView* grid, db::TQuery* query);
    // False while code walks the query's rows: the grid stays where it is.
    bool m_gridFollowsCursor = true;
    // Makes `row` of the grid current (on its first shown column).
    static void selectGridRow(QTableView* grid, int row);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool routeKey(QWidget* control, QKeyEvent* event);

    QHash<QWidget*, QPointer<QMenu>> m_popupMenus;
    QEventLoop* m_loop = nullptr;
    bool m_inShow = false;
    bool m_modalShow = false;
    std::optional<int> m_pendingClose;
    std::exception_ptr m_showError;
};

} // namespace velka::lookup
