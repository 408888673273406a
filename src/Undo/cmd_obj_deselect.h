// Undo command of an object deselection in a selection set.
#pragma once

#include <QUndoCommand>

class cmd_obj_deselect : public QUndoCommand {
public:
    cmd_obj_deselect(int obj, int selectionSet);
    ~cmd_obj_deselect() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    int m_obj;
    int m_selectionSet;  // current at the time, -1 all sets
};
