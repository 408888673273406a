// Undo command of an object deletion.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_obj_delete : public UndoCommandBase {
public:
    cmd_obj_delete(int obj, const QString& groupName, int slot, const QString& homeGroupName, int homeSlot);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    QString m_groupName;
    // Empty when the object had no home group; undo then passes home index -1.
    QString m_homeGroupName;
    int m_obj;
    // The slot in the m_groupName group that undo puts the object back into.
    int m_slot;
    int m_homeSlot;
};
