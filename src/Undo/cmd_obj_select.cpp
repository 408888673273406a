/*
 * Undoes and redoes one selection, mirroring the deselect command. Each direction first makes the
 * recorded selection set current, so the change lands in the set where it was made.
 */
#include "Undo/cmd_obj_select.h"

#include <QCoreApplication>

#include "Object/ObjectSelection.h"
#include "Undo/UndoCommands.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"

cmd_obj_select::cmd_obj_select(int obj, int selectionSet) : m_obj(obj), m_selectionSet(selectionSet)
{
    setText(QCoreApplication::translate("", "select object"));
}

void cmd_obj_select::undo()
{
    UndoCommandScope scope;
    MainSetCurrSel(m_selectionSet);
    ObjectDeselect(m_obj);
}

void cmd_obj_select::Reapply()
{
    UndoCommandScope scope;
    MainSetCurrSel(m_selectionSet);
    ObjectSelect(m_obj);
}

int cmd_obj_select::id() const { return LOG_OBJ_SELECT; }
