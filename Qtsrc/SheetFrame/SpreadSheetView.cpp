#include "SheetFrame/SpreadSheetView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <climits>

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

bool SpreadSheet::HasRowFor(int obj) const
{
    return obj >= 0 && obj < g_objCount && m_model && obj < m_model->rowCount() && g_objDeleted && g_objHidden;
}

void SpreadSheet::HoldRowHeader()
{
    // A command that hides or shows many rows one by one would make the row
    // header recompute every position after each one: it waits until the
    // command is done, when the event loop comes back.
    QHeaderView* header = verticalHeader();
    if (m_rowHeaderHeld || !header->updatesEnabled()) return;
    m_rowHeaderHeld = true;
    header->setUpdatesEnabled(false);
    QTimer::singleShot(0, this, [this] {
        m_rowHeaderHeld = false;
        verticalHeader()->setUpdatesEnabled(true);
    });
}

void SpreadSheet::SetObjectRowHidden(int obj, bool hidden)
{
    const int row = ViewRowOf(obj);
    if (row < 0 || isRowHidden(row) == hidden) return;
    HoldRowHeader();
    setRowHidden(row, hidden);
}

bool SpreadSheet::RowHiddenByFlags(int obj) const
{
    return g_objDeleted[obj] || g_objHidden[obj] || (onlySelected && !g_objSelected[obj]);
}

void SpreadSheet::RefreshObjectRow(int obj)
{
    if (HasRowFor(obj)) SetObjectRowHidden(obj, RowHiddenByFlags(obj));
}

void SpreadSheet::RefreshObjectRows()
{
    SheetRowBatch batch(this);
    const int rows = std::min(m_model ? m_model->rowCount() : 0, g_objCount);
    for (int obj = 0; obj < rows && g_objDeleted && g_objHidden; ++obj) SetObjectRowHidden(obj, RowHiddenByFlags(obj));
}

void SpreadSheet::HideObjectRow(int obj)
{
    if (onlySelected) SetObjectRowHidden(obj, true);
}

void SpreadSheet::ShowObjectRow(int obj)
{
    // A deleted or hidden object's row stays hidden whatever the selection says.
    if (onlySelected && HasRowFor(obj)) SetObjectRowHidden(obj, g_objDeleted[obj] || g_objHidden[obj]);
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
    RefreshObjectRows();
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
    // The list of selected cells is long on a whole sheet: made for Delete only.
    if (!selectionModel() || !selectionModel()->hasSelection()) return;
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
        // One undo step for the cells cleared together.
        UndoMacroBegin(tr("spreadsheet clear"));
        for (const QModelIndex& index : selectedIndexes()) model()->setData(index, QString(), Qt::EditRole);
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

namespace {

// The header's shown sections from visual index `first` to `last`, in the
// order the user sees them: hidden ones skipped, moved ones where they stand.
std::vector<int> ShownSections(const QHeaderView* header, int first, int last, int most = INT_MAX)
{
    std::vector<int> out;
    for (int visual = std::max(first, 0); visual <= last && visual < header->count() && int(out.size()) < most;
         ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) out.push_back(logical);
    }
    return out;
}

// The visual span [first, last] of the logical sections from..to.
void VisualSpan(const QHeaderView* header, int from, int to, int& first, int& last)
{
    if (!header->sectionsMoved()) {
        first = std::min(first, from);
        last = std::max(last, to);
        return;
    }
    for (int logical = from; logical <= to; ++logical) {
        const int visual = header->visualIndex(logical);
        if (visual < 0) continue;
        first = std::min(first, visual);
        last = std::max(last, visual);
    }
}

// Tells the user what of a paste found no shown cell; silent when all did.
void TellWhatThePasteLeftOut(int lines, int linesLeft, int valuesLeft)
{
    QStringList told;
    if (linesLeft == 1)
        told << SpreadSheet::tr("1 of the %1 pasted lines was not written: the sheet shows no more rows below it.")
                        .arg(lines);
    else if (linesLeft > 1)
        told << SpreadSheet::tr("%1 of the %2 pasted lines were not written: the sheet shows no more rows below them.")
                        .arg(linesLeft)
                        .arg(lines);
    if (valuesLeft == 1)
        told << SpreadSheet::tr("1 pasted value was not written: the sheet shows no more columns to its right.");
    else if (valuesLeft > 1)
        told << SpreadSheet::tr("%1 pasted values were not written: the sheet shows no more columns to their right.")
                        .arg(valuesLeft);
    if (!told.isEmpty()) MainMessage(told.join(QLatin1Char('\n')));
}

}  // namespace

