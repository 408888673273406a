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

void Pg_RemoveFingerprintFile() { PENDING_STUB(); }

void Pg_GroupingChanged(const QString& property, int mode) { PENDING_STUB(QString("%1 %2").arg(property).arg(mode)); }

void WorkerThreadsAbort() { PENDING_STUB(); }
void WorkerThreadsWait() { PENDING_STUB(); }

// White, the black-and-white look's group colour.
void Pg_NewGroupColor(float out[4])
{
    PENDING_STUB();
    out[0] = out[1] = out[2] = out[3] = 1.0f;
}

void Pg_NewGroupColorStrong(float out[4])
{
    PENDING_STUB();
    out[0] = out[1] = out[2] = out[3] = 1.0f;
}

void ScaffListDelete(ScaffEntry* entry) { PENDING_STUB(entry ? "entry" : "null"); }

void Pg_GLInit() { PENDING_STUB(); }

PgViewState* Pg_NewViewState()
{
    PENDING_STUB();
    return nullptr;
}

void Pg_SetViewState(PgViewState* state) { PENDING_STUB(state ? "state" : "null"); }
void ObjMinimizeStep() { PENDING_STUB(); }
