// Link stubs of the molecule plug-in.
#include "PendingLog.h"

#include "molspecific/PgClassify.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"

// ---- called by the plug-in's commands

void Pg_KmeanFinger() { PENDING_STUB(); }
void Pg_KmeanPropDialog(QWidget* parent) { PENDING_STUB(parent ? parent->metaObject()->className() : "null"); }
void Pg_SomClassify() { PENDING_STUB(); }
void Pg_ProgressText(int sample, int radius) { PENDING_STUB(QString("%1 %2").arg(sample).arg(radius)); }
