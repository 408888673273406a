// The spreadsheet's table view: objects as rows, properties as columns, over
// the sheet's model through its sort proxy.  Edits, copies and pastes go
// into the object table as ordinary user edits; while the pointer is inside
// the sheet, its current cell and multi-row selections drive the scene's
// current object and selection, and selection changes coming back from the
// object table are ignored.
#pragma once

#include <vector>

#include <QItemSelection>
#include <QModelIndex>
#include <QStringList>
#include <QTableView>

class MySortFilterProxyModel;
class TableModel;
class QAction;

class SpreadSheet : public QTableView {
    Q_OBJECT
public:
    explicit SpreadSheet(QWidget* parent = nullptr);
    ~SpreadSheet() override;

    // Wraps the model in a new sort proxy (a child of the view) and shows it.
    void SetSourceModel(TableModel* model);
    MySortFilterProxyModel* Proxy() const { return m_proxy; }

    // Each takes an object index the caller found to be inside the table.
    bool AddColumn(int column);
    void AddRow(int obj);
    // Makes the cell (obj, left column) current and selects its row; nothing
    // while the pointer is inside.
    void MoveToRow(int obj);
    // In only-selected mode, hide or show the object's row (a deleted or
    // hidden object's stays hidden); else nothing.
    void HideObjectRow(int obj);
    void ShowObjectRow(int obj);
    void HideAllObjectRows();
    // The object's row hidden exactly when the object is deleted or hidden
    // or, in only-selected mode, not selected; every row the same way.
    void RefreshObjectRow(int obj);
    void RefreshObjectRows();
    // Hides or shows the object's row as told; nothing for an object
    // without a row.  Many calls in one command cost their number.
    void SetObjectRowHidden(int obj, bool hidden);
    // The view row of the object (-1 when it has none).
    int ViewRowOf(int obj) const;
    void ShowColumns(const QStringList& names);
    // Ctrl+C: the shown rows and columns of the selected area, in the order
    // shown.
    void CopyToClipboard();
    // Ctrl+V: one undo step.  Both pastes fill shown cells only, from the
    // selection's first shown cell on, and tell what found no cell.
    void PasteFromKeyboard();

    bool onlySelected = false;  // rows of unselected objects are hidden
    bool mouseInside = false;   // the pointer is inside the sheet's dock
    bool copyTitles = false;    // copies start with the column titles
    int sortOrder = Qt::DescendingOrder;  // flipped at each sort: the first sorts ascending
    int leftColumn = -1;        // the source column MoveToRow makes current
    bool multiRow = false;      // the last selection covered two rows or more
    std::vector<int> targetColumns;  // the columns the column menu acts on

    QAction* hideAction = nullptr;
    QAction* showAllAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* renameAction = nullptr;

public slots:
    void on_RowLabelLClick(int row);
    void on_ColLabelClick(int col);
    void on_Sort(int col);
    void on_showSelected(bool a);
    void on_customContextMenuRequested(const QPoint& pt);
    void on_ColHideMenu();
    void on_ShowAllMenu();
    void on_DelColMenu();
    void on_act_Rename_triggered();
    void on_Paste();
    void on_doubleClicked(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    int SourceRow(const QModelIndex& viewIndex) const;
    // The shown view rows and columns of the selection's bounding area.
    bool CopyArea(std::vector<int>& rows, std::vector<int>& columns) const;
    // The first shown cell (top, then left as shown) of the first selection
    // range that has one.
    bool PasteAnchor(int& row, int& column) const;
    void PasteLines(const QStringList& lines, int row, int column, int& linesLeft, int& valuesLeft);
    int FirstColumnInView() const;
    bool HasRowFor(int obj) const;
    bool RowHiddenByFlags(int obj) const;
    // Holds the row header's updates until the event loop comes back.
    void HoldRowHeader();
    // Moves the current object to obj and flies the camera there.
    void FlyToObject(int obj);

    MySortFilterProxyModel* m_proxy = nullptr;
    TableModel* m_model = nullptr;
    bool m_rowHeaderHeld = false;
};

// Hiding many rows one by one makes the row header recompute every position
// after each one; while this lives the header waits and does it once.
class SheetRowBatch {
public:
    explicit SheetRowBatch(QTableView* view);
    ~SheetRowBatch();
    SheetRowBatch(const SheetRowBatch&) = delete;
    SheetRowBatch& operator=(const SheetRowBatch&) = delete;

private:
    QWidget* m_header;
    bool m_wasEnabled;
};
