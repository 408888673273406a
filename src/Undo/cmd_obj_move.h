// Undo command of a single-object move between two groups.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_obj_move : public UndoCommandBase {
public:
    // homeGroups: the names are home groups of the base grouping.  The kinds
    // (UndoGroupKind, -1 any) tell a regular and a super group of one name apart.
    // valueBefore: the object's grouping value before the move, given back
    // by the undo (null: the source group's name is written).
    cmd_obj_move(const QString& sourceName, int sourceSlot, const QString& destName, int destSlot, int obj,
                 bool homeGroups, int sourceKind = -1, int destKind = -1, const QString* valueBefore = nullptr);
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
    bool m_hasValueBefore;
    QString m_valueBefore;
    QString m_property;  // the grouping property of the move
};
