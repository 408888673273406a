// The plug-in's "Molecule specific" page of the preferences dialog, built over
// the dialog's page tree and page stack.
#pragma once

class QStackedWidget;
class QTreeWidget;
class QWidget;

// Takes the copy that Cancel restores, adds the tree item "Molecule specific"
// and the page at the end of the stack.  Returns the page, or null (nothing
// done) when a widget is missing.  The stack owns the page.
QWidget* PgPrefsPageAdd(QTreeWidget* tree, QStackedWidget* stack);
