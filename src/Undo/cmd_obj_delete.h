// Undo command of an object deletion.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_obj_delete : public QUndoCommand {
public:
    cmd_obj_delete(int obj, const QString& groupName, int slot, const QString& homeGroupName, int homeSlot);
    ~cmd_obj_delete() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    QString m_groupName;
    QString m_homeGroupName;
    int m_obj;
    int m_slot;
    int m_homeSlot;
};
