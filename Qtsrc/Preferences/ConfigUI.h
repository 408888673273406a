// The preferences dialog: a tree of page names beside a stack of pages.  Only
// the two widgets that the molecule plug-in's page is added to are declared.
#pragma once

#include <QDialog>

class QStackedWidget;
class QTreeWidget;

class ConfigUI : public QDialog {
public:
    QTreeWidget* treeWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
};
