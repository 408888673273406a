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

// Stubs of regrouping, object moves, selection, deletion and typed sorting.
#include <QStringList>

#include "Object/ObjectDelete.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "PropListClass/TypedSort.h"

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

// Keeps the map's order (plain text order) and reports texts.
int SortTypedValues(const QMultiMap<QString, int>& values, std::vector<int>& order)
{
    PENDING_STUB(QStringList(values.keys()).join(','));
    order.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it) order.push_back(it.value());
    return 0;
}
