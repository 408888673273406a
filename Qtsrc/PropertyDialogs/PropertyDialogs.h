// The property tools' dialogs that the main window's commands open: the
// text-table import, the property selector, the filter editor, the background
// dialog, the plot-axis question and the help window.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QAbstractItemModel>
#include <QColor>
#include <QDialog>

#include "GraphWidget/GraphWidget.h"
#include "Object/ObjectFilter.h"
#include "PropListClass/PropTypes.h"
#include <QString>
#include <QStringList>
#include <QWidget>

class PropTreeItem;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTreeView;
class QVBoxLayout;
struct FilterRule;

namespace Ui {
class FilterUiClass;
class PropSelectorDialogClass;
class BackgroundDialogClass;
class ClusterPlotUIClass;
}  // namespace Ui

// The import dialog's form, built in code (texts in the context "ImportFileDialog").
class Ui_ImportFileDialog {
public:
    QVBoxLayout* verticalLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* FileNamelineEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QLabel* label_4 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_5 = nullptr;
    QComboBox* comboBoxFile = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* label_6 = nullptr;
    QComboBox* comboBoxprog = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// Imports properties from a ";"-separated text table: the user names the
// file, picks one of its columns (read from its first line) and the object
// property holding the same key; Ok runs PropListImportCsv.
class ImportFileDlg : public QDialog, public Ui_ImportFileDialog {
    Q_OBJECT
public:
    explicit ImportFileDlg(QWidget* parent);
    ~ImportFileDlg() override;

    // The first line is read up to this many bytes; a longer one is refused.
    static constexpr qint64 kHeaderMaxBytes = 1 << 20;

    QString filePath;  // set by the last Return or Browse, handed to the import

public slots:
    void on_BrowseButton_clicked();
    // Reads the header only while the path field has the focus (the signal
    // also comes when the field loses it).
    void on_FileNamelineEdit_editingFinished();
    void accept() override;

private:
    void ReadHeader();
};

// A tree of PropTreeItems for a view, over a root it does not own.  One column.
class TreeModelProp : public QAbstractItemModel {
    Q_OBJECT
public:
    TreeModelProp(PropTreeItem* root, QObject* parent);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool insertRows(int position, int rows, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int position, int rows, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int position, int columns, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int position, int columns, const QModelIndex& parent = QModelIndex()) override;

    // The root for an invalid index.
    PropTreeItem* getItem(const QModelIndex& index) const;
    // Titles from the item up to the root, the root left out.
    static QStringList pathOf(const PropTreeItem* item);
    // Follows the titles (top first) down from start, inserting at row 0 what
    // is missing; groups[i] is the group flag given to a new item i.  The
    // index of the last one.
    QModelIndex findOrInsertPath(const QStringList& titles, const QList<bool>& groups,
                                 const QModelIndex& start = QModelIndex());
    // Finds or inserts the item's children (recursively) under dest.
    void copyChildren(const PropTreeItem* item, const QModelIndex& dest);
    // Removes the item and everything below it.
    void removeSubtree(const QModelIndex& index);

    PropTreeItem* rootItem;
};

// Moves properties, alone or by whole groups, between a shown and a hidden
// tree.  The dialog works on copies; after an accepted run the caller reads
// the two trees (the dialog deletes them).
class PropSelectorDialog : public QDialog {
    Q_OBJECT
public:
    // Two flat lists with their captions (the k-means chooser: left the
    // candidates, right the chosen ones).
    PropSelectorDialog(const QStringList& leftNames, const QStringList& rightNames, const QString& leftCaption,
                       const QString& rightCaption, const QString& title, QWidget* parent);
    // The property list's tree: the shown properties on the left, the hidden
    // ones on the right, each under its group.
    PropSelectorDialog(PropTreeItem* root, QWidget* parent);
    ~PropSelectorDialog() override;

    PropTreeItem* hiddenTree = nullptr;  // right
    PropTreeItem* shownTree = nullptr;   // left
    TreeModelProp* shownModel = nullptr;
    TreeModelProp* hiddenModel = nullptr;

public slots:
    void on_NoneShownpushButton_clicked();
    void on_NoneHidepushButton_clicked();
    void on_AllShownpushButton_clicked();
    void on_AllHidepushButton_clicked();
    void on_ExpandHidepushButton_clicked();
    void on_ExpandShownpushButton_clicked();
    void on_CollapseHidepushButton_clicked();
    void on_CollapseShownpushButton_clicked();
    void on_ShowtreeView_doubleClicked(const QModelIndex& index);
    void on_HidetreeView_doubleClicked(const QModelIndex& index);
    void on_ToHidepushButton_clicked();
    void on_ToShowpushButton_clicked();
    void accept() override;

public:
    // Index in dest of the copy of the item at index (of source), its path made first.
    QModelIndex createHierarchy(const QModelIndex& index, TreeModelProp* dest, TreeModelProp* source);
    // createHierarchy, then the item's whole subtree under it.
    QModelIndex createBranch(const QModelIndex& index, TreeModelProp* dest, TreeModelProp* source);
    void removeBranch(const QModelIndex& index, TreeModelProp* model);
    void removeIndex(const QModelIndex& index, TreeModelProp* model);
    // Column 2 of the items with children <-> the view's expanded state.
    void getExpandInfo(QTreeView* view, const QModelIndex& index);
    void setExpandInfo(QTreeView* view, const QModelIndex& index);

private:
    void Finish();
    void MoveSelection(QTreeView* from, TreeModelProp* fromModel, QTreeView* to, TreeModelProp* toModel);
    void RemoveEmptyGroups(TreeModelProp* model, const QModelIndex& index);

