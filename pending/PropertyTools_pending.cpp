// Stubs of the property tools.
#include "PendingLog.h"

#include "Coloring/ColoredDispOptions.h"
#include "Preferences/Options.h"
#include "PropertyDialogs/PropertyDialogs.h"

#include "SheetFrame/SpreadSheet.h"
#include "SheetFrame/SheetFrame.h"
#include "GraphWidget/GraphWidget.h"

void SpreadSheetUpdateCell(int obj, const QString& property)
{
    if (!g_spreadSheetOn) return;  // the notifications do nothing while the sheet is closed
    PENDING_STUB(QString("%1 %2").arg(obj).arg(property));
}

void SpreadSheetAddColumn(int column)
{
    if (!g_spreadSheetOn) return;
    PENDING_STUB(QString::number(column));
}

void SpreadSheetShowColumns(const QStringList& names)
{
    if (!g_spreadSheetOn) return;
    PENDING_STUB(names.join(","));
}

void SpreadSheetSelect(int obj)
{
    if (!g_spreadSheetOn) return;
    PENDING_STUB(QString::number(obj));
}

void SpreadSheetDeSelect(int obj)
{
    if (!g_spreadSheetOn) return;
    PENDING_STUB(QString::number(obj));
}

void SpreadSheetDeSelectAll()
{
    if (!g_spreadSheetOn) return;
    PENDING_STUB();
}

void SpreadSheetSelectList(const std::vector<int>& objects)
{
    if (!g_spreadSheetOn) return;
    QStringList texts;
    for (int obj : objects) texts << QString::number(obj);
    PENDING_STUB(texts.join(","));
}

void SpreadSheetMovetoRow(int obj)
{
    if (!g_spreadSheetOn) return;
    PENDING_STUB(QString::number(obj));
}

void SpreadSheetDelete(int obj)
{
    if (!g_spreadSheetOn) return;
    PENDING_STUB(QString::number(obj));
}

// ---- dialogs of the main window's commands: empty until they are built

void SpreadSheetPaste() { PENDING_STUB(); }

bool ColoredDialogRun(QWidget* /*window*/, ColoredDispOptions& /*options*/)
{
    PENDING_STUB();
    return PendingResult(__func__, 0) != 0;
}

ImportFileDlg::ImportFileDlg(QWidget* parent) : QDialog(parent) { PendingCall("ImportFileDlg::ImportFileDlg"); }
ImportFileDlg::~ImportFileDlg() = default;

// ---- the spreadsheet window and the plot windows: empty widgets until built

SheetFrame::SheetFrame(QWidget* parent) : QWidget(parent) { PendingCall("SheetFrame::SheetFrame"); }
SheetFrame::~SheetFrame() = default;
void SheetFrame::SetMouseInside(bool inside)
{
    PendingCall("SheetFrame::SetMouseInside", inside ? "true" : "false");
}

GraphWidget::GraphWidget(QWidget* parent) : QWidget(parent) { PendingCall("GraphWidget::GraphWidget"); }
GraphWidget::~GraphWidget() = default;
static QString PlotName(const GraphWidget* plot) { return plot->objectName(); }
void GraphWidget::RefreshCurves() { PendingCall("GraphWidget::RefreshCurves", PlotName(this)); }
void GraphWidget::selectObject(int obj)
{
    PendingCall("GraphWidget::selectObject", PlotName(this) + " " + QString::number(obj));
}
void GraphWidget::deSelectObject(int obj)
{
    PendingCall("GraphWidget::deSelectObject", PlotName(this) + " " + QString::number(obj));
}
void GraphWidget::SetForegroundColor(const QColor& colour)
{
    PendingCall("GraphWidget::SetForegroundColor", PlotName(this) + " " + colour.name());
}
void GraphWidget::SetBackgroundColor(const QColor& colour)
{
    PendingCall("GraphWidget::SetBackgroundColor", PlotName(this) + " " + colour.name());
}
