#include "SheetFrame/SpreadSheetView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSet>

#include "Camera/Camera.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/MySortFilterProxyModel.h"
#include "SheetFrame/TableModel.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"

SheetRowBatch::SheetRowBatch(QTableView* view)
    : m_header(view->verticalHeader()), m_wasEnabled(view->verticalHeader()->updatesEnabled())
{
    m_header->setUpdatesEnabled(false);
}

SheetRowBatch::~SheetRowBatch() { m_header->setUpdatesEnabled(m_wasEnabled); }

SpreadSheet::SpreadSheet(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    QHeaderView* header = horizontalHeader();
    header->setSortIndicatorShown(false);
    header->setSectionsMovable(true);
    connect(header, &QHeaderView::sectionClicked, this, &SpreadSheet::on_ColLabelClick);
    connect(header, &QHeaderView::sectionDoubleClicked, this, &SpreadSheet::on_Sort);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &SpreadSheet::on_customContextMenuRequested);
    connect(this, &QAbstractItemView::doubleClicked, this, &SpreadSheet::on_doubleClicked);

    hideAction = new QAction(tr("Hide"), this);
    hideAction->setStatusTip(tr("Hide the Property"));
    showAllAction = new QAction(tr("Show All"), this);
    showAllAction->setStatusTip(tr("Show all Properties"));
    deleteAction = new QAction(tr("Delete"), this);
    deleteAction->setStatusTip(tr("Delete Property"));
    renameAction = new QAction(tr("Rename"), this);
    renameAction->setStatusTip(tr("Rename Property"));
    connect(hideAction, &QAction::triggered, this, &SpreadSheet::on_ColHideMenu);
    connect(showAllAction, &QAction::triggered, this, &SpreadSheet::on_ShowAllMenu);
    connect(deleteAction, &QAction::triggered, this, &SpreadSheet::on_DelColMenu);
    connect(renameAction, &QAction::triggered, this, &SpreadSheet::on_act_Rename_triggered);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { leftColumn = v; });
    setFocusPolicy(Qt::ClickFocus);
}

SpreadSheet::~SpreadSheet()
{
    // The proxy goes with the view; the model is the window's.
    setModel(nullptr);
    delete m_proxy;
}

void SpreadSheet::SetSourceModel(TableModel* model)
{
    m_model = model;
    m_proxy = new MySortFilterProxyModel(this);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setSourceModel(model);
    setModel(m_proxy);
}

int SpreadSheet::SourceRow(const QModelIndex& viewIndex) const
{
    return m_proxy ? m_proxy->mapToSource(viewIndex).row() : -1;
}

int SpreadSheet::ViewRowOf(int obj) const
{
    if (!m_proxy || !m_model) return -1;
    return m_proxy->mapFromSource(m_model->index(obj, 0)).row();
}

bool SpreadSheet::AddColumn(int column) { return m_model && m_model->insertColumns(column, 1); }

void SpreadSheet::AddRow(int obj)
{
    if (m_proxy) m_proxy->insertRows(obj, 1);
}

