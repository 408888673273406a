// Undo command of a single-object move between two groups.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_obj_move : public QUndoCommand {
public:
    // homeGroups: the names are home groups of the base grouping.
    cmd_obj_move(const QString& sourceName, int sourceSlot, const QString& destName, int destSlot, int obj,
                 bool homeGroups);
    ~cmd_obj_move() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    QString m_sourceName;
    int m_sourceSlot;
    QString m_destName;
    int m_destSlot;
    int m_obj;
    bool m_homeGroups;
    bool m_firstRedoDone = false;
};
