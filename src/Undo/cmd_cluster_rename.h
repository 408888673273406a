// Undo command of a group rename.
#pragma once

#include <vector>

#include <QString>

#include "Undo/UndoCommandBase.h"
#include "Undo/UndoHelpers.h"

class cmd_cluster_rename : public UndoCommandBase {
public:
    cmd_cluster_rename(const QString& oldFullName, const QString& newFullName, int kind,
                       const std::vector<UndoSubGroupNames>& subGroups = {});
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    QString m_oldFullName;
    QString m_newFullName;
    // The names the group actually bears after an undo and after a redo: a
    // rename from no name leaves the separator alone as the full name.
    QString m_oldLookup;
    QString m_newLookup;
    int m_kind;  // 0 regular, 1 super
    std::vector<UndoSubGroupNames> m_subGroups;
};
