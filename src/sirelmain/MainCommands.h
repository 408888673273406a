// The built-in commands' own dialogs and state that other parts of the window
// use: the plot-axis question, the substring form and the project's addresses.
#pragma once

#include <QString>

class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QRadioButton;
class QSpinBox;
class QWidget;

// Graph of groups laid the groups out and has not put them back yet.
extern bool g_clusterPlotApplied;

// The project's web page and contact mail, shown by the About box and the
// help's tutorial link.
QString ProjectWebPage();
QString ProjectMailAddress();

// The axis question of the plot commands: x and y get the chosen properties,
// the modes 0 Min, 1 Mean, 2 Max; false when rejected or a choice is missing.
bool MainAskPlotAxes(QWidget* parent, QString& x, QString& y, int& xMode, int& yMode);

// The form "substringdlg": length, property and where the substring starts.
class SubstringDialogUi {
public:
    QSpinBox* spinBox = nullptr;          // "# characters"
    QComboBox* comboBox_prop = nullptr;   // the property
    QRadioButton* radioButton_Beg = nullptr;
    QRadioButton* radioButton_Any = nullptr;
    QSpinBox* spinBox_2 = nullptr;        // the position
    QRadioButton* radioButton_End = nullptr;
    QButtonGroup* modeGroup = nullptr;    // Beg, Any, End

    void setupUi(QDialog* dialog);
    // 1 "Begining", 2 "Position", 3 "End"; 0 none checked.
    int Mode() const;
};
