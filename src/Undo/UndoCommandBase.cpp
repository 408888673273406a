/*
 * redo calls Reapply only from its second call on; the first call only sets the flag.
 */
#include "Undo/UndoCommandBase.h"

void UndoCommandBase::redo()
{
    if (!m_firstRedoDone) {
        m_firstRedoDone = true;
        return;
    }
    Reapply();
}

bool UndoCommandBase::mergeWith(const QUndoCommand*) { return false; }