    std::unique_ptr<Ui::PropSelectorDialogClass> ui;
};

// The filter editor over a working copy of the rules and the expression; it
// stays open beside the main window, previews the copy on the objects,
// commits it on OK and puts the committed filter back on Cancel (the frame's
// close button included).  It reports its closing through finished().
class FilterUi : public QDialog {
    Q_OBJECT
public:
    FilterUi(std::vector<FilterRule>& rules, const QStringList& names, QString& expression, QWidget* parent);
    ~FilterUi() override;

    // The preview of the working copy.
    void LiveApply();
    // Fills the values and statistics panes; the property's type.
    int ShowPropertyStats(const QString& name);

    std::vector<FilterRule> rules;  // working copy
    QString expression;
    int selectedRule = -1;          // index of the rule being edited
    int pickedPropertyRow = -1;     // row picked in the property list
    QString currentProperty;
    int ruleKind = 1;               // kind the editor makes: 0 text, 1 numeric, 2 date
    float rangeMin = 0, rangeMax = 0;  // ends of the slider scale
    float editMin = 0, editMax = 0;    // bounds being edited
    std::map<QString, int> typeCache;
    std::map<QString, bool> hasStatsCache;
    std::map<QString, PropStats> statsCache;

    // Slider position of a value and value of a position on the current scale.
    int SliderPosition(float value) const;
    float SliderValue(int position) const;

signals:
    void Help();

public slots:
    void on_ProplistWidget_currentTextChanged(const QString& text);
    void on_AlpharadioButton_toggled(bool checked);
    void on_NumericalradioButton_toggled(bool checked);
    void on_DateradioButton_toggled(bool checked);
    void on_ValMaxSlider_valueChanged(int position);
    void on_ValMinSlider_valueChanged(int position);
    void on_AddFilterpushButton_clicked();
    void UpdateFilterList();
    void on_ProplistWidget_itemDoubleClicked(QListWidgetItem* item);
    void on_FilterslistWidget_itemClicked(QListWidgetItem* item);
    void on_FilterslistWidget_currentTextChanged(const QString& text);
    void on_MaxVallineEdit_returnPressed();
    void on_MinVallineEdit_returnPressed();
    void on_RemovepushButton_clicked();
    void on_ClearFilterpushButton_clicked();
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_formulalineEdit_returnPressed();
    void on_RegExlineEdit_returnPressed();
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int LowestFreeNumber() const;
    // The rule of ruleKind on the property with the editor's values.
    void WriteRule(FilterRule& rule, const QString& property) const;
    void RemoveSelected();
    void ShowHelp();

    std::unique_ptr<Ui::FilterUiClass> ui;
    bool m_loadingRule = false;  // a selected rule's bounds are being shown
};

// Replaces the committed rules and expression by copies of these when copy is
// set; in every case filters with the committed ones and gives the number of
// objects filtered out.
int FiltersCommit(bool copy, const std::vector<FilterRule>& rules, const QString& expression);

// Background picture and the two colours of the scene.  Each colour comes
// as four floats 0..1; one with a component outside that range is not shown.
class BackgroundDialog : public QDialog {
    Q_OBJECT
public:
    BackgroundDialog(const QString& image, const float back[4], const float fore[4], QWidget* parent);
    ~BackgroundDialog() override;
    QString imageFile;
    bool imageChecked = false;  // the picture is drawn
    QColor color1;              // background
    QColor color2;              // foreground

public slots:
    void on_BrowsepushButton_clicked();
    void accept() override;

private:
    std::unique_ptr<Ui::BackgroundDialogClass> ui;
};

// The two axes of a plot: a property and an aggregation (Min, Mean, Max)
// for each of X and Y; the Z column is shown disabled.
class ClusterPlotUI : public QDialog {
    Q_OBJECT
public:
    ClusterPlotUI(const QStringList& names, QWidget* parent);
    ~ClusterPlotUI() override;
    std::unique_ptr<Ui::ClusterPlotUIClass> ui;
    QListWidget* xList = nullptr;
    QListWidget* yList = nullptr;
    QButtonGroup* xModes = nullptr;  // the radio buttons Min, Mean, Max, in that order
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
