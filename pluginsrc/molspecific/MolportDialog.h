// The vendor catalogue query dialog: the plug-in makes one with the main
// window as parent and shows it without waiting; it deletes itself when it
// closes.
#pragma once

#include <QDialog>

class MolportDialog : public QDialog {
public:
    explicit MolportDialog(QWidget* parent);
};
