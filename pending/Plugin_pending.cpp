// Link stubs of the molecule plug-in.
#include "PendingLog.h"

#include "molspecific/MolportDialog.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"

// ---- called by the plug-in's commands

MolportDialog::MolportDialog(QWidget* parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    PendingCall("MolportDialog::MolportDialog");
}
