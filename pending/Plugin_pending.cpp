// Link stubs of the molecule plug-in.
#include <QSettings>

#include "PendingLog.h"
#include "molspecific/PgOptions.h"

// The argument text is the settings group the caller has entered.
void Pg_LoadPrefs(QSettings& settings) { PendingCall(__func__, settings.group()); }
void Pg_SavePrefs(QSettings& settings) { PendingCall(__func__, settings.group()); }
void Pg_ClearPrefs(QSettings& settings) { PendingCall(__func__, settings.group()); }