void SpreadSheet::MoveToRow(int obj)
{
    if (mouseInside || !m_proxy || !m_model) return;
    const QModelIndex cell = m_proxy->mapFromSource(m_model->index(obj, leftColumn));
    setCurrentIndex(cell);
    if (!cell.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    setSelectionBehavior(QAbstractItemView::SelectRows);
    selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

void SpreadSheet::SetObjectRowHidden(int obj, bool hidden)
{
    const int row = ViewRowOf(obj);
    if (row >= 0) setRowHidden(row, hidden);
}

void SpreadSheet::HideObjectRow(int obj)
{
    if (onlySelected) SetObjectRowHidden(obj, true);
}

void SpreadSheet::ShowObjectRow(int obj)
{
    if (onlySelected) SetObjectRowHidden(obj, false);
}

void SpreadSheet::HideAllObjectRows()
{
    if (!onlySelected) return;
    SheetRowBatch batch(this);
    for (int obj = 0; obj < g_objCount; ++obj) SetObjectRowHidden(obj, true);
}

void SpreadSheet::on_showSelected(bool a)
{
    onlySelected = a;
    SheetRowBatch batch(this);
    if (a) {
        for (int obj = 0; obj < g_objCount; ++obj)
            SetObjectRowHidden(obj, g_objDeleted[obj] || g_objHidden[obj] || !g_objSelected[obj]);
        return;
    }
    const int rows = std::min(m_model ? m_model->rowCount() : 0, g_objCount);
    for (int obj = 0; obj < rows; ++obj) SetObjectRowHidden(obj, g_objDeleted[obj] || g_objHidden[obj]);
}

void SpreadSheet::ShowColumns(const QStringList& names)
{
    if (!m_model) return;
    const QSet<QString> shown(names.begin(), names.end());
    for (int c = 0; c < m_model->columnCount(); ++c) setColumnHidden(c, !shown.contains(PropListNameAt(c)));
    // The list refreshes after renames and typing too: the titles are redrawn.
    const int columns = m_model->columnCount();
    if (columns > 0) emit m_model->headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

// ---- sorting and the column header

void SpreadSheet::on_Sort(int col)
{
    if (!m_proxy) return;
    sortOrder = sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    const auto order = Qt::SortOrder(sortOrder);
    {
        // The row header puts every hidden row back in its new place.
        SheetRowBatch batch(this);
        m_proxy->sort(col, order);
    }
    horizontalHeader()->setSortIndicator(col, order);
    horizontalHeader()->setSortIndicatorShown(true);
}

void SpreadSheet::on_ColLabelClick(int col)
{
    selectColumn(col);
    horizontalHeader()->setSortIndicatorShown(false);
}

void SpreadSheet::on_RowLabelLClick(int row) { FlyToObject(SourceRow(m_proxy ? m_proxy->index(row, 0) : QModelIndex())); }

void SpreadSheet::FlyToObject(int obj)
{
    if (obj < 0 || obj >= g_objCount) return;
    ObjectSetCurrent(obj);
    CameraGoToObject(obj, false);
}

void SpreadSheet::on_customContextMenuRequested(const QPoint& pt)
{
    targetColumns.clear();
    const int clicked = horizontalHeader()->logicalIndexAt(pt);
    bool inClicked = false;
    for (const QModelIndex& index : selectedIndexes())
        if (index.column() == clicked) {
            inClicked = true;
            break;
        }
    const QModelIndexList whole = selectionModel()->selectedColumns();
    if (inClicked && !whole.isEmpty()) {
        for (const QModelIndex& index : whole) targetColumns.push_back(index.column());
    } else {
        targetColumns.push_back(clicked);
    }
    QMenu menu(this);
    menu.addAction(hideAction);
    menu.addAction(showAllAction);
    menu.addAction(renameAction);
    ModalScript::ExecMenu(&menu, horizontalHeader()->mapToGlobal(pt));
}

void SpreadSheet::on_ColHideMenu()
{
    for (int column : targetColumns) {
        PropListHideColumn(column);
        hideColumn(column);
    }
}

void SpreadSheet::on_ShowAllMenu()
{
    PropListShowAll();
    QHeaderView* header = horizontalHeader();
    for (int c = 0; c < header->count(); ++c) header->showSection(c);
}

void SpreadSheet::on_DelColMenu()
{
    for (int column : targetColumns) PropListDeleteColumn(column, true);
}

void SpreadSheet::on_act_Rename_triggered()
{
    if (targetColumns.empty()) return;
    const int column = targetColumns.front();
    const QString current = PropListNameAt(column);
    // The program writes and reads these by their names (" Title" is the
    // saved title line): renamed, their values would be lost to it.
    if (g_builtinColumns.contains(current)) {
        MainMessage(tr("The column \"%1\" is built in: it cannot be renamed.").arg(current));
        return;
    }
    QString answer;
    if (!ModalScript::GetText(this, answer, tr("Please enter a new name"), tr("Column name"), current)) return;
    // An empty answer keeps the name: renaming a name to itself would make it
    // unique against itself ("MW" to "MW_1").
    if (answer.isEmpty() || answer == current) return;
    PropListRenameColumn(column, answer);
}

void SpreadSheet::on_doubleClicked(const QModelIndex&) {}

// ---- current cell and selection

int SpreadSheet::FirstColumnInView() const
{
    for (int c = 0; m_model && c < m_model->columnCount(); ++c)
        if (columnViewportPosition(c) >= 0) return c;
    return -1;
}

void SpreadSheet::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (mouseInside && !multiRow) {
        const int now = SourceRow(current);
        if (now != SourceRow(previous) && now >= 0) FlyToObject(now);
    }
    QTableView::currentChanged(current, previous);
    if (mouseInside && m_proxy && m_proxy->mapToSource(current).column() != m_proxy->mapToSource(previous).column())
        leftColumn = FirstColumnInView();
}

void SpreadSheet::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The objects of the shown rows the selection covers, in the order its
    // ranges meet them: a whole table costs its rows, not its cells.
    std::vector<int> objects;
    std::vector<char> seen(g_objAttribs.size(), 0);
    const QItemSelection ranges = m_proxy && selectionModel() ? selectionModel()->selection() : QItemSelection();
    for (const QItemSelectionRange& range : ranges) {
        bool shownColumn = false;
        for (int c = range.left(); c <= range.right() && !shownColumn; ++c) shownColumn = !isColumnHidden(c);
        for (int row = range.top(); shownColumn && row <= range.bottom(); ++row) {
            if (isRowHidden(row)) continue;
            const int obj = SourceRow(m_proxy->index(row, range.left()));
            if (obj < 0 || size_t(obj) >= seen.size() || seen[size_t(obj)]) continue;
            seen[size_t(obj)] = 1;
            objects.push_back(obj);
        }
    }
    multiRow = objects.size() >= 2;
    if (multiRow) {
        // One step for the user's one selection.
        UndoMacroBegin(tr("spreadsheet selection"));
        ObjectClearSelection();
        for (int obj : objects)
            if (obj < g_objCount) ObjectSelect(obj);
        UndoMacroEnd();
    }
    QTableView::selectionChanged(selected, deselected);
}

// ---- keys, copy and paste

void SpreadSheet::keyPressEvent(QKeyEvent* event)
{
    // With whole rows selected, Insert and Delete add or remove no row: the
    // rows are the objects.  Delete then clears the cells below.
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty()) return;
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
        // One undo step for the cells cleared together.
        UndoMacroBegin(tr("spreadsheet clear"));
        for (const QModelIndex& index : selected) model()->setData(index, QString(), Qt::EditRole);
        UndoMacroEnd();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteFromKeyboard();
        return;
    }
    QTableView::keyPressEvent(event);
}

