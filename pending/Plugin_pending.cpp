// Link stubs of the molecule plug-in.
#include <QSettings>

#include "PendingLog.h"

#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"

// The live plug-in options, until the options record lands with its own file.
PgOptions g_pgOptions;
PgOptions g_pgOptionsSaved;

// The argument text is the settings group the caller has entered.
void Pg_LoadPrefs(QSettings& settings) { PendingCall(__func__, settings.group()); }
void Pg_SavePrefs(QSettings& settings) { PendingCall(__func__, settings.group()); }
void Pg_ClearPrefs(QSettings& settings) { PendingCall(__func__, settings.group()); }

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
