// The group-plot axis dialog.
#include "PropertyDialogs/PropertyDialogs.h"

#include <QButtonGroup>

#include "ui_ClusterPlotUI.h"

ClusterPlotUI::ClusterPlotUI(const QStringList& names, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ClusterPlotUIClass>())
{
    ui->setupUi(this);
    xList = ui->listWidget_X;
    yList = ui->listWidget_Y;
    xList->addItems(names);
    // With an empty name list there is no row 0, so no row becomes current.
    xList->setCurrentRow(0);
    yList->addItems(names);
    yList->setCurrentRow(0);
    // Mode 0 Min, 1 Mean, 2 Max: the order the caller reads them in.
    xModes = new QButtonGroup(this);
    yModes = new QButtonGroup(this);
    // Each group numbers its buttons from 0, so one id means the same mode on both axes. Both
    // groups are children of the dialog and are deleted with it.
    int id = 0;
    for (QAbstractButton* button : {ui->radioButton_minx, ui->radioButton_meanx, ui->radioButton_maxx})
        xModes->addButton(button, id++);
    id = 0;
    for (QAbstractButton* button : {ui->radioButton_miny, ui->radioButton_meany, ui->radioButton_maxy})
        yModes->addButton(button, id++);
}

ClusterPlotUI::~ClusterPlotUI() = default;
