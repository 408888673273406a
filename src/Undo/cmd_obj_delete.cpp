/*
 * Records one object's deletion together with its group and slot and, when there was one, its home
 * group and slot. Undo finds the group by name, and finds the home group only if it has a name,
 * then gives the object back through ObjectUndelete. Redo deletes it again. If a lookup fails, the
 * object stays deleted and a diagnostic is logged.
 */
#include "Undo/cmd_obj_delete.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Object/ObjectDelete.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_obj_delete::cmd_obj_delete(int obj, const QString& groupName, int slot, const QString& homeGroupName, int homeSlot)
    : m_groupName(groupName), m_homeGroupName(homeGroupName), m_obj(obj), m_slot(slot), m_homeSlot(homeSlot)
{
    setText(QCoreApplication::translate("", "object delete"));
}

void cmd_obj_delete::undo()
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_groupName);
    if (!group) {
        UndoDiagnostic("cmd_obj_delete not a cluster\n");
        return;
    }
    // An object deleted without a home group (none were kept) has none to go back to.
    int homeIndex = -1;
    if (!m_homeGroupName.isEmpty() && !UndoFindHomeGroup(m_homeGroupName, &homeIndex)) {
        UndoDiagnostic("cmd_obj_delete not a maincluster\n");
        return;
    }
    ObjectUndelete(m_obj, group->id, m_slot, homeIndex, m_homeSlot);
}

void cmd_obj_delete::Reapply()
{
    UndoCommandScope scope;
    ObjectDelete(m_obj);
}

int cmd_obj_delete::id() const { return LOG_OBJ_DELETE; }
