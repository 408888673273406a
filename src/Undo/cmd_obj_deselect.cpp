/*
 * Undoes and redoes one deselection. Each direction first makes the recorded selection set
 * current, so the object is reselected or deselected in that set rather than in whichever set is
 * current now.
 */
#include "Undo/cmd_obj_deselect.h"

#include <QCoreApplication>

#include "Object/ObjectSelection.h"
#include "Undo/UndoCommands.h"
#include "sirelmain/MainState.h"

cmd_obj_deselect::cmd_obj_deselect(int obj, int selectionSet) : m_obj(obj), m_selectionSet(selectionSet)
{
    setText(QCoreApplication::translate("", "deselect object"));
}

void cmd_obj_deselect::undo()
{
    UndoCommandScope scope;
    MainSetCurrSel(m_selectionSet);
    ObjectSelect(m_obj);
}

void cmd_obj_deselect::Reapply()
{
    UndoCommandScope scope;
    MainSetCurrSel(m_selectionSet);
    ObjectDeselect(m_obj);
}

int cmd_obj_deselect::id() const { return UNDO_ID_OBJ_DESELECT; }
