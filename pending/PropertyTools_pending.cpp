// Stubs of the property tools.
#include "PendingLog.h"

#include "Preferences/Options.h"
#include "PropertyDialogs/PropertyDialogs.h"

#include "GraphWidget/GraphWidget.h"

// ---- the plot windows: empty widgets until built

GraphWidget::GraphWidget(QWidget* parent) : QWidget(parent) { PendingCall("GraphWidget::GraphWidget"); }
// Destruction records nothing, unlike construction.
GraphWidget::~GraphWidget() = default;
// Each recorded argument starts with the plot's object name, so a test can tell plot windows
// apart; an unnamed plot gives an empty first word.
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
    // Colours are recorded by QColor::name, as "#rrggbb", so the alpha channel does not appear in
    // the record.
    PendingCall("GraphWidget::SetForegroundColor", PlotName(this) + " " + colour.name());
}
void GraphWidget::SetBackgroundColor(const QColor& colour)
{
    PendingCall("GraphWidget::SetBackgroundColor", PlotName(this) + " " + colour.name());
}
