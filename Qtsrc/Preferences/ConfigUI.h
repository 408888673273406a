// The preferences dialog: a tree of page names beside a stack of pages, with
// OK, Cancel and Apply.  It never runs modally and deletes itself when it
// closes.  Pages are numbered by walking the tree (each top-level item, then
// its children); the number is also the page's index in the stack: 0 General,
// 1 Display, 2 Objects, 3 Groups, 4 SuperGroups, 5 Graphs, 6 Proxy (its tree
// item hidden), 7 and later the molecule plug-in's.
//
// The pages edit copies of the live records taken at opening; leaving a page,
// Apply and OK read the page back and commit the whole copies to the live
// records, OK also stores them, Cancel puts back the records of the opening.
// A widget's value is read back only when it moved since the page was last
// filled, so opening the dialog and pressing OK changes nothing.
#pragma once

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QVariant>

#include <memory>

#include "Preferences/Options.h"

class QAbstractButton;
class QCloseEvent;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class SirelMain;

class ConfigUI : public QDialog {
    Q_OBJECT
public:
    explicit ConfigUI(QWidget* parent = nullptr);
    ~ConfigUI() override;

    // Fills one page from the edit copies; reads one page back and commits.
    void FillPage(int page);
    void ApplyPage(int page);

    QTreeWidget* treeWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;

public slots:
    void changePage(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void on_buttonBox_clicked(QAbstractButton* button);
    void reject() override;
    void accept() override;
    void ResetHelp();
    void SsaturationChanged(int s);
    void saturationChanged(int s);

protected:
    // Closing through the window frame neither applies nor restores.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Form;
    // What the last fill or apply left in a widget, and whether it moved since.
    void Filled(QObject* widget);
    bool Moved(QObject* widget) const;
    void FillRadios(QObject* group, int id);
    void Commit();
    void RebuildSceneFont();

    std::unique_ptr<Form> m_form;
    QMap<QTreeWidgetItem*, int> m_itemPage;
    QMap<int, QTreeWidgetItem*> m_pageItem;
    QHash<QObject*, QVariant> m_filled;
    SirelMain* m_mainWindow = nullptr;
    // The proxy password when its page was first filled, for Cancel.
    bool m_passwordFilled = false;
    bool m_passwordApplied = false;
    QString m_passwordAtOpening;
    bool m_closed = false;

    friend ConfigUI* ConfigUIShow(QWidget* parent);
};

// The Preferences command: a new dialog beside the parent window, or the open
// one raised and activated (one dialog at a time: the copies below are shared).
ConfigUI* ConfigUIShow(QWidget* parent);

// The records at opening (for Cancel) and the pages' edit copies.
extern DOptions g_dOptionsSaved;
extern DOptions g_dOptionsEdit;
extern opt g_optSaved;
extern opt g_optEdit;
// The page shown, kept from one opening to the next.
extern int g_configCurrentPage;
