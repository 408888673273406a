// Undo command of a group creation.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

// Holds only the group's full name and super flag, and Reapply can rebuild the group from these
// alone.
class cmd_cluster_create : public UndoCommandBase {
public:
    cmd_cluster_create(const QString& fullName, bool super);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    bool m_super;
    QString m_fullName;
};
