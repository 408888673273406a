// Undo command of a single-object move between two groups.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_obj_move : public UndoCommandBase {
public:
    // homeGroups: the names are home groups of the base grouping.  The kinds
    // (UndoGroupKind, -1 any) tell a regular and a super group of one name apart.
    cmd_obj_move(const QString& sourceName, int sourceSlot, const QString& destName, int destSlot, int obj,
                 bool homeGroups, int sourceKind = -1, int destKind = -1);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    QString m_sourceName;
    int m_sourceSlot;
    QString m_destName;
    int m_destSlot;
    int m_obj;
    bool m_homeGroups;
    int m_sourceKind;
    int m_destKind;
};
