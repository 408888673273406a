// Link stubs of the molecule plug-in.
#include <QSettings>

#include "PendingLog.h"

#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"

// The argument text is the settings group the caller has entered.
void Pg_LoadPrefs(QSettings& settings) { PendingCall(__func__, settings.group()); }
void Pg_SavePrefs(QSettings& settings) { PendingCall(__func__, settings.group()); }
void Pg_ClearPrefs(QSettings& settings) { PendingCall(__func__, settings.group()); }

void Pg_ObjectsAlloc(int n) { PENDING_STUB(QString::number(n)); }
void Pg_GrowObjects(int n) { PENDING_STUB(QString::number(n)); }
void Pg_FreeObjects() { PENDING_STUB(); }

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

float ObjCenter(int obj)
{
    PENDING_STUB(QString::number(obj));
    return float(PendingResult(__func__, 1));
}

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
