// The notification functions: the rest of the program tells the open sheet
// of every change through them.
#include "SheetFrame/SpreadSheet.h"

#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "SheetFrame/SheetFrame.h"
#include "SheetFrame/SpreadSheetView.h"
#include "SheetFrame/TableModel.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/SirelMain.h"

namespace {

// The open window, null while the spreadsheet is off.  The stored options
// can set g_spreadSheetOn before the main window has made the window.
SheetFrame* OpenSheet()
{
    // qobject_cast gives null when sheetFrame is not a SheetFrame; a frame whose m_Sheet is null
    // also counts as closed.
    if (!g_spreadSheetOn || !g_mainWindow) return nullptr;
    auto* frame = qobject_cast<SheetFrame*>(g_mainWindow->sheetFrame);
    return frame && frame->m_Sheet ? frame : nullptr;
}

// Checks only g_objCount: with g_objCount 5, objects 0 to 4 pass, while -1 and 5 fail and get the
// caller's trace.
bool ValidObject(int obj) { return obj >= 0 && obj < g_objCount; }

}  // namespace

bool SpreadSheetAddColumn(int column)
{
    SheetFrame* frame = OpenSheet();
    if (!frame) return false;
    // Unlike the other notifications, it hands back the view's answer, so the caller learns
    // whether the column was taken.
    return frame->m_Sheet->AddColumn(column);
}

void SpreadSheetAddRow(int obj)
{
    SheetFrame* frame = OpenSheet();
    if (!frame) return;
    if (!ValidObject(obj)) {
        DEBUG_TRACE("SpreadSheetAddRow!");
        return;
    }
    frame->m_Sheet->AddRow(obj);
    // In only-selected mode the new row shows only for a selected object.
    frame->m_Sheet->RefreshObjectRow(obj);
    // The new row is made current whatever the pointer, unlike SpreadSheetMovetoRow, which skips
    // while the pointer is inside.
    frame->m_Sheet->MoveToRow(obj);
}

void SpreadSheetDelete(int obj)
{
    SheetFrame* frame = OpenSheet();
    if (!frame) return;
    if (!ValidObject(obj)) {
        DEBUG_TRACE("SpreadSheetDelete!");
        return;
    }
    // No mouseInside test here: a deleted object's row is hidden even while the pointer is over
    // the dock.
    frame->m_Sheet->SetObjectRowHidden(obj, true);
}

void SpreadSheetRefreshRow(int obj)
{
    SheetFrame* frame = OpenSheet();
    if (!frame) return;
    if (!ValidObject(obj)) {
        DEBUG_TRACE("SpreadSheetRefreshRow!");
        return;
    }
    frame->m_Sheet->RefreshObjectRow(obj);
}

void SpreadSheetRefreshRows()
{
    if (SheetFrame* frame = OpenSheet()) frame->m_Sheet->RefreshObjectRows();
}

void SpreadSheetSelect(int obj)
{
    SheetFrame* frame = OpenSheet();
    // The pointer test comes before the index check, so a bad index while the pointer is inside
    // writes no trace.
    if (!frame || frame->m_Sheet->mouseInside) return;
    if (!ValidObject(obj)) {
        DEBUG_TRACE("SpreadSheetSelect!");
        return;
    }
    frame->m_Sheet->ShowObjectRow(obj);
}

void SpreadSheetDeSelect(int obj)
{
    SheetFrame* frame = OpenSheet();
    if (!frame || frame->m_Sheet->mouseInside) return;
    if (!ValidObject(obj)) {
        DEBUG_TRACE("SpreadSheetDeSelect!");
        return;
    }
    frame->m_Sheet->HideObjectRow(obj);
}

void SpreadSheetDeSelectAll()
{
    SheetFrame* frame = OpenSheet();
    if (!frame || frame->m_Sheet->mouseInside) return;
    frame->m_Sheet->HideAllObjectRows();
}

void SpreadSheetSelectList(const std::vector<int>& objects)
{
    SheetFrame* frame = OpenSheet();
    if (!frame || frame->m_Sheet->mouseInside) return;
    SpreadSheet* sheet = frame->m_Sheet;
    sheet->HideAllObjectRows();
    // The batch spans only the loop that shows rows; the hiding of every row above runs before it.
    SheetRowBatch batch(sheet);
    for (int obj : objects) sheet->ShowObjectRow(obj);
}

void SpreadSheetMovetoRow(int obj)
{
    SheetFrame* frame = OpenSheet();
    if (!frame || frame->m_Sheet->mouseInside) return;
    if (!ValidObject(obj)) {
        DEBUG_TRACE("SpreadSheetMovetoRow!");
        return;
    }
    frame->m_Sheet->MoveToRow(obj);
}

void SpreadSheetShowColumns(const QStringList& names)
{
    if (SheetFrame* frame = OpenSheet()) frame->m_Sheet->ShowColumns(names);
}

void SpreadSheetUpdateCell(int obj, const QString& property)
{
    // The object index reaches the model without the ValidObject check the row functions make.
    if (SheetFrame* frame = OpenSheet()) frame->Model()->UpdateCell(obj, property);
}

void SpreadSheetPaste()
{
    if (SheetFrame* frame = OpenSheet()) frame->m_Sheet->on_Paste();
}