void SpreadSheet::CopyToClipboard()
{
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) return;
    const QItemSelectionRange& range = selection.first();
    QString text;
    if (copyTitles) {
        for (int c = range.left(); c <= range.right(); ++c)
            text += model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() + QLatin1Char('\t');
        text += QLatin1Char('\n');
    }
    for (int r = range.top(); r <= range.bottom(); ++r) {
        for (int c = range.left(); c <= range.right(); ++c) {
            if (c > range.left()) text += QLatin1Char('\t');
            text += model()->data(model()->index(r, c), Qt::DisplayRole).toString();
        }
        text += QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

void SpreadSheet::PasteFromKeyboard()
{
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty()) return;
    const int r0 = selected.first().row();
    const int c0 = selected.first().column();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    UndoMacroBegin(tr("spreadsheet paste"));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList pieces = lines[i].split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        for (int j = 0; j < pieces.size(); ++j) model()->setData(model()->index(r0 + i, c0 + j), pieces[j], Qt::EditRole);
    }
    UndoMacroEnd();
}

void SpreadSheet::on_Paste()
{
    if (selectedIndexes().isEmpty()) return;
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) return;
    const QModelIndex anchor = selection.first().topLeft();
    QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    // Only an empty remainder after the final newline is dropped: a text
    // copied without one keeps its last line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // One undo step, as the keyboard's paste.
    UndoMacroBegin(tr("spreadsheet paste"));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList pieces = lines[i].split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        for (int j = 0; j < pieces.size(); ++j)
            model()->setData(model()->index(anchor.row() + i, anchor.column() + j), pieces[j], Qt::EditRole);
    }
    UndoMacroEnd();
}