bool SpreadSheet::CopyArea(std::vector<int>& rows, std::vector<int>& columns) const
{
    const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QItemSelectionRange& range : selection) {
        VisualSpan(verticalHeader(), range.top(), range.bottom(), top, bottom);
        VisualSpan(horizontalHeader(), range.left(), range.right(), left, right);
    }
    rows = ShownSections(verticalHeader(), top, bottom);
    columns = ShownSections(horizontalHeader(), left, right);
    return !rows.empty() && !columns.empty();
}

bool SpreadSheet::PasteAnchor(int& row, int& column) const
{
    const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
    for (const QItemSelectionRange& range : selection) {
        int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
        VisualSpan(verticalHeader(), range.top(), range.bottom(), top, bottom);
        VisualSpan(horizontalHeader(), range.left(), range.right(), left, right);
        const std::vector<int> rows = ShownSections(verticalHeader(), top, bottom, 1);
        const std::vector<int> columns = ShownSections(horizontalHeader(), left, right, 1);
        if (rows.empty() || columns.empty()) continue;
        row = rows.front();
        column = columns.front();
        return true;
    }
    return false;
}

void SpreadSheet::CopyToClipboard()
{
    // What the user sees of the selected area, so that pasting it back over
    // the same cells changes nothing.
    std::vector<int> rows, columns;
    if (!CopyArea(rows, columns)) return;
    QString text;
    if (copyTitles) {
        for (int c : columns) text += model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() + QLatin1Char('\t');
        text += QLatin1Char('\n');
    }
    for (int r : rows) {
        for (size_t j = 0; j < columns.size(); ++j) {
            if (j > 0) text += QLatin1Char('\t');
            text += model()->data(model()->index(r, columns[j]), Qt::DisplayRole).toString();
        }
        text += QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

void SpreadSheet::PasteLines(const QStringList& lines, int row, int column, int& linesLeft, int& valuesLeft)
{
    // Line i goes to the i-th row the user sees from the anchor down, piece
    // j to the j-th column shown from the anchor rightwards: a hidden row or
    // column (a deleted or hidden object, an unselected one in only-selected
    // mode, a hidden property) never takes a value meant for the next.
    std::vector<QStringList> pieces;
    pieces.reserve(size_t(lines.size()));
    int widest = 0;
    for (const QString& line : lines) {
        pieces.push_back(line.split(QLatin1Char('\t'), Qt::KeepEmptyParts));
        widest = std::max(widest, int(pieces.back().size()));
    }
    const std::vector<int> rows = ShownSections(verticalHeader(), verticalHeader()->visualIndex(row),
                                                verticalHeader()->count() - 1, int(lines.size()));
    const std::vector<int> columns = ShownSections(horizontalHeader(), horizontalHeader()->visualIndex(column),
                                                   horizontalHeader()->count() - 1, widest);
    linesLeft = int(lines.size()) - int(rows.size());
    valuesLeft = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringList& line = pieces[i];
        valuesLeft += std::max(0, int(line.size()) - int(columns.size()));
        for (int j = 0; j < line.size() && size_t(j) < columns.size(); ++j)
            model()->setData(model()->index(rows[i], columns[size_t(j)]), line[j], Qt::EditRole);
    }
}

void SpreadSheet::PasteFromKeyboard()
{
    int row = -1, column = -1;
    if (!PasteAnchor(row, column)) return;
    // Empty lines are empty cells, as a copy writes them; only an empty
    // remainder after the final newline is dropped: a text copied without
    // one keeps its last line.
    QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    int linesLeft = 0, valuesLeft = 0;
    UndoMacroBegin(tr("spreadsheet paste"));
    PasteLines(lines, row, column, linesLeft, valuesLeft);
    UndoMacroEnd();
    TellWhatThePasteLeftOut(lines.size(), linesLeft, valuesLeft);
}

// The menu's Paste, as the keyboard's.
void SpreadSheet::on_Paste() { PasteFromKeyboard(); }
