// Undo command of an object selection in a selection set.
#pragma once

#include "Undo/UndoCommandBase.h"

class cmd_obj_select : public UndoCommandBase {
public:
    cmd_obj_select(int obj, int selectionSet);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    int m_obj;
    int m_selectionSet;  // current at the time, -1 all sets
};
