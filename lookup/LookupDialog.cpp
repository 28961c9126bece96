/*
 * Runs a modal dialog on its own event loop, routes its keys to pop-up menus and ties a grid's
 * current row to a query's cursor. exec shows the window and showEvent runs FormShow inside that
 * show; a close or failure arising there is parked in m_pendingClose or m_showError until show
 * returns. exec then acts on it or enters the loop, which hideEvent quits. Keys from watched
 * children and from the dialog itself meet in routeKey. A window calls takeCommonComponents, then
 * setUpCommonComponents, then setUpGrid, as each uses pointers set by the one before.
 */
#include "lookup/LookupDialog.h"

#include "datamodule/DatabaseName.h"
#include "forms/C_Global_Form5.h"
#include "lookup/GridColumns.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>

namespace velka::lookup {

namespace {

// Enter of the keypad and of the main keyboard are the same key here.
QKeyCombination normalized(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Qt flags keypad events with this modifier, so a shortcut written without it would not
    // compare equal.
    return QKeyCombination(modifiers & ~Qt::KeypadModifier, key);
}

bool isShortcut(const QAction* action, const QKeyEvent* event)
{
    // Only single-step shortcuts can match: an empty sequence has count 0 and a chord such as
    // Ctrl+K, Ctrl+C has 2.
    const QKeySequence shortcut = action->shortcut();
    if (shortcut.count() != 1)
        return false;
    const QKeyCombination wanted = normalized(shortcut[0].key(), shortcut[0].keyboardModifiers());
    return wanted == normalized(Qt::Key(event->key()), event->modifiers());
}

} // namespace

LookupDialog::LookupDialog(QWidget* parent) : QDialog(parent) {}

LookupDialog::~LookupDialog() = default;

int LookupDialog::exec()
{
    // Clears what an earlier run may have left; Rejected is the answer when the window is hidden
    // without a call to done.
    m_pendingClose.reset();
    m_showError = nullptr;
    setResult(QDialog::Rejected);
    setWindowModality(Qt::ApplicationModal);
    // Set only around show, it tells showEvent that exec is waiting to rethrow a failure and to
    // carry out a parked close.
    m_modalShow = true;
    show();
    m_modalShow = false;
    if (m_showError) {
        hide();
        std::rethrow_exception(std::exchange(m_showError, nullptr));
    }
    // When FormShow finds a single row, closeWith has parked Accepted; done hides the window here,
    // the test below fails and exec returns Accepted without entering the loop.
    if (const std::optional<int> pending = std::exchange(m_pendingClose, std::nullopt))
        done(*pending);
    if (isVisible()) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        // The loop is a local object, so the pointer must be cleared before a later hideEvent
        // could use it.
        m_loop = nullptr;
    }
    return result();
}

void LookupDialog::FormShow(QObject*) {}

void LookupDialog::B_OKClick(QObject*)
{
    closeWith(QDialog::Accepted);
}

void LookupDialog::B_CancelaClick(QObject*)
{
    closeWith(QDialog::Rejected);
}

// Goes through the virtual button handler, so a window that overrides B_OKClick changes the menu
// item as well; Cancela1Click works the same way.
void LookupDialog::OK1Click(QObject*)
{
    B_OKClick(B_OK);
}

void LookupDialog::Cancela1Click(QObject*)
{
    B_CancelaClick(B_Cancela);
}

namespace {

// The texts of the lookups' lists and titles that the statements and the
// search line use as they are, in the order the translations list them.
const char* const kListTexts[] = {
    QT_TRANSLATE_NOOP("velka::lookup::LookupDialog", "Iniciado"),
    QT_TRANSLATE_NOOP("velka::lookup::LookupDialog", "Finalizado"),
    QT_TRANSLATE_NOOP("velka::lookup::LookupDialog", "Contendo"),
    QT_TRANSLATE_NOOP("velka::lookup::LookupDialog", "Razão Social"),
    QT_TRANSLATE_NOOP("velka::lookup::LookupDialog", "Código"),
    QT_TRANSLATE_NOOP("velka::lookup::LookupDialog", "CGC"),
    QT_TRANSLATE_NOOP("velka::lookup::LookupDialog", "Fantasia"),
    QT_TRANSLATE_NOOP("velka::lookup::LookupDialog", "Descrição"),
};

QString translatedListText(const QString& text)
{
    const QByteArray source = text.toUtf8();
    for (const char* known : kListTexts)
        if (source == known)
            return QCoreApplication::translate("velka::lookup::LookupDialog", known);
    return text;
}

} // namespace

