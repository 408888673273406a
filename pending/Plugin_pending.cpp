// Link stubs of the molecule plug-in.
#include <QSettings>

#include "PendingLog.h"
#include "molspecific/PgOptions.h"
