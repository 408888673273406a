// The "Calculator": computes a property column from a formula in which
// properties appear as "$name$".  Each reference is replaced by the object's
// value in parentheses, the words "and", "or" and "not" become "&&", "||" and
// "!", and FormulaParser evaluates the rest.  An object that lacks a named
// property or whose value is not a number gets an empty cell; Ok writes the
// column for every object as one undo step.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

// The dialog's form, built in code (texts in the context "SpreadSheetFormulaDlgClass").
class Ui_SpreadSheetFormulaDlgClass {
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QListWidget* ProplistWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* Destlabel = nullptr;
    QComboBox* DestlineEdit = nullptr;  // editable
    QLabel* label_2 = nullptr;
    QLineEdit* FormulalineEdit = nullptr;
    QLabel* Resultlabel = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* pushButton_ok = nullptr;
    QPushButton* pushButton_cancel = nullptr;
    QPushButton* pushButton_help = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class SpreadSheetFormulaDlg : public QDialog, public Ui_SpreadSheetFormulaDlgClass {
    Q_OBJECT
public:
    // The value that stands for "no value" (FormulaParser's trailing-text result).
    static const double kNoValue;

    SpreadSheetFormulaDlg(const QStringList& names, QWidget* parent);
    ~SpreadSheetFormulaDlg() override;

    // The formula's value for the object; kNoValue when it names a property
    // the object lacks or whose value is not a number.
    static double EvaluateForObject(const QString& formula, int obj);
    // The cell text of a value: "" for kNoValue, "%.3e" below 0.001 or above
    // 10000, else "%.3f".
    static QString FormatValue(double x);

    QString formula;     // the formula last read from the field
    QString resultName;  // the output column, read by the caller after Ok
    QString clickedName; // the property name last clicked in the list

public slots:
    void accept() override;

private slots:
    void on_ProplistWidget_itemClicked(QListWidgetItem* item);
    void on_FormulalineEdit_returnPressed();
    void on_pushButton_help_clicked();

private:
    QString OutputName() const;
};
