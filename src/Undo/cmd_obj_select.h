// Undo command of an object selection in a selection set.
#pragma once

#include <QUndoCommand>

class cmd_obj_select : public QUndoCommand {
public:
    cmd_obj_select(int obj, int selectionSet);
    ~cmd_obj_select() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    int m_obj;
    int m_selectionSet;  // current at the time, -1 all sets
};
