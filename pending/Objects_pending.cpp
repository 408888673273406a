// Stubs of deletion.
#include <QStringList>

#include "PendingLog.h"

#include "Object/ObjectDelete.h"
#include "Object/ObjectFilter.h"

void ObjectDelete(int obj) { PENDING_STUB(QString::number(obj)); }

// ---- called by the undo commands

bool ObjectUndelete(int obj, int group, int slot, int homeGroup, int homeSlot)
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5").arg(obj).arg(group).arg(slot).arg(homeGroup).arg(homeSlot));
    return PendingResult(__func__, 0) != 0;
}

// ---- called by the journal replay

// No object is filtered out before the filter engine is built.
int ObjectApplyFilters(std::vector<FilterRule>& rules, const QString& expression)
{
    PENDING_STUB(QString("%1 %2").arg(rules.size()).arg(expression));
    return 0;
}
