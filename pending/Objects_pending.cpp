// Stubs of the property list.
#include "PendingLog.h"

#include "PropListClass/PropList.h"

void PropListAdd(const QString& name, bool refresh)
{
    PENDING_STUB(QString("%1 %2").arg(name).arg(refresh ? "true" : "false"));
}
void PropListInvalidateType(const QString& name) { PENDING_STUB(name); }
void PropListReset() { PENDING_STUB(); }
void PropListRefresh() { PENDING_STUB(); }
void PropListDeleteProperty(const QString& name, bool refresh)
{
    PENDING_STUB(QString("%1 %2").arg(name).arg(refresh ? "true" : "false"));
}
