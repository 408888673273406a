// Stubs of regrouping, object moves, selection and deletion.
#include <QStringList>

#include "PendingLog.h"

#include "Object/ObjectDelete.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"

void ObjectSetClusterAttrib(int obj, int group, bool journal)
{
    PENDING_STUB(QString("%1 %2 %3").arg(obj).arg(group).arg(journal ? "true" : "false"));
}

void ObjectSetLevel(int obj, int level, const QString& hashText)
{
    PENDING_STUB(QString("%1 %2 %3").arg(obj).arg(level).arg(hashText));
}

void ObjectSetClusterWithSpace(int obj, int group, bool animate, bool makeRoom, bool currentGrouping)
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5")
                     .arg(obj)
                     .arg(group)
                     .arg(animate ? "true" : "false")
                     .arg(makeRoom ? "true" : "false")
                     .arg(currentGrouping ? "true" : "false"));
}

void ObjectDeselect(int obj) { PENDING_STUB(QString::number(obj)); }
void ObjectDelete(int obj) { PENDING_STUB(QString::number(obj)); }

// ---- called by the undo commands
void ObjectSelect(int obj) { PENDING_STUB(QString::number(obj)); }

bool ObjectUndelete(int obj, int group, int slot, int homeGroup, int homeSlot)
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5").arg(obj).arg(group).arg(slot).arg(homeGroup).arg(homeSlot));
    return PendingResult(__func__, 0) != 0;
}

int ObjectRecluster(const QString& property, int flags)
{
    PENDING_STUB(QString("%1 %2").arg(property).arg(flags));
    return int(PendingResult(__func__, 0));
}


// Sort and bin settings of the regrouping, plain state until it is built.
QString g_sortProperty;
int g_sortDescending = 0;
double g_groupBinSize = 0;
