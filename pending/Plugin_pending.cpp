// Link stubs of the molecule plug-in.
#include "PendingLog.h"

#include "molspecific/PgHooks.h"

int Pg_OpenFiles(const QStringList& files)
{
    PENDING_STUB(files.join(" "));
    return int(PendingResult(__func__, -1));
}

int Pg_AddFiles(const QStringList& files)
{
    PENDING_STUB(files.join(" "));
    return int(PendingResult(__func__, -1));
}

void Pg_RemoveFingerprintFile() { PENDING_STUB(); }

void WorkerThreadsAbort() { PENDING_STUB(); }
void WorkerThreadsWait() { PENDING_STUB(); }

void ObjMinimizeStep() { PENDING_STUB(); }

void Pg_XlsxWriteStructures(XlsxDocument& /*book*/, bool selectedOnly, int n)
{
    PENDING_STUB(QString("%1 %2").arg(selectedOnly ? "true" : "false").arg(n));
}
