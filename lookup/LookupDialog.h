#pragma once
// What the four lookup dialogs share as Qt windows:
// - the modal run (exec), which also copes with a dialog that closes itself
//   while it is being shown (a search on show that found its one row), and
//   hands a failure of the show handler to the caller of exec;
// - pop-up menu shortcuts as the system's windows know them: a key goes to the
//   pop-up menu of the focused control, else of its nearest parent that has
//   one; a key no menu takes goes to the control's key-down handler;
// - the link between a grid's current row and its query's cursor;
// - the form's Tag.
// Handlers run through the application object's guarded dispatch.
#include <QDialog>
#include <QHash>
#include <QPointer>

#include <exception>
#include <optional>

class QEventLoop;
class QKeyEvent;
class QMenu;
class QTableView;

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

protected:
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
