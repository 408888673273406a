// Stubs of the property tools.
#include "PendingLog.h"

#include "ClusterPropSelector/ClusterPropSelector.h"
#include "Coloring/ColoredDispOptions.h"
#include "Preferences/Options.h"
#include "PropertyDialogs/PropertyDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include "GraphWidget/GraphWidget.h"

// Without its form the chooser answers the current name; tests set the
// chosen name through the scripted answer's fill.
ClusterPropSelector::ClusterPropSelector(const QStringList& names, const QStringList& disabled,
                                         const QString& current, QWidget* parent)
    : QDialog(parent), chosenName(current)
{
    PendingCall("ClusterPropSelector::ClusterPropSelector", names.join(",") + "|" + disabled.join(",") + "|" + current);
    // Until the full chooser is built: a plain list of the names, so the
    // prompt is never an empty box.
    setWindowTitle(tr("Group by"));
    auto* layout = new QVBoxLayout(this);
    auto* combo = new QComboBox(this);
    for (const QString& name : names)
        if (!disabled.contains(name)) combo->addItem(name);
    if (combo->findText(current) < 0) combo->addItem(current);
    combo->setCurrentText(current);
    connect(combo, &QComboBox::currentTextChanged, this, [this](const QString& name) { chosenName = name; });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(new QLabel(tr("Group the objects by:"), this));
    layout->addWidget(combo);
    layout->addWidget(buttons);
}

ClusterPropSelector::ClusterPropSelector(const QStringList& names, const QString& current, QWidget* parent)
    : ClusterPropSelector(names, QStringList(), current, parent)
{
}

ClusterPropSelector::~ClusterPropSelector() = default;

// The settings are taken over; nothing is recomputed before the colouring is built.
void ColoredDispApply(const ColoredDispOptions* options)
{
    PENDING_STUB(options ? "options" : "null");
    if (options && options != &g_colorOpts) g_colorOpts = *options;
}

void ColoredDispApplySlot(int slot) { PENDING_STUB(QString::number(slot)); }

// ---- dialogs of the main window's commands: empty until they are built

bool ColoredDialogRun(QWidget* /*window*/, ColoredDispOptions& /*options*/)
{
    PENDING_STUB();
    return PendingResult(__func__, 0) != 0;
}

ImportFileDlg::ImportFileDlg(QWidget* parent) : QDialog(parent) { PendingCall("ImportFileDlg::ImportFileDlg"); }
ImportFileDlg::~ImportFileDlg() = default;

PropSelectorDialog::PropSelectorDialog(PropTreeItem* /*root*/, QWidget* parent) : QDialog(parent)
{
    PendingCall("PropSelectorDialog::PropSelectorDialog");
}
PropSelectorDialog::~PropSelectorDialog() = default;

FilterUi::FilterUi(std::vector<FilterRule>& /*rules*/, const QStringList& names, QString& expression, QWidget* parent)
    : QDialog(parent)
{
    PendingCall("FilterUi::FilterUi", names.join(",") + "|" + expression);
}
FilterUi::~FilterUi() = default;

// The picture and colours come back as given.
BackgroundDialog::BackgroundDialog(const QString& image, const float back[4], const float fore[4], QWidget* parent)
    : QDialog(parent), imageFile(image), imageChecked(!image.isEmpty())
{
    PendingCall("BackgroundDialog::BackgroundDialog", image);
    color1 = QColor::fromRgbF(back[0], back[1], back[2], back[3]);
    color2 = QColor::fromRgbF(fore[0], fore[1], fore[2], fore[3]);
}
BackgroundDialog::~BackgroundDialog() = default;

// Bare lists and mode boxes, so the axis question can be answered.
ClusterPlotUI::ClusterPlotUI(const QStringList& names, QWidget* parent) : QDialog(parent)
{
    PendingCall("ClusterPlotUI::ClusterPlotUI", names.join(","));
    auto* layout = new QVBoxLayout(this);
    xList = new QListWidget(this);
    yList = new QListWidget(this);
    xList->addItems(names);
    yList->addItems(names);
    layout->addWidget(xList);
    layout->addWidget(yList);
    xModes = new QButtonGroup(this);
    yModes = new QButtonGroup(this);
    for (QButtonGroup* group : {xModes, yModes})
        for (const char* text : {"Min", "Mean", "Max"}) {
            auto* box = new QCheckBox(QString::fromLatin1(text), this);
            layout->addWidget(box);
            group->addButton(box);
        }
}
ClusterPlotUI::~ClusterPlotUI() = default;

// ---- the plot windows: empty widgets until built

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
