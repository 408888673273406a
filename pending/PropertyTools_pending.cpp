// Stubs of the property tools.
#include "PendingLog.h"

#include "Preferences/Options.h"
#include "PropertyDialogs/PropertyDialogs.h"

// ---- dialogs of the main window's commands: empty until they are built

ImportFileDlg::ImportFileDlg(QWidget* parent) : QDialog(parent) { PendingCall("ImportFileDlg::ImportFileDlg"); }
ImportFileDlg::~ImportFileDlg() = default;

