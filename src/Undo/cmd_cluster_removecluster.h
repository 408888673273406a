// Undo command of a sub-group leaving its super group.
#pragma once

#include <QString>

#include "Undo/UndoCommandBase.h"

class ClusterClass;

class cmd_cluster_removecluster : public UndoCommandBase {
public:
    // oldShortName, oldFullName: the sub-group's names before the step, given
    // back by the undo when the step renamed it.
    cmd_cluster_removecluster(const QString& subName, int subKind, const QString& parentName,
                       const QString& oldShortName = QString(), const QString& oldFullName = QString());
    void undo() override;
    int id() const override;

protected:
    void Reapply() override;

private:
    bool Find(const QString& subName, ClusterClass*& sub, ClusterClass*& parent) const;

    QString m_subName;  // outside the parent
    QString m_parentName;
    QString m_subInside;  // inside the parent, after an undo
    QString m_oldShortName;
    QString m_oldFullName;
    int m_subKind;        // 0 regular, 1 super
};
