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

void ObjGenList(int obj, const float colour[4])
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5").arg(obj).arg(colour[0]).arg(colour[1]).arg(colour[2]).arg(colour[3]));
}

void WorkerThreadsAbort() { PENDING_STUB(); }
void WorkerThreadsWait() { PENDING_STUB(); }
