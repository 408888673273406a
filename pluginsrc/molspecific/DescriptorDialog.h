// The form that starts a descriptor batch: the output file (proposed beside
// the data file as "<name>_desc.csv"), one box per descriptor family and
// whether the values become object properties.  OK packs the boxes into the
// family mask of Descriptors.h.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The dialog's form, built in code (texts in the context "descselectclass").
class descselectclass {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget_2 = nullptr;  // the input row, never shown
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* lineEdit_input = nullptr;
    QPushButton* toolButton_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;  // the output file
    QPushButton* toolButton = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* label_3 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QLabel* label_2 = nullptr;
    QCheckBox* checkBox[14] = {};  // checkBox_1 .. checkBox_13; [0] unused
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QPushButton* Button_All = nullptr;
    QPushButton* Button_None = nullptr;
    QCheckBox* checkBox_prop = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

}  // namespace Ui

class DescriptorDialog : public QDialog, public Ui::descselectclass {
    Q_OBJECT
public:
    DescriptorDialog(const QString& dataFile, QWidget* parent);
    ~DescriptorDialog() override;

    // The results of an accepted run.
    void GetChoices(QString& input, QString& output, bool& addToProperties, int& familyMask) const;

    // "<folder>/<name without its last extension>_desc.csv".
    static QString OutputProposal(const QString& path);

    int mask = 0;
    bool addToProperties = false;
    QString inputPath;
    QString outputPath;

public slots:
    void accept() override;
    void reject() override;
    void on_Button_All_clicked();
    void on_Button_None_clicked();
    void on_lineEdit_input_textChanged(const QString& text);
    void on_toolButton_2_clicked();
    void on_toolButton_clicked();

private:
    void SetFamilies(bool checked);
};
