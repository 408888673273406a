// The property tools' dialogs that the main window's commands open: the
// text-table import, the property selector, the filter editor, the plot
// window, the background dialog, the plot-axis question and the help window.
#pragma once

#include <vector>

#include <QColor>
#include <QDialog>

#include "GraphWidget/GraphWidget.h"
#include <QString>
#include <QStringList>
#include <QWidget>

class PropTreeItem;
class QButtonGroup;
class QDialogButtonBox;
class QListWidget;
class QTabWidget;
class QVBoxLayout;
struct FilterRule;

// Imports properties from a text table, keyed on a column.
class ImportFileDlg : public QDialog {
public:
    explicit ImportFileDlg(QWidget* parent);
    ~ImportFileDlg() override;
};

// Moves properties between the hidden and the shown side; the two trees
// hold the choice when the dialog is accepted.
class PropSelectorDialog : public QDialog {
public:
    PropSelectorDialog(PropTreeItem* root, QWidget* parent);
    ~PropSelectorDialog() override;
    PropTreeItem* hiddenTree = nullptr;
    PropTreeItem* shownTree = nullptr;
};

// The filter editor over the rules and the expression; it stays open beside
// the main window and reports its closing through finished().
class FilterUi : public QDialog {
public:
    FilterUi(std::vector<FilterRule>& rules, const QStringList& names, QString& expression, QWidget* parent);
    ~FilterUi() override;
};

// A plot window of two properties.
// Background picture and the two colours of the scene.
class BackgroundDialog : public QDialog {
public:
    BackgroundDialog(const QString& image, const float back[4], const float fore[4], QWidget* parent);
    ~BackgroundDialog() override;
    QString imageFile;
    bool imageChecked = false;  // the picture is drawn
    QColor color1;              // background
    QColor color2;              // foreground
};

// The two axes of a plot: a property and an aggregation (Min, Mean, Max)
// for each of X and Y.
class ClusterPlotUI : public QDialog {
public:
    ClusterPlotUI(const QStringList& names, QWidget* parent);
    ~ClusterPlotUI() override;
    QListWidget* xList = nullptr;
    QListWidget* yList = nullptr;
    QButtonGroup* xModes = nullptr;  // three check boxes: Min, Mean, Max
    QButtonGroup* yModes = nullptr;
};

// The help window's form: pages over a Close button.
class Ui_HelpDialogClass {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* tab_shortcuts = nullptr;  // empty page "Shortcuts"
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// A tabbed window that whoever opens it fills; Close hides it, its parent
// deletes it.
class HelpDialog : public QDialog, public Ui_HelpDialogClass {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* parent);
    ~HelpDialog() override;
    int logIndex = -1;  // the page the opener added for the log
};
