// Undo command of a group put into a super group.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class ClusterClass;

class cmd_cluster_addcluster : public UndoCommandBase {
public:
    cmd_cluster_addcluster(const QString& subName, int subKind, const QString& parentName);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    bool Find(const QString& subName, ClusterClass*& sub, ClusterClass*& parent) const;

    QString m_subName;  // inside the parent
    QString m_parentName;
    QString m_subOutside;  // outside the parent, after an undo
    int m_subKind;         // 0 regular, 1 super
};
