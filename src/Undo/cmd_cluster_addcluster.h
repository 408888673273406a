// Undo command of a group put into a super group.
#pragma once

#include <QString>
#include <QUndoCommand>

class cmd_cluster_addcluster : public QUndoCommand {
public:
    cmd_cluster_addcluster(const QString& subName, int subKind, const QString& parentName);
    ~cmd_cluster_addcluster() override;
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    bool m_firstRedoDone = false;
    QString m_subName;  // inside the parent
    QString m_parentName;
    QString m_subOutside;  // outside the parent, after an undo
    int m_subKind;         // 0 regular, 1 super
};
