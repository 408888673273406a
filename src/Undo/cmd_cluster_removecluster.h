// Undo command of a sub-group leaving its super group.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class ClusterClass;

class cmd_cluster_removecluster : public UndoCommandBase {
public:
    cmd_cluster_removecluster(const QString& subName, int subKind, const QString& parentName);
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    bool Find(const QString& subName, ClusterClass*& sub, ClusterClass*& parent) const;

    QString m_subName;  // outside the parent
    QString m_parentName;
    QString m_subInside;  // inside the parent, after an undo
    int m_subKind;        // 0 regular, 1 super
};