QString LookupDialog::columnTitle(const QString& fieldName)
{
    return translatedListText(fieldName);
}

void LookupDialog::fillColumnList(QComboBox* list, const QStringList& fieldNames)
{
    for (const QString& name : fieldNames)
        list->addItem(columnTitle(name), name);
}

// On the first call an item holds no data, so its visible text is taken as the source and stored.
// Later calls translate from the stored text: "Código" already shown in another language would no
// longer match the list of known texts.
void LookupDialog::translateListItems(QComboBox* list)
{
    for (int i = 0; i < list->count(); ++i) {
        const QVariant held = list->itemData(i);
        const QString source = held.isValid() ? held.toString() : list->itemText(i);
        list->setItemData(i, source);
        list->setItemText(i, translatedListText(source));
    }
}

QString LookupDialog::chosenValue(const QComboBox* list)
{
    const QVariant held = list->currentData();
    return held.isValid() ? held.toString() : list->currentText();
}

void LookupDialog::titleGridColumns()
{
    for (int i = 0; i < Query->FieldCount(); ++i)
        Query->Fields(i).setDisplayLabel(columnTitle(Query->Fields(i).FieldName()));
}

bool LookupDialog::isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

SearchCase LookupDialog::searchCaseOf(const QRadioButton* upper, const QRadioButton* lower)
{
    if (upper->isChecked())
        return SearchCase::Upper;
    if (lower->isChecked())
        return SearchCase::Lower;
    return SearchCase::Identical;
}

void LookupDialog::setUpCommonComponents(QAction* searchItem)
{
    for (QToolButton* button : {B_OK, B_Cancela, B_Tabela})
        forms::styleCommandButton(button);

    Query = new db::TQuery(this); // child of the window
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(velka::kDataBaseName);

    PopupMenu1 = new QMenu(this); // child of the window
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Pesquisar1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(OK1);
    PopupMenu1->addAction(Cancela1);
    PopupMenu2 = new QMenu(this); // child of the window
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(searchItem);

    connectGuarded(B_OK, &QToolButton::clicked, this, [this](auto&&...) { B_OKClick(B_OK); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](auto&&...) { B_CancelaClick(B_Cancela); });
    connectGuarded(OK1, &QAction::triggered, this, [this](auto&&...) { OK1Click(OK1); });
    connectGuarded(Cancela1, &QAction::triggered, this, [this](auto&&...) { Cancela1Click(Cancela1); });
}

// The order matters: fitColumnsToContents connects to the model the grid already has, and
// linkGridCursor connects to the selection model that setModel creates. `sortable` only makes the
// titles clickable; the sort itself has to be connected by the window.
void LookupDialog::setUpGrid(QTableView* grid, QAbstractItemModel* model, bool sortable)
{
    grid->setModel(model);
    fitColumnsToContents(grid);
    if (sortable) {
        grid->horizontalHeader()->setSectionsClickable(true);
        grid->horizontalHeader()->setHighlightSections(true);
    }
    linkGridCursor(grid, Query);
}

void LookupDialog::showSearchArea(QWidget* searchButton, bool shown)
{
    searchButton->setVisible(shown);
    Panel1->setVisible(shown);
    // Disabling the item also silences its shortcut, since routeKey skips disabled actions.
    Pesquisar1->setEnabled(shown);
}

void LookupDialog::focusSearchOrGrid(QWidget* grid)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        grid->setFocus();
    }
}

void LookupDialog::acceptSingleRow()
{
    // Counting to 2 is enough to tell one row from several without reading the rest; with no rows
    // nothing happens.
    const int rows = countRowsUpTo(*Query, 2);
    if (rows == 1)
        B_OKClick(B_OK);
    else if (rows == 2)
        Query->First();
}

void LookupDialog::focusGridWhenRowsLeft(QWidget* grid)
{
    if (isVisible() && Query->Active() && !Query->IsEmpty())
        grid->setFocus();
}

void LookupDialog::closeWith(int result)
{
    // Hiding a window from inside its own show would leave the platform window on
    // screen: the close waits until the show is complete.
    if (m_inShow) {
        m_pendingClose = result;
        return;
    }
    done(result);
}

void LookupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring a minimised window,
    // and must not run FormShow again.
    if (event->spontaneous())
        return;
    m_inShow = true;
    if (m_modalShow) {
        try {
            FormShow(this);
        } catch (...) {
            // An exception must not travel through Qt's event dispatch, so it is kept for exec to
            // rethrow.
            m_showError = std::current_exception();
        }
    } else {
        Application::instance().guarded(this, [this] { FormShow(this); });
    }
    m_inShow = false;
    if (!m_modalShow && m_pendingClose) {
        // Shown without exec: close once control is back in the event loop.
        QMetaObject::invokeMethod(this, [this] {
            // The value is taken at the time of the call: if exec has cleared it meanwhile,
            // nothing is closed.
            if (const std::optional<int> pending = std::exchange(m_pendingClose, std::nullopt))
                done(*pending);
        }, Qt::QueuedConnection);
    }
}

void LookupDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (m_loop)
        m_loop->quit();
}

// Fill the menu first: only the actions it holds at this call get the widget-only shortcut
// context. The stored QPointer turns null if the menu is deleted, and routeKey then passes over
// it.
void LookupDialog::setPopupMenu(QWidget* control, QMenu* menu)
{
    m_popupMenus.insert(control, menu);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, menu,
            [control, menu](const QPoint& pos) { menu->popup(control->mapToGlobal(pos)); });
    // The menu shows its items' shortcuts; the keys themselves are routed here
    // (routeKey), so the items never act as window-wide shortcuts.
    for (QAction* action : menu->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
}

void LookupDialog::watchKeys()
{
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool LookupDialog::controlKeyDown(QWidget*, QKeyEvent*)
{
    return false;
}

// Climbs from the control to the dialog and triggers the first enabled, visible action whose
// shortcut matches. A menu without a match does not end the climb, so a parent's menu can still
// answer. The climb stops at the dialog, and only then is controlKeyDown asked.
bool LookupDialog::routeKey(QWidget* control, QKeyEvent* event)
{
    for (QWidget* w = control; w; w = (w == this ? nullptr : w->parentWidget())) {
        const QPointer<QMenu> menu = m_popupMenus.value(w);
        if (!menu)
            continue;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled() && action->isVisible() && isShortcut(action, event)) {
                action->trigger();
                return true;
            }
        }
    }
    bool handled = false;
    Application::instance().guarded(control, [&] { handled = controlKeyDown(control, event); });
    return handled;
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* control = qobject_cast<QWidget*>(watched);
        // The window test leaves out child widgets that are windows themselves, such as the pop-up
        // menus. Returning true keeps the key from the control. A key the control ignores is
        // passed by Qt to its parent, so one press can reach routeKey, and controlKeyDown, several
        // times with different controls.
        if (control && control->window() == this && routeKey(control, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LookupDialog::keyPressEvent(QKeyEvent* event)
{
    if (routeKey(this, event))
        return;
    // Esc closes only through a pop-up menu item that says so.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LookupDialog::selectGridRow(QTableView* grid, int row)
{
    QAbstractItemModel* model = grid->model();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    // The current column is kept while it is shown; otherwise the first shown one is used, so with
    // column 0 hidden and no current cell row 5 becomes (5, 1). With all columns hidden nothing is
    // selected.
    int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
    if (column < 0 || grid->isColumnHidden(column)) {
        column = -1;
        for (int c = 0; c < model->columnCount() && column < 0; ++c)
            if (!grid->isColumnHidden(c))
                column = c;
    }
    if (column < 0)
        return;
    const QModelIndex index = model->index(row, column);
    if (grid->currentIndex() != index)
        grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Each direction acts only on a real difference, which stops the two from calling each other
// endlessly. Record numbers start at 1, so grid row 4 becomes RecNo 5. m_gridFollowsCursor holds
// back only moves from query to grid, not the selection after opening. Giving the grid another
// model replaces its selection model and breaks the link.
void LookupDialog::linkGridCursor(QTableView* grid, db::TQuery* query)
{
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, query,
            [this, query](const QModelIndex& current) {
                if (current.isValid() && query->Active() && query->currentRow() != current.row())
                    Application::instance().guarded(this, [&] { query->setRecNo(current.row() + 1); });
            });
    connect(query, &db::TQuery::currentRowChanged, grid, [this, grid](int row) {
        if (m_gridFollowsCursor)
            selectGridRow(grid, row);
    });
    // Opening puts the cursor on the first row without announcing a move.
    connect(query, &db::TQuery::opened, grid, [grid, query] { selectGridRow(grid, query->currentRow()); });
}

} // namespace velka::lookup
