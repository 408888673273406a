// Undo command of a property rename: the property goes back to its old name
// on every object and in the property list, and comes back under the new one.
#pragma once

#include <vector>

#include <QString>

#include "Undo/UndoCommandBase.h"

class cmd_prop_rename : public UndoCommandBase {
public:
    // marked: the objects whose old value was marked changed before the
    // rename (ObjectRenameAttrib), in index order.
    cmd_prop_rename(const QString& oldName, const QString& newName, std::vector<int> marked);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    QString m_oldName;
    QString m_newName;
    std::vector<int> m_marked;
};
