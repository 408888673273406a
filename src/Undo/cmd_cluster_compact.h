// Undo command of a change of a group's slot table (compaction, or the state
// before objects are moved into it).
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "Undo/UndoCommandBase.h"

class ClusterClass;

class cmd_cluster_compact : public UndoCommandBase {
public:
    cmd_cluster_compact(const QString& fullName, int kind, const std::vector<int>& oldSlots,
                        const std::vector<int>& newSlots, const std::map<int, int>& oldMap,
                        const std::map<int, int>& newMap, int oldLastSlot, int newLastSlot, int oldColumns,
                        int newColumns);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    ClusterClass* Target(ClusterClass*& found) const;

    QString m_fullName;
    std::vector<int> m_oldSlots;  // object per slot, -1 empty
    std::vector<int> m_newSlots;
    std::map<int, int> m_oldMap;  // object -> slot
    std::map<int, int> m_newMap;
    int m_oldLastSlot;
    int m_newLastSlot;
    int m_oldColumns;
    int m_newColumns;
    int m_kind;  // 0 regular, 1 super
};
